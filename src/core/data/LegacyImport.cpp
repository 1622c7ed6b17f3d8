#include "core/data/LegacyImport.h"

#include "common/FailureText.h"
#include "common/FileUtil.h"
#include "common/IsolatedChild.h"
#include "common/Progress.h"
#include "core/data/Money.h"
#include "core/data/Schema.h"
#include "core/security/PasswordHash.h"
#include "db/Database.h"
#include "db/DatabaseIdentity.h"
#include "db/ShopSchema.h"
#include "platform/File.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryFile>
#include <QVariant>

#include <mdbtools.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <vector>

namespace sd {

namespace {

constexpr int kPageSize = 4096;
constexpr int kHeaderMaskStart = 0x18;
constexpr int kHeaderMaskLength = 128;
constexpr int kPasswordOffset = 0x42;
constexpr int kPasswordLength = 40;
constexpr int kCreationDateOffset = 0x72;

// Jet 4.0 stores bytes 0x18..0x97 of page 0 XORed with this fixed stream.
constexpr unsigned char kHeaderMask[kHeaderMaskLength] = {
    0xB5, 0x6F, 0x03, 0x62, 0x61, 0x08, 0xC2, 0x55, 0xEB, 0xA9, 0x67, 0x72, 0x43, 0x3F, 0x00, 0x9C,
    0x7A, 0x9F, 0x90, 0xFF, 0x80, 0x9A, 0x31, 0xC5, 0x79, 0xBA, 0xED, 0x30, 0xBC, 0xDF, 0xCC, 0x9D,
    0x63, 0xD9, 0xE4, 0xC3, 0x7B, 0x42, 0xFB, 0x8A, 0xBC, 0x4E, 0x86, 0xFB, 0xEC, 0x37, 0x5D, 0x44,
    0x9C, 0xFA, 0xC6, 0x5E, 0x28, 0xE6, 0x13, 0xB6, 0x8A, 0x60, 0x54, 0x94, 0x7B, 0x36, 0xF5, 0x72,
    0xDF, 0xB1, 0x77, 0xF4, 0x13, 0x43, 0xCF, 0xAF, 0xB1, 0x33, 0x34, 0x61, 0x79, 0x5B, 0x92, 0xB5,
    0x7C, 0x2A, 0x05, 0xF1, 0x7C, 0x99, 0x01, 0x1B, 0x98, 0xFD, 0x12, 0x4F, 0x4A, 0x94, 0x6C, 0x3E,
    0x60, 0x26, 0x5F, 0x95, 0xF8, 0xD0, 0x89, 0x24, 0x85, 0x67, 0xC6, 0x1F, 0x27, 0x44, 0xD2, 0xEE,
    0xCF, 0x65, 0xED, 0xFF, 0x07, 0xC7, 0x46, 0xA1, 0x78, 0x16, 0x0C, 0xED, 0xE9, 0x2D, 0x62, 0xD4,
};

// Data page layout (Jet 4.0).
constexpr int kRowCountOffset = 0x0C;
constexpr int kRowTableOffset = 0x0E;
constexpr int kRowOffsetMask = 0x1FFF;
constexpr int kDeletedRow = 0x8000;  // also marks the relocated data of an overflowed row
constexpr int kOverflowRow = 0x4000; // the row holds only a pointer to where its data went
constexpr int kMaxOverflowHops = 4;
constexpr int kMemoHeaderSize = 12;

// Without progress from the reader for this long, it is taken as hung.
constexpr int kReaderIdleTimeoutMs = 30000;

quint16 le16(const unsigned char* p) {
    return quint16(p[0] | (p[1] << 8));
}
quint32 le32(const unsigned char* p) {
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}
qint64 le64(const unsigned char* p) {
    quint64 v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return static_cast<qint64>(v);
}
double leDouble(const unsigned char* p) {
    qint64 bits = le64(p);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

QByteArray unmaskedHeader(const QByteArray& header) {
    QByteArray out = header.left(kHeaderMaskStart + kHeaderMaskLength);
    for (int i = 0; i < kHeaderMaskLength; ++i)
        out[kHeaderMaskStart + i] = char(quint8(out[kHeaderMaskStart + i]) ^ kHeaderMask[i]);
    return out;
}

bool looksLikeJet4(const QByteArray& header) {
    static const QByteArray signature("\x00\x01\x00\x00Standard Jet DB\x00", 20);
    return header.size() > 0x14 && header.startsWith(signature) && quint8(header[0x14]) == 0x01;
}

// ---------------------------------------------------------------------------------------------
// The reader. libmdb is C code that trusts the file: a damaged usage map makes it read out of
// bounds. It therefore runs in a forked child that only reads the Jet file and streams what it
// found through a pipe; a crash or hang there costs the child, and the parent reports a
// damaged file.

// The stream, in order: Opened, then Catalog (or CatalogDamaged), then per table Table, its Rows
// and End (or Missing), and Finish. Damaged may come anywhere and ends it. A stream that breaks
// off says where the reader was from the last record that arrived.
enum Record : quint8 {
    RecOpened = 'O',
    RecCatalog = 'C',
    RecCatalogDamaged = 'K',
    RecTable = 'T',
    RecMissing = 'M',
    RecRow = 'R',
    RecDamaged = 'D',
    RecEnd = 'E',
    RecFinish = 'Z'
};
enum ValueTag : quint8 { TagNull = 0, TagInt = 1, TagReal = 2, TagText = 3, TagBool = 4 };

class StreamWriter {
public:
    explicit StreamWriter(int fd) : m_fd(fd) {}
    void u8(quint8 v) { m_buffer.push_back(char(v)); }
    void i32(qint32 v) {
        for (int i = 0; i < 4; ++i)
            u8(quint8(quint32(v) >> (8 * i)));
    }
    void i64(qint64 v) {
        for (int i = 0; i < 8; ++i)
            u8(quint8(quint64(v) >> (8 * i)));
    }
    void real(double v) {
        qint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        i64(bits);
    }
    void text(const QString& s) {
        i32(qint32(s.size()));
        for (QChar c : s) {
            u8(quint8(c.unicode() & 0xFF));
            u8(quint8(c.unicode() >> 8));
        }
    }
    void append(const StreamWriter& other) {
        m_buffer.insert(m_buffer.end(), other.m_buffer.begin(), other.m_buffer.end());
    }
    void clear() { m_buffer.clear(); }
    // Keeps the parent's idle timer fed and its rows coming on long tables.
    bool flushSometimes() { return m_buffer.size() < (1u << 16) || flush(); }
    bool flush() {
        const char* p = m_buffer.data();
        size_t left = m_buffer.size();
        while (left > 0) {
            const qint64 n = platform::writeFile(m_fd, p, qint64(left));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            p += n;
            left -= size_t(n);
        }
        m_buffer.clear();
        return true;
    }

private:
    int m_fd;
    std::vector<char> m_buffer;
};

// Jet 4.0 text: "FF FE" starts a compressed value, in which each 0x00 switches between one byte
// per character and UTF-16LE; anything else is UTF-16LE throughout.
QString decodeJetText(const unsigned char* p, int n) {
    QString out;
    auto appendUtf16 = [&out](const unsigned char* q, int len) {
        for (int i = 0; i + 1 < len; i += 2)
            out.append(QChar(char16_t(q[i] | (q[i + 1] << 8))));
    };
    if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
        bool compressed = true;
        int segment = 2;
        for (int i = 2; i <= n; ++i) {
            if (i < n && p[i] != 0x00)
                continue;
            if (compressed) {
                for (int k = segment; k < i; ++k)
                    out.append(QChar(char16_t(p[k])));
            } else {
                appendUtf16(p + segment, i - segment);
            }
            compressed = !compressed;
            segment = i + 1;
        }
        return out;
    }
    out.reserve(n / 2);
    appendUtf16(p, n);
    return out;
}

// What the whole file can hold: no value read from it is longer, and no chain of its rows longer.
struct FileBounds {
    qint64 bytes = 0;
    qint64 rows = 0; // pages × the rows a pointer can name on one page
};
constexpr int kRowsPerPage = 256; // a row pointer names its row in one byte

// Table definition page (Jet 4.0): the row holding the table's usage map, which names its data pages.
constexpr int kUsageMapPointerOffset = 0x37;

// Bounds of row `r` of a data page, with its flags; false when they make no sense.
bool rowBoundsOnPage(const unsigned char* page, int r, int* flags, int* start, int* end) {
    const int rows = le16(page + kRowCountOffset);
    if (r < 0 || r >= rows || kRowTableOffset + 2 * rows > kPageSize)
        return false;
    const int raw = le16(page + kRowTableOffset + 2 * r);
    *flags = raw & ~kRowOffsetMask;
    *start = raw & kRowOffsetMask;
    *end = r == 0 ? kPageSize : (le16(page + kRowTableOffset + 2 * (r - 1)) & kRowOffsetMask);
    return *start >= kRowTableOffset + 2 * rows && *start < *end && *end <= kPageSize;
}

// libmdb copies a table's usage map from the row its definition names without asking whether the
// page has such a row: past the row count it takes bounds from the data, and the map it then copies
// lies beyond the page, where whatever is there decides which pages the scan reads: a refusal on
// one system, a table read whole on another. Checked before it reads one.
bool usageMapRowExists(MdbHandle* mdb, const FileBounds& bounds, int definitionPage) {
    if (mdb_read_pg(mdb, definitionPage) != kPageSize)
        return false;
    const quint32 pointer = le32(mdb->pg_buf + kUsageMapPointerOffset);
    const qint64 page = pointer >> 8;
    if (page <= 0 || page >= bounds.bytes / kPageSize || mdb_read_pg(mdb, page) != kPageSize)
        return false;
    int flags = 0, start = 0, end = 0;
    return rowBoundsOnPage(mdb->pg_buf, int(pointer & 0xFF), &flags, &start, &end);
}

class TableReader {
public:
    // With `emitRows` false the table is only walked and checked (the catalog).
    TableReader(MdbHandle* mdb, MdbTableDef* table, StreamWriter& out, const FileBounds& bounds,
                bool emitRows = true)
        : m_mdb(mdb), m_table(table), m_out(out), m_bounds(bounds), m_emit(emitRows) {}

