/*
 * Converts copies of a Jet 4 database and checks what arrives in the new one, which message a
 * refused file gives, and that the source keeps its bytes. Most tests go through Conversion, which
 * loads the fixture, lets a callback patch its raw bytes, writes it to a temporary folder and
 * converts it there. The byte helpers find the place to patch by page owner or by a value that
 * must occur exactly once, so the expected numbers and the fixture belong together. The later
 * tests put such a file where the program's database belongs and go through start-up, restore or
 * login, reading the recorded dialogs and the folder's contents afterwards.
 */
#include "common/IniFile.h"
#include "common/ProgramFolder.h"
#include "core/data/LegacyImport.h"
#include "core/data/Schema.h"
#include "core/security/CurrentOperator.h"
#include "core/security/PasswordHash.h"
#include "db/DatabasePassword.h"
#include "gui/app/TMAIN.h"
#include "gui/security/Tloginform.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <limits>

using namespace sd;

namespace {

// Tests read this file and write their changes to copies, so one test cannot alter the input of
// the next.
const QString kFixture = QStringLiteral(SD_FIXTURES_DIR "/jet4/database.mdb");
// Page n starts at byte n * kPage, and a position divided by kPage gives its page number.
constexpr int kPage = 4096;

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Whatever stood at the path is removed first, so the result is a new file with exactly these
// bytes.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile::remove(path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Hidden files are listed too, because the stamp's name starts with a dot and a leftover temporary
// file might as well. The list is sorted by name, so tests can compare it with a fixed one.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Reads the low byte first: 0x34 0x12 gives 0x1234. The casts to quint8 keep a byte of 0x80 or
// more from being sign-extended where char is signed.
quint16 get16(const QByteArray& b, qsizetype at) {
    return quint16(quint8(b[at]) | (quint8(b[at + 1]) << 8));
}
// The low half comes first, then the high half two bytes on, matching put32.
quint32 get32(const QByteArray& b, qsizetype at) {
    return get16(b, at) | (quint32(get16(b, at + 2)) << 16);
}
void put16(QByteArray& b, qsizetype at, quint16 v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}
void put32(QByteArray& b, qsizetype at, quint32 v) {
    put16(b, at, quint16(v & 0xFFFF));
    put16(b, at + 2, quint16(v >> 16));
}
QByteArray le32(quint32 v) {
    QByteArray b(4, '\0');
    put32(b, 0, v);
    return b;
}
// Copies the number in the machine's own byte order, which is the order of the file on a
// little-endian machine.
QByteArray le64(qint64 v) {
    QByteArray b(8, '\0');
    std::memcpy(b.data(), &v, 8);
    return b;
}
// Takes the bits of the double unchanged, so the result can serve both as a search key and as a
// replacement for a stored eight-byte value.
QByteArray leDouble(double d) {
    qint64 bits;
    std::memcpy(&bits, &d, 8);
    return le64(bits);
}

// Where `needle` occurs in the given pages; the fixture must hold it exactly once there.
qsizetype findOnce(const QByteArray& b, const QByteArray& needle, const QList<int>& pages = {}) {
    QList<qsizetype> hits;
    // The search resumes one byte after each hit, so overlapping occurrences are counted as well.
    for (qsizetype at = b.indexOf(needle); at >= 0; at = b.indexOf(needle, at + 1)) {
        // An empty page list means the whole file. Otherwise a hit counts by the page in which it
        // starts.
        if (pages.isEmpty() || pages.contains(int(at / kPage)))
            hits << at;
    }
    if (hits.size() != 1)
        qWarning("expected one occurrence, found %d", int(hits.size()));
    // Both no hit and several hits give -1, so a patch is never aimed at the first of several
    // equal values.
    return hits.size() == 1 ? hits[0] : -1;
}

// Data pages owned by the table whose definition is on `tdefPage`.
QList<int> dataPagesOf(const QByteArray& b, int tdefPage) {
    QList<int> pages;
    // Page 0 is the file header, so the scan starts at page 1.
    for (int p = 1; p < b.size() / kPage; ++p) {
        // Byte 0 tells the page type and bytes 4 to 7 name the owner. Long-value pages share type
        // 0x01 but carry the letters LVAL in the owner's place, so they do not match a table.
        if (quint8(b[p * kPage]) == 0x01 && get32(b, p * kPage + 4) == quint32(tdefPage))
            pages << p;
    }
    return pages;
}

// Table definition pages of the fixture (its catalog is fixed).
constexpr int kCustomersTdef = 28;
constexpr int kTownshipsTdef = 38;
constexpr int kSalesTdef = 42;

QByteArray utf16(const QString& s) {
    // The array copies the characters, two bytes for each UTF-16 unit and no terminator, so it
    // outlives the string.
    return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}

// The header's password area with `from` swapped for `to`: the mask and the date mixing
// cancel out, so the swap needs neither.
void swapHeaderPassword(QByteArray& b, const QString& from, const QString& to) {
    // Both passwords are padded with zeros to the 40 bytes of the area, room for 20 UTF-16 units.
    // A shorter new password thus also clears the tail of the old one.
    QByteArray a = utf16(from).leftJustified(40, '\0');
    QByteArray c = utf16(to).leftJustified(40, '\0');
    // With stored = from ^ mask, the result is from ^ mask ^ from ^ to = to ^ mask. This holds
    // only if `from` is the password really stored in the header.
    for (int i = 0; i < 40; ++i)
        b[0x42 + i] = char(quint8(b[0x42 + i]) ^ quint8(a[i]) ^ quint8(c[i]));
}

// Reads every row into memory. A failing statement is reported as a warning together with its SQL,
// and the rows read before the failure are returned.
QList<QVariantList> select(Database& db, const QString& sql) {
    Statement st(db, sql);
    QList<QVariantList> out;
    while (st.next()) {
        QVariantList row;
        for (int i = 0; i < st.columnCount(); ++i)
            row << st.value(i);
        out << row;
    }
    if (st.hasError())
        qWarning("%s: %s", qPrintable(sql), qPrintable(st.error()));
    return out;
}

QVariant one(Database& db, const QString& sql) {
    QList<QVariantList> rows = select(db, sql);
    // A query without rows gives an invalid QVariant.
    return rows.isEmpty() || rows[0].isEmpty() ? QVariant() : rows[0][0];
}

// Takes the first column as text. A NULL turns into an empty string here, so tests that must tell
// the two apart ask for typeof() instead.
QStringList column(Database& db, const QString& sql) {
    QStringList out;
    for (const QVariantList& row : select(db, sql))
        out << row.value(0).toString();
    return out;
}

// A Jet file made from the fixture by `edit`, converted into out.mdb beside it.
struct Conversion {
    // Members are destroyed in reverse order, so db, declared last, closes before this folder is
    // deleted with the files in it.
    QTemporaryDir dir;
    QString jet;
    QString out;
    // The bytes after the edit, kept so that a test can check that the conversion left its input
    // alone.
    QByteArray source;
    // Tells the outcome of the conversion. When it is false, db was never opened.
    bool ok = false;
    QString error;
    LegacyFailure failure = LegacyFailure::None;
    Database db;