    // False on damage; damagedColumn() and damagedRow() say where when it was inside a row.
    bool readAll() {
        const unsigned columns = m_table->columns->len;
        m_fields.assign(columns + 1, MdbField{});
        mdb_rewind_table(m_table);
        std::unordered_set<int> seen;
        for (;;) {
            const int page = mdb_read_next_dpg(m_table);
            if (page <= 0)
                break;
            // A map that names a page twice would give its rows twice.
            if (!seen.insert(page).second)
                return false;
            const int rows = le16(m_mdb->pg_buf + kRowCountOffset);
            if (kRowTableOffset + 2 * rows > kPageSize)
                return false;
            for (int r = 0; r < rows; ++r) {
                if (!readRow(page, r, 0)) {
                    m_damagedRow = m_rows + 1;
                    return false;
                }
                if (m_rows > m_table->num_rows || (m_emit && !m_out.flushSometimes()))
                    return false;
            }
        }
        // libmdb ends a scan silently at a page it cannot read, and skips a page that is not
        // this table's: both show as a page still ahead in the map, or as rows missing from the
        // count the table definition keeps.
        if (m_table->usage_map &&
            mdb_map_find_next(m_mdb, m_table->usage_map, m_table->map_sz, m_table->cur_phys_pg) > 0)
            return false;
        return m_rows == m_table->num_rows;
    }

    const QString& damagedColumn() const { return m_damagedColumn; }
    // The row in scan order, counting from 1; 0 when the damage was not in a row.
    qint32 damagedRow() const { return m_damagedRow; }

private:
    // Bounds of row `r` of the page in pg_buf, with its flags; false when they make no sense.
    bool rowBounds(int r, int* flags, int* start, int* end) const {
        return rowBoundsOnPage(m_mdb->pg_buf, r, flags, start, end);
    }

    bool readRow(int page, int r, int hops) {
        int flags = 0, start = 0, end = 0;
        const unsigned char* buf = m_mdb->pg_buf;
        const int raw = le16(buf + kRowTableOffset + 2 * r);
        if (hops == 0 && (raw & kDeletedRow))
            return true; // deleted, or the moved data of a row read through its pointer
        if (!rowBounds(r, &flags, &start, &end))
            return false;
        if (flags & kOverflowRow) {
            if (end - start < 4 || hops >= kMaxOverflowHops)
                return false;
            const quint32 pointer = le32(buf + start);
            const unsigned long target = pointer >> 8;
            const int targetRow = int(pointer & 0xFF);
            if (mdb_read_pg(m_mdb, target) != kPageSize || m_mdb->pg_buf[0] != MDB_PAGE_DATA ||
                le32(m_mdb->pg_buf + 4) != quint32(m_table->entry->table_pg))
                return false;
            bool ok = readRow(int(target), targetRow, hops + 1);
            // Back to the page the scan is on.
            m_mdb->cur_pg = 0;
            return mdb_read_pg(m_mdb, page) == kPageSize && ok;
        }
        return emitRow(start, end - start);
    }

    // A row goes out whole or not at all.
    bool emitRow(int start, int size) {
        if (mdb_crack_row(m_table, start, size_t(size), m_fields.data()) < 0)
            return false;
        if (!m_emit) {
            ++m_rows;
            return true;
        }
        m_row.clear();
        m_row.u8(RecRow);
        const unsigned columns = m_table->columns->len;
        for (unsigned i = 0; i < columns; ++i) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(m_table->columns, i));
            if (!emitValue(col, m_fields[i], start, size)) {
                m_damagedColumn = QString::fromUtf8(col->name);
                return false;
            }
        }
        m_out.append(m_row);
        ++m_rows;
        return true;
    }

    bool emitValue(MdbColumn* col, const MdbField& f, int rowStart, int rowSize) {
        if (col->col_type == MDB_BOOL) {
            // A Yes/No value is its bit in the row's null mask.
            m_row.u8(TagBool);
            m_row.u8(f.is_null ? 0 : 1);
            return true;
        }
        if (f.is_null) {
            m_row.u8(TagNull);
            return true;
        }
        if (f.siz < 0 || f.start < rowStart || qint64(f.start) + f.siz > qint64(rowStart) + rowSize)
            return false;
        const unsigned char* p = m_mdb->pg_buf + f.start;
        const int n = f.siz;
        switch (col->col_type) {
        case MDB_BYTE:
            if (n != 1)
                return false;
            m_row.u8(TagInt);
            m_row.i64(p[0]);
            return true;
        case MDB_INT:
            if (n != 2)
                return false;
            m_row.u8(TagInt);
            m_row.i64(qint16(le16(p)));
            return true;
        case MDB_LONGINT:
            if (n != 4)
                return false;
            m_row.u8(TagInt);
            m_row.i64(qint32(le32(p)));
            return true;
        case MDB_MONEY:
            if (n != 8)
                return false;
            m_row.u8(TagInt);
            m_row.i64(le64(p));
            return true;
        case MDB_FLOAT: {
            if (n != 4)
                return false;
            quint32 bits = le32(p);
            float v;
            std::memcpy(&v, &bits, sizeof v);
            m_row.u8(TagReal);
            m_row.real(double(v));
            return true;
        }
        case MDB_DOUBLE:
        case MDB_DATETIME:
            if (n != 8)
                return false;
            m_row.u8(TagReal);
            m_row.real(leDouble(p));
            return true;
        case MDB_TEXT:
            m_row.u8(TagText);
            m_row.text(decodeJetText(p, n));
            return true;
        case MDB_MEMO: {
            std::vector<unsigned char> bytes;
            if (!readMemo(p, n, &bytes))
                return false;
            m_row.u8(TagText);
            m_row.text(decodeJetText(bytes.data(), int(bytes.size())));
            return true;
        }
        default:
            // Types we never take; the converter refuses such a column by its type.
            m_row.u8(TagNull);
            return true;
        }
    }

    // One row of a long-value page, read into alt_pg_buf so that the data page stays put.
    bool readLongValueRow(quint32 pointer, const unsigned char** data, int* size) {
        const unsigned long page = pointer >> 8;
        const int row = int(pointer & 0xFF);
        if (page == 0 || mdb_read_alt_pg(m_mdb, page) != kPageSize)
            return false;
        const unsigned char* buf = m_mdb->alt_pg_buf;
        if (buf[0] != MDB_PAGE_DATA || std::memcmp(buf + 4, "LVAL", 4) != 0)
            return false;
        const int rows = le16(buf + kRowCountOffset);
        if (row >= rows || kRowTableOffset + 2 * rows > kPageSize)
            return false;
        const int raw = le16(buf + kRowTableOffset + 2 * row);
        const int start = raw & kRowOffsetMask;
        const int end = row == 0 ? kPageSize : (le16(buf + kRowTableOffset + 2 * (row - 1)) & kRowOffsetMask);
        if ((raw & kDeletedRow) || start < kRowTableOffset + 2 * rows || start > end || end > kPageSize)
            return false;
        *data = buf + start;
        *size = end - start;
        return true;
    }

    // A memo field: 12 bytes with the length and where the text is (in the row, on one
    // long-value row, or on a chain of them); a long remark spans several pages.
    bool readMemo(const unsigned char* field, int n, std::vector<unsigned char>* out) {
        if (n < kMemoHeaderSize)
            return false;
        const quint32 head = le32(field);
        const quint32 length = head & 0x00FFFFFF;
        const quint32 kind = head & 0xFF000000;
        if (kind == 0x80000000) {
            if (int(length) > n - kMemoHeaderSize)
                return false;
            out->assign(field + kMemoHeaderSize, field + kMemoHeaderSize + length);
            return true;
        }
        quint32 pointer = le32(field + 4);
        const unsigned char* data = nullptr;
        int size = 0;
        if (kind == 0x40000000) {
            if (!readLongValueRow(pointer, &data, &size) || size < int(length))
                return false;
            out->assign(data, data + length);
            return true;
        }
        if (kind != 0)
            return false;
        // A chain of long-value rows, each starting with the pointer to the next, the last with
        // 0. A chain that comes back to a row, says more than the file holds, or carries more
        // than the stated length is damage: read on, it would yield garbage without end.
        if (length > m_bounds.bytes)
            return false;
        out->clear();
        out->reserve(length);
        std::unordered_set<quint32> visited;
        while (pointer != 0) {
            if (!visited.insert(pointer).second || qint64(visited.size()) > m_bounds.rows ||
                !readLongValueRow(pointer, &data, &size) || size < 4)
                return false;
            const size_t take = size_t(size - 4);
            if (take > length - out->size())
                return false;
            out->insert(out->end(), data + 4, data + 4 + take);
            pointer = le32(data);
        }
        return out->size() == length;
    }