    // The edit gets the whole file in memory and may change its length. Without one the fixture is
    // converted as it is.
    explicit Conversion(const std::function<void(QByteArray&)>& edit = {},
                        const QString& password = kDefaultDatabasePassword) {
        jet = dir.filePath(QStringLiteral("shop.mdb"));
        out = dir.filePath(QStringLiteral("out.mdb"));
        source = readBytes(kFixture);
        if (edit)
            edit(source);
        writeBytes(jet, source);
        ok = convertLegacyDatabase(jet, out, password, &error, &failure);
        if (ok)
            db.open(out, password, &error);
    }
};

void appendTo(QByteArray& b, const QByteArray& more) {
    b += more;
}

// A long-value page holding `rows` (row 0 at the page's end, as Jet places them).
QByteArray longValuePage(const QList<QByteArray>& rows) {
    // Builds the page backwards: the row data grows down from the end, while the table of row
    // offsets grows up from byte 14, two bytes a row. Rows of 154 and 128 bytes start at 4096 -
    // 154 = 3942 and 3942 - 128 = 3814. The rows and the table must fit into one page together.
    QByteArray page(kPage, '\0');
    page[0] = 0x01;
    page[1] = 0x01;
    // These letters stand where a table's data page names its owner.
    page.replace(4, 4, "LVAL");
    put16(page, 12, quint16(rows.size()));
    int end = kPage;
    for (int i = 0; i < rows.size(); ++i) {
        end -= int(rows[i].size());
        // Replaces as many bytes as it inserts, so the page keeps its size.
        page.replace(end, rows[i].size(), rows[i]);
        put16(page, 14 + 2 * i, quint16(end));
    }
    return page;
}

// Customer 19's remark (274 bytes on one long-value row): its field and its text.
qsizetype longestRemarkField(const QByteArray& b, QByteArray* text = nullptr) {
    // The length field is the search key: 274 bytes are 137 UTF-16 units, and the flag 0x40000000
    // marks a remark held in one row.
    const qsizetype field = findOnce(b, le32(0x40000000 | 274));
    if (field > 0 && text) {
        // The pointer keeps the row number in its low byte and the page number in the bits above
        // it. 0x1FFF then strips the flag bits from that row's entry in the offset table.
        const quint32 pointer = get32(b, field + 4);
        const qsizetype lval = qsizetype(pointer >> 8) * kPage;
        *text = b.mid(lval + (get16(b, lval + 14 + 2 * int(pointer & 0xFF)) & 0x1FFF), 274);
    }
    return field;
}

// Customer 19's remark becomes a chain of `length` bytes over `rows`, put on a new page; each row
// is the pointer to the next (given as a row number on that page, or -1 for the end) and data.
void chainLongestRemark(QByteArray& b, quint32 length, const QList<QPair<int, QByteArray>>& rows) {
    // The field has to be found while it still holds its old length, since that length is what the
    // search looks for.
    const qsizetype field = longestRemarkField(b);
    QVERIFY(field > 0);
    // The new page goes at the end, so its number is the present number of pages. Nothing before
    // it moves, and the field's position stays valid.
    const quint32 page = quint32(b.size() / kPage);
    QList<QByteArray> bytes;
    for (const auto& [next, data] : rows)
        bytes << le32(next < 0 ? 0 : (page << 8) | quint32(next)) + data;
    appendTo(b, longValuePage(bytes));
    // The length is written without the 0x40000000 flag, so the remark no longer counts as one
    // single row and its rows begin with a pointer. The length is that of the text alone, without
    // the four pointer bytes of each row.
    put32(b, field, length);
    // Row 0 of the new page starts the chain, so the low byte of the pointer stays zero.
    put32(b, field + 4, page << 8);
}

// The most memory this process has held, in bytes.
qint64 peakResident() {
    // Linux keeps this high-water mark, and it does not fall when memory is freed. Tests therefore
    // compare two readings. Where the file or its line is missing, the result is -1.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The kernel counts in units of 1024 bytes: "VmHWM: 1234 kB" gives 1234 * 1024 = 1263616.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

} // namespace

// Lets the data tables carry these types through addColumn and QFETCH. The macro has to stand
// outside every namespace.
Q_DECLARE_METATYPE(std::function<void(QByteArray&)>)
Q_DECLARE_METATYPE(sd::LegacyFailure)

class TestLegacyImport : public QObject {
    Q_OBJECT
private slots:
    // Runs before all other tests. If the fixture is missing, Qt runs none of them, instead of
    // each failing in its own way.
    void initTestCase() { QVERIFY(QFile::exists(kFixture)); }

    void detectsJet4ByItsHeader() {
        QTemporaryDir dir;
        const QString other = dir.filePath(QStringLiteral("x.mdb"));
        QVERIFY(isJet4File(kFixture));
        QByteArray jet3 = readBytes(kFixture);
        // One changed version byte is enough to make the file no longer count as Jet 4, although
        // all the rest is still the fixture.
        jet3[0x14] = 0x00;
        writeBytes(other, jet3);
        QVERIFY(!isJet4File(other));
        // The new database has the same .mdb ending, so the answer must come from the contents and
        // not from the name.
        QVERIFY(createShopDatabase(other, kDefaultDatabasePassword));
        QVERIFY(!isJet4File(other));
        QVERIFY(!isJet4File(dir.filePath(QStringLiteral("missing.mdb"))));
    }