    MdbHandle* m_mdb;
    MdbTableDef* m_table;
    StreamWriter& m_out;
    FileBounds m_bounds;
    bool m_emit;
    StreamWriter m_row{-1};
    unsigned m_rows = 0;
    std::vector<MdbField> m_fields;
    QString m_damagedColumn;
    qint32 m_damagedRow = 0;
};

MdbCatalogEntry* findTable(MdbHandle* mdb, const QString& name) {
    for (unsigned i = 0; mdb->catalog && i < mdb->catalog->len; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE &&
            QString::fromUtf8(entry->object_name).compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return nullptr;
}

// The catalog is a table too: its pages are walked with the same checks before libmdb trusts
// it, or a damaged one would pass for a file that lacks our tables.
bool catalogIsWhole(MdbHandle* mdb, const FileBounds& bounds) {
    MdbCatalogEntry entry{};
    entry.mdb = mdb;
    entry.object_type = MDB_TABLE;
    entry.table_pg = 2;
    std::strcpy(entry.object_name, "MSysObjects");
    if (!usageMapRowExists(mdb, bounds, entry.table_pg))
        return false;
    MdbTableDef* table = mdb_read_table(&entry);
    if (!table || !mdb_read_columns(table) || !table->columns || table->columns->len != table->num_cols ||
        table->num_cols == 0)
        return false;
    StreamWriter none(-1);
    TableReader reader(mdb, table, none, bounds, false);
    return reader.readAll();
}

// Runs in the child: streams every wanted table, column by column, row by row.
void streamLegacyTables(const QString& path, const QStringList& tables, int fd) {
    StreamWriter out(fd);
    auto damaged = [&out](const QString& table, const QString& column, qint32 row) {
        out.u8(RecDamaged);
        out.text(table);
        out.text(column);
        out.i32(row);
        out.flush();
    };
    platform::FileStatus st;
    if (!platform::pathStatus(path, &st)) {
        damaged(QString(), QString(), 0);
        return;
    }
    FileBounds bounds;
    bounds.bytes = st.size;
    bounds.rows = qint64(st.size / kPageSize) * kRowsPerPage;
    const QByteArray narrowPath = platform::nativeNarrowPath(path);
    MdbHandle* mdb = mdb_open(narrowPath.constData(), MDB_NOFLAGS);
    if (!mdb || !mdb->f || mdb->f->jet_version != MDB_VER_JET4) {
        damaged(QString(), QString(), 0);
        return;
    }
    out.u8(RecOpened);
    if (!out.flush())
        return;
    if (!catalogIsWhole(mdb, bounds) || !mdb_read_catalog(mdb, MDB_TABLE)) {
        out.u8(RecCatalogDamaged);
        out.flush();
        return;
    }
    out.u8(RecCatalog);
    for (const QString& name : tables) {
        MdbCatalogEntry* entry = findTable(mdb, name);
        if (!entry) {
            out.u8(RecMissing);
            out.text(name);
            out.flush();
            return;
        }
        MdbTableDef* table =
            usageMapRowExists(mdb, bounds, entry->table_pg) ? mdb_read_table(entry) : nullptr;
        if (!table || !mdb_read_columns(table) || !table->columns || table->columns->len != table->num_cols ||
            table->num_cols == 0) {
            damaged(name, QString(), 0);
            return;
        }
        out.u8(RecTable);
        out.text(name);
        out.i32(qint32(table->columns->len));
        for (unsigned i = 0; i < table->columns->len; ++i) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
            out.text(QString::fromUtf8(col->name));
            out.i32(col->col_type);
        }
        TableReader reader(mdb, table, out, bounds);
        if (!reader.readAll()) {
            damaged(name, reader.damagedColumn(), reader.damagedRow());
            return;
        }
        out.u8(RecEnd);
        if (!out.flush())
            return;
    }
    out.u8(RecFinish);
    out.flush();
}

const QString kJetReaderJob = QStringLiteral("jet-reader");

void registerReader() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        registerChildJob(kJetReaderJob, [](const QStringList& args, int fd) {
            streamLegacyTables(args.value(0), args.mid(1), fd);
            return 0;
        });
    });
}

// Also before main(): where the child is the program started again, it finds the job by its name.
[[maybe_unused]] const bool readerRegistered = (registerReader(), true);

// What the reader may cost for a Jet file of `size` bytes. Time: 30 s, and 10 s more for every
// MiB (a sound file is read and written at well over a MiB a second). Its output: its stream
// carries a value in at most 16 times the bytes the file gives it (a Yes/No bit becomes two
// bytes, an empty text five), so more than that is one file's data given out again and again.
// Memory: libmdb's pages and one value at a time, which the file's size bounds.
ChildLimits readerLimits(qint64 size) {
    constexpr qint64 kMiB = 1 << 20;
    ChildLimits limits;
    limits.idleLimitMs = kReaderIdleTimeoutMs;
    limits.timeLimitMs =
        int(std::min<qint64>(30000 + 10000 * (size / kMiB), std::numeric_limits<int>::max()));
    limits.outputLimitBytes = 16 * size + kMiB;
    limits.memoryLimitBytes = 256 * kMiB + 4 * size;
    return limits;
}