    void headerPasswordIsCheckedExactly() {
        // The password lies in the header, so the first page is all that the check needs.
        const QByteArray fixture = readBytes(kFixture).left(kPage);
        QByteArray renamed = fixture;
        swapHeaderPassword(renamed, kDefaultDatabasePassword, QStringLiteral("password"));
        QByteArray none = fixture;
        // Swapping in an empty text leaves the bare mask in the header, which is how a file
        // without a password looks.
        swapHeaderPassword(none, kDefaultDatabasePassword, QString());
        // The wrong candidates differ from the stored password by the case of one letter, by one
        // character too few or too many, or by being empty. A comparison that ignores case or
        // stops at the shorter length would accept one of them.
        struct Case {
            const QByteArray* header;
            QString candidate;
            bool matches;
        } cases[] = {
            {&fixture, QStringLiteral("qmzorbvexkdu7pw"), true},
            {&fixture, QStringLiteral("qmzorbvexkdu7pW"), false},
            {&fixture, QStringLiteral("qmzorbvexkdu7p"), false},
            {&fixture, QStringLiteral("qmzorbvexkdu7pwx"), false},
            {&fixture, QString(), false},
            {&renamed, QStringLiteral("password"), true},
            {&renamed, QStringLiteral("qmzorbvexkdu7pw"), false},
            {&none, QString(), true},
            {&none, QStringLiteral("qmzorbvexkdu7pw"), false},
        };
        for (const Case& c : cases)
            QVERIFY2(jet4PasswordMatches(*c.header, c.candidate) == c.matches, qPrintable(c.candidate));

        // A wrong password writes nothing and leaves the file as it was.
        Conversion wrong({}, QStringLiteral("qmzorbvexkdu7pW"));
        QVERIFY(!wrong.ok);
        QCOMPARE(wrong.failure, LegacyFailure::WrongPassword);
        QCOMPARE(wrong.error, QStringLiteral("旧数据库的密码与本系统设置的数据库密码不符。"));
        // No output file, not even an empty or temporary one, may remain after the refusal.
        QCOMPARE(filesIn(wrong.dir.path()), QStringList{QStringLiteral("shop.mdb")});
        QCOMPARE(readBytes(wrong.jet), readBytes(kFixture));
    }

    void convertsEveryRowExactly() {
        Conversion c;
        QVERIFY2(c.ok, qPrintable(c.error));
        Database& db = c.db;
        QVERIFY(db.isOpen());
        QCOMPARE(readBytes(c.jet), readBytes(kFixture));
        // Nothing but the source and the result remains, so the conversion has removed any working
        // files of its own.
        QCOMPARE(filesIn(c.dir.path()), (QStringList{QStringLiteral("out.mdb"), QStringLiteral("shop.mdb")}));

        // Row counts of the fixture, table by table. The counts and sums further down rest on the
        // same rows.
        const QList<QPair<QString, int>> counts = {
            {QStringLiteral("操作员"), 3},    {QStringLiteral("客户信息"), 30},
            {QStringLiteral("维修项目"), 6},  {QStringLiteral("乡镇"), 8},
            {QStringLiteral("dinggou"), 30},  {QStringLiteral("维修记录"), 20},
            {QStringLiteral("帐款明细"), 50}, {QStringLiteral("收款记录"), 30}};
        for (const auto& [table, rows] : counts)
            QCOMPARE(one(db, QStringLiteral("select count(*) from \"%1\"").arg(table)).toInt(), rows);
        // The old program kept no audit log: the converted shop starts an empty one.
        QCOMPARE(one(db, QStringLiteral("select count(*) from 操作日志")).toInt(), 0);

        // Customers: Chinese text, compressed digits, a date, NULL against empty text.
        QCOMPARE(
            select(db, QStringLiteral("select * from 客户信息 where 客户编号=1")).value(0),
            (QVariantList{1, QStringLiteral("张建国"), QStringLiteral("411502197012316264"),
                          QStringLiteral("0376-4378639"), QStringLiteral("15003898579"),
                          QStringLiteral("城关镇西关村4组"), QStringLiteral("1970"),
                          QStringLiteral("老客户，介绍过多位亲友来买机器。"), QStringLiteral("2007-04-01")}));
        QCOMPARE(column(db, QStringLiteral(
                                "select 客户名称 from 客户信息 where 客户编号 in (3, 30) order by 客户编号")),
                 (QStringList{QStringLiteral("王建军"), QStringLiteral("冯刚")}));
        // typeof() is asked because a NULL and an empty text could look alike once read. The phone
        // number must be empty text and the remark a real NULL.
        QCOMPARE(
            select(db, QStringLiteral("select typeof(电话), 电话, typeof(手机), typeof(备注) from 客户信息 "
                                      "where 客户编号=2"))
                .value(0),
            (QVariantList{QStringLiteral("text"), QString(), QStringLiteral("text"),
                          QStringLiteral("null")}));
        QCOMPARE(one(db, QStringLiteral("select count(*) from 客户信息 where 电话=''")).toInt(), 14);
        QCOMPARE(one(db, QStringLiteral("select count(*) from 客户信息 where 身份证号='' and 出生年='' "
                                        "and 客户编号 in (11, 19, 25)"))
                     .toInt(),
                 3);
        // 26 of 30 remarks are NULL, so four customers have one, among them the two long ones read
        // below.
        QCOMPARE(one(db, QStringLiteral("select count(*) from 客户信息 where 备注 is null")).toInt(), 26);
        QCOMPARE(one(db, QStringLiteral("select count(*) from dinggou where 备注 is null")).toInt(), 22);
        QCOMPARE(one(db, QStringLiteral("select count(*) from 帐款明细 where 备注 is null")).toInt(), 42);
        // Dates are stored as year-month-day text, which sorts like the dates themselves, so min
        // and max give the first and last day. The count of 30 shows that no date was lost.
        QCOMPARE(
            select(db, QStringLiteral("select min(起用日期), max(起用日期), count(起用日期) from 客户信息"))
                .value(0),
            (QVariantList{QStringLiteral("2007-04-01"), QStringLiteral("2009-10-27"), 30}));

        // Remarks keep their line breaks and their whole length, inline or on a long-value page.
        QCOMPARE(one(db, QStringLiteral("select 备注 from 客户信息 where 客户编号=11")).toString(),
                 QStringLiteral("学校机房采购，联系人：教导处刘主任。\r\n发票抬头：城关镇中心小学"));
        const QString longest =
            one(db, QStringLiteral("select 备注 from 客户信息 where 客户编号=19")).toString();
        // The 274 bytes in the file become 137 characters, each line break counting as two.
        QCOMPARE(longest.size(), 137);
        QCOMPARE(longest.count(QStringLiteral("\r\n")), 3);
        QVERIFY(longest.startsWith(QStringLiteral("卫生院收费室用机，每年三月统一做一次维护保养。\r\n")));
        QVERIFY(longest.endsWith(QStringLiteral("系统为Windows XP SP3。")));

        // Sorted by rowid, the items show that the order of the old file is kept.
        QCOMPARE(column(db, QStringLiteral("select 维修项目 from 维修项目 order by rowid")),
                 kDefaultRepairItems);
        QCOMPARE(column(db, QStringLiteral("select 乡镇 || '/' || 村庄 from 乡镇 order by rowid")),
                 (QStringList{QStringLiteral("城关镇/东关村"), QStringLiteral("城关镇/西关村"),
                              QStringLiteral("城关镇/南街村"), QStringLiteral("李店乡/李店村"),
                              QStringLiteral("李店乡/王楼村"), QStringLiteral("新集镇/新集村"),
                              QStringLiteral("新集镇/后营村"), QStringLiteral("周党镇/周党村")}));

        // Operators: flags as 0/1, plain passwords hashed, the empty one kept empty.
        QString flags;
        // Joins the seventeen flag columns into one text: "1"||"2" and so on, with no || before
        // the first. The quotes are needed, as the columns are named by numbers and a bare 1 would
        // be the number itself.
        for (int i = 1; i <= 17; ++i)
            flags +=
                QStringLiteral("%1\"%2\"").arg(i == 1 ? QString() : QStringLiteral("||"), QString::number(i));
        // One digit for each right. Operator 0002 holds the first ten, which the login test at the
        // end relies on.
        QCOMPARE(column(db, QStringLiteral("select 操作员 || 姓名 || ':' || ") + flags +
                                QStringLiteral(" from 操作员 order by rowid")),
                 (QStringList{QStringLiteral("0001系统管理员:11111111111111111"),
                              QStringLiteral("0002王丽:11111111110000000"),
                              QStringLiteral("0003李强:10101010101010101")}));
        const QList<QVariantList> passwords =
            select(db, QStringLiteral("select 密码 from 操作员 order by rowid"));
        // An empty password is kept as it is and not hashed, unlike the two that follow.
        QCOMPARE(passwords[0][0], QVariant(QString()));
        QVERIFY(isPasswordHash(passwords[1][0].toString()));
        QVERIFY(CheckOperatorPassword(passwords[1][0].toString(), QStringLiteral("1234"), true));
        QVERIFY(isPasswordHash(passwords[2][0].toString()));
        QVERIFY(CheckOperatorPassword(passwords[2][0].toString(), QStringLiteral("lq8888"), true));
        // Checks the password of the second operator against the hash of the third, so hashes put
        // in the wrong rows would be noticed.
        QVERIFY(!CheckOperatorPassword(passwords[2][0].toString(), QStringLiteral("1234"), true));

        // Sales and repairs: one row cell by cell, exact sums of every amount, Booleans.
        QCOMPARE(
            select(db, QStringLiteral(
                           "select id, 日期, 客户编号, 客户名称, 订购型号, 主机序列号, 价格, 利润, 发票, "
                           "发票号码, 客服人员, 经手人, 备注 from dinggou where id=1"))
                .value(0),
            (QVariantList{1, QStringLiteral("2007-05-06"), 1, QStringLiteral("张建国"),
                          QStringLiteral("商用台式机 i3-530/2G/500G"), QStringLiteral("PC07055370"), 45100000,
                          3600000, 0, QString(), QStringLiteral("王丽"), QStringLiteral("王丽"),
                          QVariant()}));
        // Amounts are whole numbers of ten-thousandths: 842695000 stands for 84269.5. As Booleans
        // arrive as 0 or 1, their sum counts the sales with the flag set.
        QCOMPARE(
            select(db, QStringLiteral(
                           "select count(distinct id), min(id), max(id), min(日期), max(日期), sum(价格), "
                           "sum(利润), sum(发票), typeof(价格) from dinggou"))
                .value(0),
            (QVariantList{30, 1, 30, QStringLiteral("2007-05-06"), QStringLiteral("2010-05-11"), 842695000,
                          78650000, 12, QStringLiteral("integer")}));
        // These five prices have a part below one whole unit, so rounding to whole units anywhere
        // on the way would empty this list.
        QCOMPARE(column(db, QStringLiteral("select id from dinggou where 价格 % 10000 <> 0 order by id")),
                 (QStringList{QStringLiteral("11"), QStringLiteral("14"), QStringLiteral("18"),
                              QStringLiteral("26"), QStringLiteral("27")}));
        QCOMPARE(
            select(db,
                   QStringLiteral(
                       "select id, 日期, 客户编号, 维修项目, 维修费, 利润, 备注 from 维修记录 where id=1"))
                .value(0),
            (QVariantList{1, QStringLiteral("2007-04-19"), 1, QStringLiteral("键盘"), 300000, 180000,
                          QStringLiteral("更换键盘")}));
        // The repair fees of 20620000 and the sales of 842695000 add up to 863315000, the total of
        // the receivables checked next.
        QCOMPARE(
            select(db, QStringLiteral(
                           "select sum(维修费), sum(利润), sum(发票), min(日期), max(日期) from 维修记录"))
                .value(0),
            (QVariantList{20620000, 14180000, 5, QStringLiteral("2007-04-19"),
                          QStringLiteral("2010-03-20")}));

        // Receivables and payments.
        QCOMPARE(
            select(db, QStringLiteral(
                           "select sum(应付金额), sum(付款情况='未付款'), sum(case when 付款情况='未付款' "
                           "then 应付金额 end), sum(付款情况='已付款') from 帐款明细"))
                .value(0),
            (QVariantList{863315000, 20, 356105000, 30}));
        // The ids are text, a prefix with the number of the sale or repair. Sorting by rowid keeps
        // the sequence of the old file, where both kinds are mixed.
        QCOMPARE(
            column(db, QStringLiteral("select id from 帐款明细 where 付款情况='未付款' order by rowid"))
                .join(u','),
            QStringLiteral(
                "订购4,维修5,订购11,订购13,订购14,维修9,订购16,订购18,订购19,订购21,订购22,维修13,订购23,"
                "维修14,维修17,维修18,维修19,订购27,维修20,订购29"));
        // The sums per customer add up to 356105000, the unpaid total above. An amount moved to
        // another customer would show here, though the total stayed the same.
        QCOMPARE(
            column(db, QStringLiteral(
                           "select 客户编号 || ':' || sum(应付金额) from 帐款明细 where 付款情况='未付款' "
                           "group by 客户编号 order by 客户编号"))
                .join(u' '),
            QStringLiteral("2:49580000 4:44600000 5:104315000 6:34305000 7:10850000 10:6600000 13:51155000 "
                           "15:550000 17:350000 18:1300000 19:50800000 21:300000 26:1400000"));
        // With 20 unpaid and 30 paid, all 50 rows are accounted for, and no third or garbled
        // status came in.
        QCOMPARE(one(db, QStringLiteral(
                             "select count(*) from 帐款明细 where 付款情况 not in ('已付款', '未付款')"))
                     .toInt(),
                 0);
        QCOMPARE(
            select(db, QStringLiteral("select count(*), sum(金额), typeof(金额) from 收款记录")).value(0),
            (QVariantList{30, 507210000, QStringLiteral("integer")}));
    }