// Reads the records of a stream that arrives in pieces: a record cut off at the end of what has
// arrived is `incomplete()`, to be read again when the rest is there.
class StreamReader {
public:
    StreamReader(const QByteArray& data, qsizetype pos) : m_data(data), m_pos(pos) {}
    bool ok() const { return !m_incomplete && !m_bad; }
    bool incomplete() const { return m_incomplete; }
    qsizetype pos() const { return m_pos; }
    quint8 u8() {
        if (!need(1))
            return 0;
        return quint8(m_data[m_pos++]);
    }
    qint32 i32() {
        if (!need(4))
            return 0;
        qint32 v = qint32(le32(bytes()));
        m_pos += 4;
        return v;
    }
    qint64 i64() {
        if (!need(8))
            return 0;
        qint64 v = le64(bytes());
        m_pos += 8;
        return v;
    }
    double real() {
        qint64 bits = i64();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    QString text() {
        const qint32 n = i32();
        if (n < 0)
            m_bad = true;
        if (!need(qsizetype(n) * 2))
            return QString();
        QString s(n, Qt::Uninitialized);
        const unsigned char* p = bytes();
        for (qint32 i = 0; i < n; ++i)
            s[i] = QChar(char16_t(p[2 * i] | (p[2 * i + 1] << 8)));
        m_pos += qsizetype(n) * 2;
        return s;
    }
    QVariant value(int* tag) {
        *tag = u8();
        switch (*tag) {
        case TagNull:
            return QVariant();
        case TagInt:
            return QVariant(qlonglong(i64()));
        case TagReal:
            return QVariant(real());
        case TagText:
            return QVariant(text());
        case TagBool:
            return QVariant(u8() != 0);
        default:
            m_bad = true;
            return QVariant();
        }
    }

private:
    bool need(qsizetype n) {
        if (ok() && n > m_data.size() - m_pos)
            m_incomplete = true;
        return ok();
    }
    const unsigned char* bytes() const {
        return reinterpret_cast<const unsigned char*>(m_data.constData()) + m_pos;
    }

    const QByteArray& m_data;
    qsizetype m_pos;
    bool m_incomplete = false;
    bool m_bad = false;
};

// ---------------------------------------------------------------------------------------------
// The converter: maps each column of our schema to the Jet column of that name.

enum class Kind { Whole, Text, Password, Date, Bool, Money };

struct Target {
    QString name;
    Kind kind = Kind::Text;
    int source = -1;
    int sourceType = 0;
};

struct Failure {
    LegacyFailure kind = LegacyFailure::None;
    QString message;
};

Failure fail(LegacyFailure kind, const QString& message) {
    return Failure{kind, message};
}

// `row` counts the table's rows in the order they are stored, from 1; 0 when not known.
QString damagedMessage(const QString& table, const QString& column, qint32 row = 0) {
    if (table.isEmpty())
        return QStringLiteral("旧数据库文件已损坏，无法读取。");
    if (row > 0 && column.isEmpty())
        return QStringLiteral("旧数据库文件已损坏：表“%1”第%2行无法读取。").arg(table).arg(row);
    if (row > 0)
        return QStringLiteral("旧数据库文件已损坏：表“%1”第%2行列“%3”无法读取。")
            .arg(table)
            .arg(row)
            .arg(column);
    if (column.isEmpty())
        return QStringLiteral("旧数据库文件已损坏：表“%1”无法读取。").arg(table);
    return QStringLiteral("旧数据库文件已损坏：表“%1”的列“%2”无法读取。").arg(table, column);
}

const QString kCatalogDamaged = QStringLiteral("旧数据库文件已损坏：数据库的表目录无法读取。");

bool acceptsType(Kind kind, int type) {
    switch (kind) {
    case Kind::Whole:
        return type == MDB_BYTE || type == MDB_INT || type == MDB_LONGINT || type == MDB_FLOAT ||
               type == MDB_DOUBLE;
    case Kind::Text:
    case Kind::Password:
        return type == MDB_TEXT || type == MDB_MEMO;
    case Kind::Date:
        return type == MDB_DATETIME;
    case Kind::Bool:
        return type == MDB_BOOL;
    case Kind::Money:
        return type == MDB_MONEY || type == MDB_DOUBLE || type == MDB_FLOAT || type == MDB_BYTE ||
               type == MDB_INT || type == MDB_LONGINT;
    }
    return false;
}

// Our value for a Jet value; an invalid optional when it does not fit.
std::optional<QVariant> convertValue(const Target& t, int tag, const QVariant& v) {
    if (tag == TagNull)
        return QVariant();
    switch (t.kind) {
    case Kind::Whole:
        if (tag == TagInt)
            return v;
        if (tag == TagReal) {
            const double d = v.toDouble();
            if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9007199254740992.0)
                return QVariant(qlonglong(d));
        }
        return std::nullopt;
    case Kind::Text:
        if (tag == TagText)
            return v;
        return std::nullopt;
    case Kind::Password: {
        if (tag != TagText)
            return std::nullopt;
        const QString plain = v.toString();
        if (plain.isEmpty() || isPasswordHash(plain))
            return v;
        return QVariant(HashOperatorPassword(plain));
    }
    case Kind::Date: {
        if (tag != TagReal)
            return std::nullopt;
        // Days since 1899-12-30; the fraction is the time of day, dropped. 100-01-01..9999-12-31.
        const double d = v.toDouble();
        if (!std::isfinite(d) || d < -657434.0 || d >= 2958466.0)
            return std::nullopt;
        const QDate date = QDate(1899, 12, 30).addDays(qint64(std::trunc(d)));
        if (!date.isValid())
            return std::nullopt;
        return QVariant(date.toString(QStringLiteral("yyyy-MM-dd")));
    }
    case Kind::Bool:
        if (tag == TagBool)
            return QVariant(qlonglong(v.toBool() ? 1 : 0));
        return std::nullopt;
    case Kind::Money: {
        constexpr qint64 kMaxUnits = std::numeric_limits<qint64>::max();
        if (tag == TagInt && t.sourceType == MDB_MONEY)
            return Money::fromUnits(v.toLongLong()).toVariant();
        if (tag == TagInt) {
            const qint64 yuan = v.toLongLong();
            if (yuan > kMaxUnits / Money::kScale || yuan < -(kMaxUnits / Money::kScale))
                return std::nullopt;
            return Money::fromYuan(yuan).toVariant();
        }
        if (tag == TagReal) {
            // The binary value rounded correctly to four decimals, then taken exactly.
            const double d = v.toDouble();
            if (!std::isfinite(d) || std::fabs(d) >= 922337203685477.0)
                return std::nullopt;
            char text[64];
            std::snprintf(text, sizeof text, "%.4f", d);
            std::optional<Money> m = Money::parseStored(QString::fromLatin1(text));
            if (!m)
                return std::nullopt;
            return m->toVariant();
        }
        return std::nullopt;
    }
    }
    return std::nullopt;
}