    // Rows Jet marks deleted stay out; a row moved to another place is read where it went.
    void deletedAndMovedRowsAreReadAsJetDoes() {
        Conversion c([](QByteArray& b) {
            // All the townships lie on a single page, so the offsets below need no search for the
            // right one.
            const QList<int> pages = dataPagesOf(b, kTownshipsTdef);
            QCOMPARE(pages.size(), 1);
            const qsizetype base = qsizetype(pages[0]) * kPage;
            QCOMPARE(get16(b, base + 12), quint16(8));
            // Position of a row's entry in the offset table, which follows the row count at byte
            // 12.
            auto entry = [&](int row) { return base + 14 + 2 * row; };
            // Row 0 (东关村) now only points at row 7, whose data is flagged as Jet flags it.
            put32(b, base + (get16(b, entry(0)) & 0x1FFF), (quint32(pages[0]) << 8) | 7);
            // 0x4000 says that the row holds a pointer to its data instead of the data itself.
            put16(b, entry(0), get16(b, entry(0)) | 0x4000);
            // The flag keeps row 7 from being read a second time in its own place, as it is
            // already reached through row 0.
            put16(b, entry(7), get16(b, entry(7)) | 0x8000);
            // Row 2 (南街村) is deleted.
            put16(b, entry(2), get16(b, entry(2)) | 0x8000);
            // The row count in the table definition is kept in step: of eight rows, the
            // overwritten row 0 and the deleted row 2 are gone.
            put32(b, kTownshipsTdef * kPage + 16, 6);
        });
        QVERIFY2(c.ok, qPrintable(c.error));
        // The moved row comes first, because it is read at the place of row 0 that points to it.
        QCOMPARE(column(c.db, QStringLiteral("select 乡镇 || '/' || 村庄 from 乡镇 order by rowid")),
                 (QStringList{QStringLiteral("周党镇/周党村"), QStringLiteral("城关镇/西关村"),
                              QStringLiteral("李店乡/李店村"), QStringLiteral("李店乡/王楼村"),
                              QStringLiteral("新集镇/新集村"), QStringLiteral("新集镇/后营村")}));
    }

    void longRemarkOverSeveralPagesIsReadWhole() {
        Conversion c([](QByteArray& b) {
            // Split unevenly over two rows of a new page.
            QByteArray text;
            // The text has to be copied out before the chain replaces the field that leads to it.
            QVERIFY(longestRemarkField(b, &text) > 0);
            // The first row takes 150 bytes, which is 75 whole characters, and the second the
            // other 124. The pointer of each row must not end up in the text.
            chainLongestRemark(b, 274, {{1, text.left(150)}, {-1, text.mid(150)}});
        });
        QVERIFY2(c.ok, qPrintable(c.error));
        const QString longest =
            one(c.db, QStringLiteral("select 备注 from 客户信息 where 客户编号=19")).toString();
        QCOMPARE(longest.size(), 137);
        QCOMPARE(longest.count(QStringLiteral("\r\n")), 3);
        QVERIFY(longest.startsWith(QStringLiteral("卫生院收费室用机，每年三月统一做一次维护保养。\r\n")));
        QVERIFY(longest.endsWith(QStringLiteral("系统为Windows XP SP3。")));
    }

    // A chain that loops would be read without end, or yield megabytes of garbage per field.
    void damagedRemarkChainsAreRefusedWithMemoryFlat() {
        using Rows = QList<QPair<int, QByteArray>>;
        QByteArray text;
        QVERIFY(longestRemarkField(readBytes(kFixture), &text) > 0);
        // Two such rows take 2 * 2004 = 4008 bytes, so both still fit on one page beside the
        // header and the offset table.
        const QByteArray link(2000, 'a');
        // The first three chains never end, so the stated length or the loop itself has to stop
        // the reading. The last two end properly but hold 274 bytes where 200 or 300 are stated.
        const struct Case {
            const char* name;
            quint32 length;
            Rows rows;
        } cases[] = {
            {"short link back to itself", 200000, Rows{{0, "x"}}},
            {"long links in a ring", 200000, Rows{{1, link}, {0, link}}},
            {"long links, 16 MB stated", 0xFFFFFF, Rows{{1, link}, {0, link}}},
            {"more than the stated length", 200, Rows{{1, text.left(150)}, {-1, text.mid(150)}}},
            {"less than the stated length", 300, Rows{{1, text.left(150)}, {-1, text.mid(150)}}},
        };
        // The first conversion in a process sets up what every database connection shares.
        QVERIFY(Conversion().ok);
        // Taken after one good conversion, so its one-time costs do not count against the damaged
        // files.
        const qint64 peakBefore = peakResident();
        QVERIFY(peakBefore > 0);
        for (const Case& k : cases) {
            // The edit runs inside the constructor, so holding k by reference is enough here.
            Conversion c([&k](QByteArray& b) { chainLongestRemark(b, k.length, k.rows); });
            QVERIFY2(!c.ok, k.name);
            QCOMPARE(c.failure, LegacyFailure::Damaged);
            // The message names table, row and column, so the cause is the remark and not some
            // other effect of the longer file.
            QCOMPARE(c.error, QStringLiteral("旧数据库文件已损坏：表“客户信息”第19行列“备注”无法读取。"));
            QCOMPARE(filesIn(c.dir.path()), QStringList{QStringLiteral("shop.mdb")});
        }
        // One such remark read whole costs far more (its 16 MB twice over, at least).
        QVERIFY2(peakResident() - peakBefore < 32 * 1024 * 1024,
                 qPrintable(QString::number(peakResident() - peakBefore)));
    }

    void doubleAmountsAreRoundedToTheTenThousandth() {
        Conversion c([](QByteArray& b) {
            // 价格 (the twelfth column of dinggou) stored as Double instead of Currency.
            const qsizetype type = kSalesTdef * kPage + 63 + 12 + 11 * 25;
            // Shows that the computed offset, 63 + 12 + 11 * 25 = 350 bytes into the definition
            // page, really hits the column's type before it is overwritten.
            QCOMPARE(quint8(b[type]), quint8(0x05));
            b[type] = 0x07;
            const QList<int> pages = dataPagesOf(b, kSalesTdef);
            // The search is limited to the pages of the sales, since the same amount may occur in
            // other tables. Both values are located before either is replaced.
            const qsizetype sale15 = findOnce(b, le64(52150000), pages);
            const qsizetype sale3 = findOnce(b, le64(4500000), pages);
            QVERIFY(sale15 > 0 && sale3 > 0);
            b.replace(sale15, 8, leDouble(4510.3)); // 4510.29999999999972…
            b.replace(sale3, 8, leDouble(0.00005)); // 0.0000500000000000000024…
        });
        QVERIFY2(c.ok, qPrintable(c.error));
        // The first price is exactly half a ten-thousandth and a trace more, so it rounds up to 1.
        // The second lies just below 4510.3, and cutting it off instead of rounding would give
        // 45102999.
        QCOMPARE(
            select(c.db,
                   QStringLiteral("select 价格, typeof(价格) from dinggou where id in (3, 15) order by id")),
            (QList<QVariantList>{{1, QStringLiteral("integer")}, {45103000, QStringLiteral("integer")}}));
    }

    // The largest amounts whose sums, of any of the column's rows, stay within 64 bits.
    void amountsAtTheEndsOfTheRangeAreKeptExactly() {
        constexpr qint64 kMax = std::numeric_limits<qint64>::max();
        Conversion c([](QByteArray& b) {
            const QList<int> pages = dataPagesOf(b, kSalesTdef);
            // The smallest amount used is -kMax and not the minimum of the type, whose opposite
            // does not fit into 64 bits. That minimum is among the refused values below.
            b.replace(findOnce(b, le64(52150000), pages), 8, le64(-kMax));
            // The other 28 prices add up to 842695000 - 52150000 - 4500000 = 786045000. With this
            // amount all positive prices together give exactly kMax, and one unit more would
            // overflow.
            b.replace(findOnce(b, le64(4500000), pages), 8, le64(kMax - (842695000 - 52150000 - 4500000)));
        });
        QVERIFY2(c.ok, qPrintable(c.error));
        // Compared as text, so every digit counts and nothing passes through a double.
        QCOMPARE(
            column(c.db, QStringLiteral("select 价格 from dinggou where id in (3, 15) order by id")),
            (QStringList{QString::number(kMax - (842695000 - 52150000 - 4500000)), QString::number(-kMax)}));
    }

    void refusedFilesLeaveEverythingAsItWas_data() {
        QTest::addColumn<std::function<void(QByteArray&)>>("edit");
        QTest::addColumn<LegacyFailure>("failure");
        QTest::addColumn<QString>("message");
        using Edit = std::function<void(QByteArray&)>;
        const QString damaged = QStringLiteral("旧数据库文件已损坏，无法读取。");
        const QString catalog = QStringLiteral("旧数据库文件已损坏：数据库的表目录无法读取。");
        // The length is no longer a multiple of the page size.
        QTest::newRow("cut inside a page")
            << Edit([](QByteArray& b) { b.chop(1000); }) << LegacyFailure::Damaged << damaged;
        QTest::newRow("only the header")
            << Edit([](QByteArray& b) { b.truncate(200); }) << LegacyFailure::Damaged << damaged;
        // Pages 0 to 45 remain whole, so the length looks right and the damage shows up when the
        // first table with pages past the cut is read.
        QTest::newRow("cut at a page")
            << Edit([](QByteArray& b) { b.truncate(46 * kPage); }) << LegacyFailure::Damaged
            << QStringLiteral("旧数据库文件已损坏：表“dinggou”无法读取。");
        // A usage map pointer that makes libmdb read out of bounds.
        QTest::newRow("usage map") << Edit([](QByteArray& b) { b[kCustomersTdef * kPage + 55] = 7; })
                                   << LegacyFailure::Damaged
                                   << QStringLiteral("旧数据库文件已损坏：表“客户信息”无法读取。");
        // Page 2 holds the definition of the catalog, so the tables cannot even be listed and the
        // message names none.
        QTest::newRow("catalog usage map")
            << Edit([](QByteArray& b) { b[2 * kPage + 55] = 7; }) << LegacyFailure::Damaged << catalog;
        // The rest of the table is intact, but the file is refused rather than converted without
        // the rows of its last page.
        QTest::newRow("data page type")
            << Edit([](QByteArray& b) { b[dataPagesOf(b, kSalesTdef).last() * kPage] = 0; })
            << LegacyFailure::Damaged << QStringLiteral("旧数据库文件已损坏：表“dinggou”无法读取。");
        QTest::newRow("row offsets") << Edit([](QByteArray& b) {
            const qsizetype base = qsizetype(dataPagesOf(b, kSalesTdef).first()) * kPage;
            // Overwrites the first four entries of the offset table. Each becomes 0x3F3F, and
            // without its flag bits 0x1F3F = 7999, far behind the end of a 4096-byte page.
            for (int i = 0; i < 8; ++i)
                b[base + 14 + i] = char(0x3F);
        }) << LegacyFailure::Damaged << QStringLiteral("旧数据库文件已损坏：表“dinggou”第1行无法读取。");
        QTest::newRow("long-value page")
            << Edit([](QByteArray& b) {
                   // Follows the remark's pointer to its page and spoils the LVAL mark there. The
                   // row of the customer itself stays readable, so the message can name the
                   // column.
                   const quint32 pointer = get32(b, findOnce(b, le32(0x40000000 | 274)) + 4);
                   b.replace(qsizetype(pointer >> 8) * kPage + 4, 4, "XXXX");
               })
            << LegacyFailure::Damaged
            << QStringLiteral("旧数据库文件已损坏：表“客户信息”第19行列“备注”无法读取。");
        QTest::newRow("catalog page")
            << Edit([](QByteArray& b) { b.replace(2 * kPage, kPage, QByteArray(kPage, '\xFF')); })
            << LegacyFailure::Damaged << catalog;
        // Changes the first letter of the table's name in the catalog. The table and its rows
        // remain, but can no longer be found by name.
        QTest::newRow("missing table")
            << Edit([](QByteArray& b) { b[findOnce(b, utf16(QStringLiteral("dinggou")))] = 'x'; })
            << LegacyFailure::MissingTable << QStringLiteral("旧数据库中找不到表“dinggou”。");
        // The new name has the same two characters in length, so nothing behind it in the
        // definition moves.
        QTest::newRow("missing column") << Edit([](QByteArray& b) {
            b.replace(findOnce(b, utf16(QStringLiteral("价格"))), 4, utf16(QStringLiteral("价钱")));
        }) << LegacyFailure::MissingColumn
                                        << QStringLiteral("旧数据库的表“dinggou”中找不到列“价格”。");
        // Dates are stored as days since 1899-12-30: 39173 is 2007-04-01, the date of customer 1.
        // Ten billion days lie beyond any date that can be written with a four-digit year.
        QTest::newRow("date out of range") << Edit([](QByteArray& b) {
            b.replace(findOnce(b, leDouble(39173.0), dataPagesOf(b, kCustomersTdef)), 8, leDouble(1e10));
        }) << LegacyFailure::BadValue
                                           << QStringLiteral(
                                                  "旧数据库的表“客户信息”第1行列“起用日期”的值无法转换。");
        // An amount that cannot be shown, and one that takes the column's sum past 64 bits.
        auto price = [](qint64 was, qint64 units) {
            // The amounts are captured by value, because the edit runs after this function has
            // returned.
            return Edit([was, units](QByteArray& b) {
                b.replace(findOnce(b, le64(was), dataPagesOf(b, kSalesTdef)), 8, le64(units));
            });
        };
        QTest::newRow("smallest amount")
            << price(52150000, std::numeric_limits<qint64>::min()) << LegacyFailure::BadValue
            << QStringLiteral("旧数据库的表“dinggou”第15行列“价格”的金额超出本系统能够计算的范围。");
        // The amount itself fits, but the prices of sales 1 and 2 come before it, and 45100000 of
        // sale 1 alone already takes the sum past the limit. The message therefore names row 3.
        QTest::newRow("sum past the range")
            << price(4500000, std::numeric_limits<qint64>::max()) << LegacyFailure::BadValue
            << QStringLiteral("旧数据库的表“dinggou”第3行列“价格”的金额超出本系统能够计算的范围。");
    }