QList<Target> targetColumns(Database& db, const QString& table, QString* error) {
    QList<Target> targets;
    Statement st(db, QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    while (st.next()) {
        Target t;
        t.name = st.value(1).toString();
        const std::optional<schema::Kind> described = schema::columnKind(table, t.name);
        const bool integer =
            st.value(2).toString().compare(QStringLiteral("INTEGER"), Qt::CaseInsensitive) == 0;
        if (table == QStringLiteral("操作员") && t.name == QStringLiteral("密码"))
            t.kind = Kind::Password;
        else if (described == schema::Kind::Money)
            t.kind = Kind::Money;
        else if (described == schema::Kind::Bool)
            t.kind = Kind::Bool;
        else if (described == schema::Kind::Date)
            t.kind = Kind::Date;
        else
            t.kind = integer ? Kind::Whole : Kind::Text;
        targets << t;
    }
    if (st.hasError() || targets.isEmpty()) {
        *error = st.hasError() ? st.error() : QStringLiteral("no columns");
        return {};
    }
    return targets;
}

// Writes the reader's stream into the open database (inside the caller's transaction) as it
// arrives, so that only one record is ever held.
class StreamConverter {
public:
    explicit StreamConverter(Database& db) : m_db(db), m_tables(tableNames()) {}

    // False when the stream shows damage or a row cannot be written: the reader is stopped.
    bool feed(const char* data, qsizetype size) {
        m_buffer.append(data, size);
        qsizetype pos = 0;
        while (!m_failure && pos < m_buffer.size()) {
            StreamReader in(m_buffer, pos);
            takeRecord(in);
            if (in.incomplete())
                break;
            if (!m_failure && !in.ok())
                m_failure = brokenHere();
            pos = in.pos();
        }
        m_buffer.remove(0, pos);
        return !m_failure;
    }

    // The outcome, once the reader has ended as `reader` says.
    Failure finish(const ChildResult& reader) const {
        if (m_failure)
            return *m_failure;
        if (m_phase == Phase::Done && m_buffer.isEmpty() && reader.finished())
            return {};
        Failure broken = brokenHere();
        switch (reader.outcome) {
        case ChildOutcome::TimedOut:
        case ChildOutcome::Idle:
        case ChildOutcome::OutputLimit:
        case ChildOutcome::MemoryLimit:
            broken.message.chop(1);
            broken.message += QStringLiteral("（") + reader.cause() + QStringLiteral("）。");
            break;
        default:
            break;
        }
        return broken;
    }

private:
    enum class Phase { Opening, Catalog, Tables, Done };

    // Where the reader was when the stream broke off or went wrong: a stream that breaks off
    // inside a table, or before it, broke on that table.
    Failure brokenHere() const {
        if (m_phase == Phase::Catalog)
            return fail(LegacyFailure::Damaged, kCatalogDamaged);
        if (m_phase == Phase::Tables && m_table < m_tables.size())
            return fail(LegacyFailure::Damaged, damagedMessage(m_tables[m_table], QString()));
        return fail(LegacyFailure::Damaged, damagedMessage(QString(), QString()));
    }

    // Reads one record and acts on it only when it has arrived whole.
    void takeRecord(StreamReader& in) {
        const quint8 record = in.u8();
        if (!in.ok())
            return;
        const bool betweenTables = m_phase == Phase::Tables && !m_inTable;
        switch (record) {
        case RecOpened:
            if (m_phase == Phase::Opening)
                m_phase = Phase::Catalog;
            else
                m_failure = brokenHere();
            return;
        case RecCatalog:
            if (m_phase == Phase::Catalog)
                m_phase = Phase::Tables;
            else
                m_failure = brokenHere();
            return;
        case RecCatalogDamaged:
            m_failure = brokenHere();
            return;
        case RecDamaged: {
            const QString table = in.text();
            const QString column = in.text();
            const qint32 row = in.i32();
            if (in.ok())
                m_failure = fail(LegacyFailure::Damaged, damagedMessage(table, column, row));
            return;
        }
        case RecMissing: {
            const QString name = in.text();
            if (!in.ok())
                return;
            m_failure = betweenTables ? fail(LegacyFailure::MissingTable,
                                             QStringLiteral("旧数据库中找不到表“%1”。").arg(name))
                                      : brokenHere();
            return;
        }
        case RecTable:
            if (betweenTables && m_table < m_tables.size())
                startTable(in);
            else
                m_failure = brokenHere();
            return;
        case RecRow:
            if (m_inTable)
                writeRow(in);
            else
                m_failure = brokenHere();
            return;
        case RecEnd:
            if (!m_inTable) {
                m_failure = brokenHere();
                return;
            }
            m_inTable = false;
            m_insert.reset();
            ++m_table;
            return;
        case RecFinish:
            if (betweenTables && m_table == m_tables.size())
                m_phase = Phase::Done;
            else
                m_failure = brokenHere();
            return;
        default:
            m_failure = brokenHere();
            return;
        }
    }

    void startTable(StreamReader& in) {
        const QString& table = m_tables[m_table];
        const QString name = in.text();
        const qint32 count = in.i32();
        if (!in.ok())
            return;
        if (name != table || count <= 0 || count > MDB_MAX_COLS) {
            m_failure = brokenHere();
            return;
        }
        QStringList sourceNames;
        QList<int> sourceTypes;
        for (qint32 i = 0; i < count; ++i) {
            sourceNames << in.text();
            sourceTypes << in.i32();
        }
        if (!in.ok())
            return;

        QString error;
        QList<Target> targets = targetColumns(m_db, table, &error);
        if (targets.isEmpty()) {
            m_failure = fail(LegacyFailure::WriteFailed, QStringLiteral("无法写入转换后的数据库：") + error);
            return;
        }
        QStringList columns, marks;
        for (Target& t : targets) {
            for (int i = 0; i < sourceNames.size(); ++i) {
                if (sourceNames[i].compare(t.name, Qt::CaseInsensitive) == 0) {
                    t.source = i;
                    t.sourceType = sourceTypes[i];
                    break;
                }
            }
            if (t.source < 0) {
                m_failure = fail(LegacyFailure::MissingColumn,
                                 QStringLiteral("旧数据库的表“%1”中找不到列“%2”。").arg(table, t.name));
                return;
            }
            if (!acceptsType(t.kind, t.sourceType)) {
                m_failure =
                    fail(LegacyFailure::BadValue,
                         QStringLiteral("旧数据库的表“%1”中列“%2”的类型无法转换。").arg(table, t.name));
                return;
            }
            columns << QLatin1Char('"') + t.name + QLatin1Char('"');
            marks << QStringLiteral("?");
        }
        m_insert = std::make_unique<Statement>(
            m_db, QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                      .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        if (!m_insert->isValid()) {
            m_failure = fail(LegacyFailure::WriteFailed,
                             QStringLiteral("无法写入转换后的数据库：") + m_insert->error());
            return;
        }
        m_targets = targets;
        m_totals.assign(size_t(targets.size()), MoneyColumnTotals{});
        m_count = count;
        m_values = QVariantList(count);
        m_tags = QList<int>(count);
        m_rowNumber = 0;
        m_inTable = true;
    }

    void writeRow(StreamReader& in) {
        for (qint32 i = 0; i < m_count; ++i)
            m_values[i] = in.value(&m_tags[i]);
        if (!in.ok())
            return;
        ++m_rowNumber;
        const QString& table = m_tables[m_table];
        m_insert->reset();
        for (int c = 0; c < m_targets.size(); ++c) {
            const Target& t = m_targets[c];
            std::optional<QVariant> v = convertValue(t, m_tags[t.source], m_values[t.source]);
            if (!v) {
                m_failure =
                    fail(LegacyFailure::BadValue, QStringLiteral("旧数据库的表“%1”第%2行列“%3”的值无法转换。")
                                                      .arg(table)
                                                      .arg(m_rowNumber)
                                                      .arg(t.name));
                return;
            }
            if (t.kind == Kind::Money && !v->isNull() && !m_totals[size_t(c)].add(v->toLongLong())) {
                m_failure =
                    fail(LegacyFailure::BadValue,
                         QStringLiteral("旧数据库的表“%1”第%2行列“%3”的金额超出本系统能够计算的范围。")
                             .arg(table)
                             .arg(m_rowNumber)
                             .arg(t.name));
                return;
            }
            m_insert->bind(c + 1, *v);
        }
        if (!m_insert->exec())
            m_failure = fail(LegacyFailure::WriteFailed,
                             QStringLiteral("无法写入转换后的数据库：") + m_insert->error());
    }

    Database& m_db;
    const QStringList m_tables; // in the order the reader gives them
    QByteArray m_buffer;
    Phase m_phase = Phase::Opening;
    qsizetype m_table = 0;
    bool m_inTable = false;
    QList<Target> m_targets;
    std::vector<MoneyColumnTotals> m_totals; // one for each target
    std::unique_ptr<Statement> m_insert;
    qint32 m_count = 0;
    QVariantList m_values;
    QList<int> m_tags;
    int m_rowNumber = 0;
    std::optional<Failure> m_failure;
};

// Runs the reader in a child process and writes its rows into `db` as they come.
Failure readInto(Database& db, const QString& jetPath, qint64 size) {
    registerReader();
    StreamConverter converter(db);
    const ChildResult reader = runChildJob(
        kJetReaderJob, QStringList{jetPath} + tableNames(),
        [&converter](const char* data, qsizetype n) { return converter.feed(data, n); }, readerLimits(size));
    return converter.finish(reader);
}

void removeDatabaseFiles(const QString& path) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

// Checks and reads the Jet file, then writes a complete, closed SQLCipher file under a fresh
// name beside `target`; that name comes back in `written`.
Failure convertToNewFile(const QString& jetPath, const QString& target, const QString& password,
                         QString* written) {
    QFile jet(jetPath);
    if (!jet.open(QIODevice::ReadOnly))
        return fail(LegacyFailure::Damaged,
                    QStringLiteral("无法打开旧数据库文件：") + failureCause(jet.errorString()));
    const QByteArray header = jet.read(kPageSize);
    const qint64 size = jet.size();
    jet.close();
    if (!looksLikeJet4(header))
        return fail(LegacyFailure::NotJet4,
                    QStringLiteral("所选文件不是 Access 2000（Jet 4.0）格式的数据库。"));
    if (header.size() < kHeaderMaskStart + kHeaderMaskLength)
        return fail(LegacyFailure::Damaged, damagedMessage(QString(), QString()));
    if (!jet4PasswordMatches(header, password))
        return fail(LegacyFailure::WrongPassword,
                    QStringLiteral("旧数据库的密码与本系统设置的数据库密码不符。"));
    // Pages are whole: a cut-off file is damaged before libmdb sees it.
    if (size < 3 * kPageSize || size % kPageSize != 0)
        return fail(LegacyFailure::Damaged, damagedMessage(QString(), QString()));

    QString path;
    {
        // Only the name is reserved. QTemporaryFile keeps its handle after close() until it is
        // destroyed, and Windows neither removes nor replaces a file that is open.
        QTemporaryFile reserve(QFileInfo(target).absoluteFilePath() + QStringLiteral(".XXXXXX.new"));
        reserve.setAutoRemove(false);
        if (!reserve.open())
            return fail(LegacyFailure::WriteFailed,
                        QStringLiteral("无法写入转换后的数据库：") + failureCause(reserve.errorString()));
        path = reserve.fileName();
    }

    Failure result;
    {
        Database db;
        QString error;
        if (!db.open(path, password, &error, true)) {
            result = fail(LegacyFailure::WriteFailed, QStringLiteral("无法写入转换后的数据库：") + error);
        } else {
            Transaction tx(db);
            if (!tx.isActive() || !createSchema(db, &error) ||
                !setDatabaseIdentity(db, newDatabaseIdentity(), &error)) {
                result = fail(LegacyFailure::WriteFailed, QStringLiteral("无法写入转换后的数据库：") + error);
            } else {
                result = readInto(db, jetPath, size);
                if (result.kind == LegacyFailure::None && !tx.commit(&error))
                    result =
                        fail(LegacyFailure::WriteFailed, QStringLiteral("无法写入转换后的数据库：") + error);
            }
        }
    }
    QString checkError;
    if (result.kind == LegacyFailure::None && !checkShopDatabaseFile(path, password, &checkError))
        result = fail(LegacyFailure::WriteFailed, QStringLiteral("转换后的数据库未通过检查：") + checkError);
    if (result.kind != LegacyFailure::None) {
        removeDatabaseFiles(path);
        return result;
    }
    // The owner's alone, whatever the Jet file's were: writable also when converted from a
    // read-only copy of a disc.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    *written = path;
    return {};
}

LegacyConversionNotice& notice() {
    static LegacyConversionNotice last;
    return last;
}

// setInPlaceRenameFailuresForTesting
int firstFailingRename = 0;
int lastFailingRename = 0;
int inPlaceRenames = 0;

// The in-place conversion's renames, with its fault injection.
bool renameForConversion(const QString& from, const QString& to) {
    if (firstFailingRename > 0) {
        ++inPlaceRenames;
        if (inPlaceRenames >= firstFailingRename && inPlaceRenames <= lastFailingRename) {
            errno = EACCES;
            return false;
        }
    }
    return platform::replaceFile(from, to);
}

} // namespace

bool isJet4File(const QString& path) {
    // Non-blocking and regular files only: a FIFO under the name must not hang the program.
    const int fd = platform::openFile(path, platform::OpenRead | platform::OpenNonBlocking);
    if (fd < 0)
        return false;
    platform::FileStatus st;
    QByteArray header(0x15, '\0');
    const bool read = platform::fileStatus(fd, &st) && st.regular &&
                      platform::readFile(fd, header.data(), header.size()) == header.size();
    platform::closeFile(fd);
    return read && looksLikeJet4(header);
}

bool jet4PasswordMatches(const QByteArray& header, const QString& password) {
    if (!looksLikeJet4(header) || header.size() < kHeaderMaskStart + kHeaderMaskLength)
        return false;
    if (password.size() > kPasswordLength / 2)
        return false;
    const QByteArray h = unmaskedHeader(header);
    const auto* p = reinterpret_cast<const unsigned char*>(h.constData());
    // The stored units are mixed with the whole day of the creation date.
    const double created = leDouble(p + kCreationDateOffset);
    quint32 day = 0;
    if (std::isfinite(created) && created > -2147483648.0 && created < 2147483648.0)
        day = quint32(qint32(std::floor(created)));
    unsigned char expected[kPasswordLength] = {};
    for (int i = 0; i < password.size(); ++i) {
        expected[2 * i] = quint8(password[i].unicode() & 0xFF);
        expected[2 * i + 1] = quint8(password[i].unicode() >> 8);
    }
    unsigned char differ = 0;
    for (int i = 0; i < kPasswordLength; ++i) {
        const unsigned char stored = p[kPasswordOffset + i] ^ quint8(day >> (8 * (i % 4)));
        differ |= stored ^ expected[i];
    }
    return differ == 0;
}

bool convertLegacyDatabase(const QString& jetPath, const QString& newPath, const QString& password,
                           QString* error, LegacyFailure* failure) {
    QString written;
    Failure result;
    if (QFileInfo(jetPath).absoluteFilePath() == QFileInfo(newPath).absoluteFilePath())
        result = fail(LegacyFailure::WriteFailed, QStringLiteral("转换后的数据库不能覆盖原数据库文件。"));
    else
        result = convertToNewFile(jetPath, newPath, password, &written);
    if (result.kind == LegacyFailure::None && !platform::replaceFile(written, newPath)) {
        result = fail(LegacyFailure::WriteFailed,
                      QStringLiteral("无法写入转换后的数据库：") + failureCause(platform::errorText(errno)));
        removeDatabaseFiles(written);
    }
    if (result.kind == LegacyFailure::None)
        syncFolder(QFileInfo(newPath).absolutePath());
    if (error)
        *error = result.message;
    if (failure)
        *failure = result.kind;
    return result.kind == LegacyFailure::None;
}

LegacyConversion convertLegacyDatabaseInPlace(const QString& path, const QString& password, QString* keptAs,
                                              QString* error) {
    if (!isJet4File(path))
        return LegacyConversion::NotLegacy;
    LegacyConversionNotice& last = notice();
    last = LegacyConversionNotice{};
    // `originalAt`: where the original lies when it could not be put back under its name.
    auto failed = [&](const Failure& f, const QString& originalAt = QString()) {
        last.failed = true;
        if (f.kind != LegacyFailure::WrongPassword)
            last.message = QStringLiteral("原有的旧版数据库（Access 2000 格式）无法转换为本系统的数据库，") +
                           (originalAt.isEmpty() ? QStringLiteral("原数据库文件未作任何改动。\n")
                                                 : QStringLiteral("原数据库文件未能改回原名，现保留为：%1\n")
                                                       .arg(QDir::toNativeSeparators(originalAt))) +
                           f.message;
        if (error)
            *error = f.message;
        return LegacyConversion::Failed;
    };

    QString written;
    Failure result = convertToNewFile(path, path, password, &written);
    if (result.kind != LegacyFailure::None)
        return failed(result);

    // The original goes aside under the first free name, never over an existing file. A hard
    // link keeps database.mdb in place until the converted file replaces it in one step; where
    // the file system has no links, the original is renamed first.
    QString aside;
    bool linked = false;
    for (int n = 0;; ++n) {
        aside = path + (n == 0 ? QStringLiteral(".jet") : QStringLiteral(".jet%1").arg(n));
        if (QFileInfo::exists(aside))
            continue;
        if (firstFailingRename == 0 && platform::linkFile(path, aside)) {
            linked = true;
            break;
        }
        if (firstFailingRename == 0 && errno == EEXIST)
            continue;
        if (renameForConversion(path, aside))
            break;
        const QString reason = failureCause(platform::errorText(errno));
        removeDatabaseFiles(written);
        return failed(
            fail(LegacyFailure::WriteFailed, QStringLiteral("无法将原数据库文件改名保留：") + reason));
    }
    if (!renameForConversion(written, path)) {
        const QString reason = failureCause(platform::errorText(errno));
        // Linked, the original never left its name; renamed, it must be put back.
        bool putBack = true;
        if (linked)
            platform::removeFile(aside);
        else
            putBack = renameForConversion(aside, path);
        removeDatabaseFiles(written);
        const Failure f =
            fail(LegacyFailure::WriteFailed, QStringLiteral("无法启用转换后的数据库：") + reason);
        if (putBack)
            return failed(f);
        last.keptAs = aside;
        if (keptAs)
            *keptAs = aside;
        return failed(f, aside);
    }
    syncFolder(QFileInfo(path).absolutePath());
    last.converted = true;
    last.keptAs = aside;
    last.message =
        QStringLiteral("原有的旧版数据库（Access 2000 格式）已转换为本系统的数据库，全部数据均已转入。\n"
                       "原数据库文件已改名保留为：%1")
            .arg(QDir::toNativeSeparators(aside));
    if (keptAs)
        *keptAs = aside;
    return LegacyConversion::Converted;
}

void setInPlaceRenameFailuresForTesting(int first, int last) {
    firstFailingRename = first;
    lastFailingRename = last;
    inPlaceRenames = 0;
}

LegacyConversionNotice takeLegacyConversionNotice() {
    LegacyConversionNotice taken = notice();
    notice() = LegacyConversionNotice{};
    return taken;
}

} // namespace sd