    void refusedFilesLeaveEverythingAsItWas() {
        QFETCH(std::function<void(QByteArray&)>, edit);
        QFETCH(LegacyFailure, failure);
        QFETCH(QString, message);
        Conversion c(edit);
        QVERIFY(!c.ok);
        QCOMPARE(c.error, message);
        QCOMPARE(c.failure, failure);
        QCOMPARE(filesIn(c.dir.path()), QStringList{QStringLiteral("shop.mdb")});
        // Compared with the edited bytes, as the damaged file is what the user has and what must
        // survive.
        QCOMPARE(readBytes(c.jet), c.source);
    }

    // Start-up: converted once, the original kept under a free name, the user told where.
    void startupConvertsOnceAndKeepsTheOriginal() {
        sdtest::ProgramFolderFixture fx(false);
        const QString folder = QFileInfo(databasePath()).path();
        writeBytes(databasePath(), readBytes(kFixture));
        // Takes the first name under which the original would be kept, so the program has to go on
        // to .jet1 and leave this file alone.
        writeBytes(databasePath() + QStringLiteral(".jet"), "an earlier original");
        {
            // The inner block ends the first run of the program before the second begins.
            TMAIN main;
            QVERIFY(main.FormCreate());
            const QString kept = databasePath() + QStringLiteral(".jet1");
            // Exactly one message, the notice of the conversion, and no error beside it.
            QCOMPARE(Dialogs::shown().size(), 1);
            QCOMPARE(Dialogs::shown()[0].caption, QStringLiteral("提示"));
            QCOMPARE(Dialogs::shown()[0].icon, Dialogs::Icon::Information);
            QCOMPARE(Dialogs::shown()[0].text,
                     QStringLiteral(
                         "原有的旧版数据库（Access 2000 格式）已转换为本系统的数据库，全部数据均已转入。\n"
                         "原数据库文件已改名保留为：") +
                         QDir::toNativeSeparators(kept));
            QCOMPARE(readBytes(kept), readBytes(kFixture));
            QCOMPARE(readBytes(databasePath() + QStringLiteral(".jet")), QByteArray("an earlier original"));
            QVERIFY(!isJet4File(databasePath()));
            QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 客户信息")).toInt(), 30);
        }
        // Without this the notice of the first start would still be in the list and hide whether
        // the second start shows one.
        Dialogs::clearShown();
        TMAIN again;
        QVERIFY(again.FormCreate());
        QVERIFY(Dialogs::shown().isEmpty());
        // One kept original and no .jet2: the second start found a converted database and did
        // nothing more to it.
        QCOMPARE(filesIn(folder),
                 (QStringList{QStringLiteral(".database.mdb.stamp"), QStringLiteral("database.mdb"),
                              QStringLiteral("database.mdb.jet"), QStringLiteral("database.mdb.jet1")}));
    }

    void startupWithAWrongPasswordIsTheConnectionFailure() {
        sdtest::ProgramFolderFixture fx(false);
        writeBytes(databasePath(), readBytes(kFixture));
        // The file is sound; the password in the settings is what does not fit it.
        QVERIFY(settingsFile().writeString(kDatabaseSection, kDatabasePasswordKey,
                                           QStringLiteral("qmzorbvexkdu7pW")));
        TMAIN main;
        QVERIFY(!main.FormCreate());
        // One message, while a damaged file gives two: the reason is not shown as a failed
        // conversion.
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].text, QStringLiteral("无法连接到指定的数据库！请重试！"));
        QCOMPARE(Dialogs::shown()[0].caption, QStringLiteral("错误"));
        QCOMPARE(Dialogs::shown()[0].icon, Dialogs::Icon::Error);
        // The original keeps its own name, with no kept copy and no half-made result beside it.
        QCOMPARE(filesIn(QFileInfo(databasePath()).path()), QStringList{QStringLiteral("database.mdb")});
        QCOMPARE(readBytes(databasePath()), readBytes(kFixture));
    }

    // A backup of the old program is converted beside the database, then put in its place: the
    // converted file's every handle is closed by then, or Windows refuses the replace. (The Linux
    // run of test_maintenance, which the Windows build leaves out, covers the server's restore.)
    void aBackupOfTheOldProgramIsRestored() {
        sdtest::ProgramFolderFixture fx;
        TMAIN main;
        const QString chosen = fx.file(QStringLiteral("2007-02-26.bak"));
        writeBytes(chosen, readBytes(kFixture));
        // Queues the answer of the file dialog, so it must come before the click that opens that
        // dialog.
        Dialogs::pushFileName(chosen);
        main.N12Click();
        QVERIFY(!Dialogs::shown().isEmpty());
        // The success text goes on after the line break, so its beginning is compared. On failure
        // the detail of the last dialog is printed.
        QVERIFY2(Dialogs::shown().last().text.startsWith(QStringLiteral("恢复数据成功！\n")),
                 qPrintable(Dialogs::shown().last().detail));
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from dinggou")).toInt(), 30);
        // The converted file was moved, not copied, into place: none remains beside the database.
        QCOMPARE(filesIn(QFileInfo(databasePath()).path()),
                 (QStringList{QStringLiteral(".database.mdb.stamp"), QStringLiteral("database.mdb")}));
        QCOMPARE(readBytes(chosen), readBytes(kFixture));
    }

    void startupWithADamagedFileSaysWhyAndChangesNothing() {
        sdtest::ProgramFolderFixture fx(false);
        QByteArray damaged = readBytes(kFixture);
        // The same damage as in the "usage map" case above, now met at start-up.
        damaged[kCustomersTdef * kPage + 55] = 7;
        writeBytes(databasePath(), damaged);
        TMAIN main;
        QVERIFY(!main.FormCreate());
        // First the reason why the conversion failed, then the general message that there is no
        // connection.
        QCOMPARE(Dialogs::shown().size(), 2);
        QCOMPARE(Dialogs::shown()[0].caption, QStringLiteral("错误"));
        QCOMPARE(Dialogs::shown()[0].icon, Dialogs::Icon::Error);
        QCOMPARE(
            Dialogs::shown()[0].text,
            QStringLiteral(
                "原有的旧版数据库（Access 2000 格式）无法转换为本系统的数据库，原数据库文件未作任何改动。\n"
                "旧数据库文件已损坏：表“客户信息”无法读取。"));
        QCOMPARE(Dialogs::shown()[1].text, QStringLiteral("无法连接到指定的数据库！请重试！"));
        QCOMPARE(filesIn(QFileInfo(databasePath()).path()), QStringList{QStringLiteral("database.mdb")});
        QCOMPARE(readBytes(databasePath()), damaged);
    }

    // Without hard links the original is renamed aside before the converted file takes its name;
    // when that fails, the original goes back, and if even that fails the message says where it is.
    void startupThatCannotUseTheConvertedFile_data() {
        // With 2 just the second rename fails, the one that gives the converted file its name.
        // With 3 the next one fails too, which would put the original back.
        QTest::addColumn<int>("lastFailing"); // of the renames from the second on
        QTest::addColumn<QString>("originalAt");
        QTest::addColumn<QString>("kept");
        QTest::newRow("put back") << 2 << QStringLiteral("database.mdb")
                                  << QStringLiteral("原数据库文件未作任何改动。");
        // %1 stands for the full path, which is not known until the test has its folder.
        QTest::newRow("not put back") << 3 << QStringLiteral("database.mdb.jet")
                                      << QStringLiteral("原数据库文件未能改回原名，现保留为：%1");
    }
    void startupThatCannotUseTheConvertedFile() {
        QFETCH(int, lastFailing);
        QFETCH(QString, originalAt);
        QFETCH(QString, kept);
        sdtest::ProgramFolderFixture fx(false);
        const QString folder = QFileInfo(databasePath()).path();
        writeBytes(databasePath(), readBytes(kFixture));
        // The first rename, which moves the original aside, still succeeds. Otherwise neither case
        // would be reached.
        setInPlaceRenameFailuresForTesting(2, lastFailing);
        TMAIN main;
        const bool started = main.FormCreate();
        // Switched off before the first check, because a failing check returns at once and would
        // leave the renames failing for the tests that follow.
        setInPlaceRenameFailuresForTesting(0);
        QVERIFY(!started);
        QCOMPARE(Dialogs::shown().size(), 2);
        QCOMPARE(Dialogs::shown()[0].text,
                 QStringLiteral("原有的旧版数据库（Access 2000 格式）无法转换为本系统的数据库，") +
                     (kept.contains(QLatin1String("%1"))
                          ? kept.arg(QDir::toNativeSeparators(QDir(folder).filePath(originalAt)))
                          : kept) +
                     QStringLiteral("\n无法启用转换后的数据库：没有访问该文件或文件夹的权限"));
        QCOMPARE(Dialogs::shown()[1].text, QStringLiteral("无法连接到指定的数据库！请重试！"));
        // One file is left in either case, the original. The converted one is removed even though
        // it was complete.
        QCOMPARE(filesIn(folder), QStringList{originalAt});
        QCOMPARE(readBytes(QDir(folder).filePath(originalAt)), readBytes(kFixture));
    }

    void convertedOperatorLogsInWithTheOldPassword() {
        sdtest::ProgramFolderFixture fx(false);
        writeBytes(databasePath(), readBytes(kFixture));
        // The operator is shared by the whole process, so a login from an earlier test is cleared
        // first.
        CurrentOperator() = {};
        TMAIN main;
        QVERIFY(main.FormCreate());
        Tloginform form;
        main.connectLogin(&form);
        form.show();
        // Keys are typed into the form below, which needs a window that is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.cbusername->setFocus();
        form.cbusername->setCurrentIndex(form.cbusername->findText(QStringLiteral("0002")));
        // The name appears because an operator was chosen, which shows that the converted list is
        // in use.
        QCOMPARE(form.Edit1->text(), QStringLiteral("王丽"));
        sdtest::typeInto(form.edtpassword, QStringLiteral("1234"));
        sdtest::pressEnter(form.edtpassword);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(CurrentOperator().Number, QStringLiteral("0002"));
        // Rights are numbered from 1, so numbers 1 to 10 match the ten leading 1s among the flags
        // of 0002 and the remaining seven must be disabled.
        for (Permission p : kAllPermissions) // the old file's operator holds the first ten rights
            QCOMPARE(main.guardedAction(p)->isEnabled(), static_cast<int>(p) <= 10);
        // The login worked against the hash, and it did not put the plain password back into the
        // table.
        QVERIFY(isPasswordHash(
            fx.scalar(QStringLiteral("select 密码 from 操作员 where 操作员='0002'")).toString()));
    }
};

SD_TEST_MAIN(TestLegacyImport)
#include "test_legacyimport.moc"
