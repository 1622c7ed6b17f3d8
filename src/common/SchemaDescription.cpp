/*
 * Holds the tables and indexes of the database as data and turns each description into a CREATE
 * statement for either engine, the database file or the server. The shop's own tables are created
 * plainly; those marked `beside` get IF NOT EXISTS, so their statements can be run again on a
 * database that has them. The lists and single tables live in function-local statics, built at the
 * first call and kept until exit, which is what lets findTable() hand out plain pointers. Names
 * are stored unquoted and are quoted only when SQL is built.
 */
#include "common/SchemaDescription.h"

namespace sd::schema {

namespace {

// Doubles each quote inside the name, so a"b becomes "a""b". Quoting is needed even for plain
// names: the operator columns are called 1 to 17, and a bare 1 in SQL is a number, not a column.
// The inner QString(name) is a copy because replace() changes the string in place.
QString quoted(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// Sets name and kind only; a column that needs `flag` is built by hand, as in makeShopTables().
QList<Column> columns(std::initializer_list<std::pair<const char*, Kind>> list) {
    QList<Column> out;
    for (const auto& [name, kind] : list)
        out << Column{QString::fromUtf8(name), kind};
    return out;
}

using K = Kind;

QList<Table> makeShopTables() {
    QList<Column> operators = columns({{"操作员", K::Text}, {"姓名", K::Text}, {"密码", K::Text}});
    // Seventeen yes/no columns named "1" to "17". Their `flag` makes columnType() add NOT NULL
    // DEFAULT 0, so a row inserted without them reads as 0 rather than null; 发票 in the tables
    // below is Bool without that flag.
    for (int i = 1; i <= 17; ++i)
        operators << Column{QString::number(i), K::Bool, true};
    // Shared by 客户信息, dinggou and 维修记录, so a change here changes all three. 帐款明细 and 收款记录 spell
    // out their own shorter set, without 身份证号 and 出生年.
    const QList<Column> customer = columns({{"客户名称", K::Text},
                                            {"身份证号", K::Text},
                                            {"电话", K::Text},
                                            {"手机", K::Text},
                                            {"地址", K::Text},
                                            {"出生年", K::Text}});
    // The order here is the column order of the created table: dinggou has 3 leading columns, the
    // 6 customer columns and 9 of its own, 18 in all. The same name may differ in kind between
    // tables: id is Whole in dinggou and 维修记录 but Text in 帐款明细, which is why columnKind() asks for
    // the table.
    return {
        {QStringLiteral("操作员"), operators},
        {QStringLiteral("客户信息"),
         columns({{"客户编号", K::Whole}}) + customer + columns({{"备注", K::Text}, {"起用日期", K::Date}})},
        {QStringLiteral("维修项目"), columns({{"维修项目", K::Text}})},
        {QStringLiteral("乡镇"), columns({{"乡镇", K::Text}, {"村庄", K::Text}})},
        {QStringLiteral("dinggou"), columns({{"id", K::Whole}, {"日期", K::Date}, {"客户编号", K::Whole}}) +
                                        customer +
                                        columns({{"订购型号", K::Text},
                                                 {"主机序列号", K::Text},
                                                 {"价格", K::Money},
                                                 {"利润", K::Money},
                                                 {"发票", K::Bool},
                                                 {"发票号码", K::Text},
                                                 {"客服人员", K::Text},
                                                 {"经手人", K::Text},
                                                 {"备注", K::Text}})},
        {QStringLiteral("维修记录"), columns({{"id", K::Whole}, {"日期", K::Date}, {"客户编号", K::Whole}}) +
                                         customer +
                                         columns({{"维修项目", K::Text},
                                                  {"主机序列号", K::Text},
                                                  {"维修费", K::Money},
                                                  {"利润", K::Money},
                                                  {"发票", K::Bool},
                                                  {"发票号码", K::Text},
                                                  {"经手人", K::Text},
                                                  {"备注", K::Text}})},
        {QStringLiteral("帐款明细"), columns({{"id", K::Text},
                                              {"日期", K::Date},
                                              {"客户编号", K::Whole},
                                              {"客户名称", K::Text},
                                              {"电话", K::Text},
                                              {"手机", K::Text},
                                              {"地址", K::Text},
                                              {"主机序列号", K::Text},
                                              {"应付金额", K::Money},
                                              {"付款情况", K::Text},
                                              {"发票", K::Bool},
                                              {"发票号码", K::Text},
                                              {"经手人", K::Text},
                                              {"备注", K::Text}})},
        {QStringLiteral("收款记录"), columns({{"日期", K::Date},
                                              {"客户编号", K::Whole},
                                              {"客户名称", K::Text},
                                              {"电话", K::Text},
                                              {"手机", K::Text},
                                              {"地址", K::Text},
                                              {"主机序列号", K::Text},
                                              {"金额", K::Money},
                                              {"经手人", K::Text}})},
    };
}

// One index per entry: the table, then its columns; named ix_<table>_<first column> unless a name is
// given.
QList<Index> makeShopIndexes() {
    // A short form of Index that keeps the list below readable; the loop after it fills in the
    // full name.
    struct Listed {
        const char* table;
        const char* name; // after "ix_<table>_"; empty: the first column
        // Must not be empty: first() is called on it when `name` is empty.
        QStringList columns;
        // A condition in finished SQL, its column names already quoted, since createIndexSql()
        // copies it as it stands.
        const char* where = "";
        bool holdsRowid = false;
    };
    const auto s = [](const char* text) { return QString::fromUtf8(text); };
    // Two entries of one table with the same first column need an explicit name, or both would get
    // the same one: 收款记录 has an index on 日期 and another named 日期_金额. The longer entries also carry
    // the columns a query reads, such as amounts, so that it can be answered without visiting the
    // table. 欠款 indexes only rows whose 付款情况 is 未付款; the planner can use it only for queries that
    // include that condition.
    const QList<Listed> listed = {
        {"操作员", "", {s("操作员")}},
        {"客户信息", "", {s("客户编号")}, "", true},
        {"客户信息", "", {s("客户名称")}, "", true},
        {"客户信息", "", {s("电话")}},
        {"客户信息", "", {s("手机")}},
        {"客户信息", "", {s("地址")}},
        {"乡镇", "", {s("乡镇")}},
        {"dinggou", "", {s("id")}},
        {"dinggou", "", {s("日期")}},
        {"dinggou", "", {s("客户编号")}},
        {"dinggou", "", {s("客户名称")}, "", true},
        {"dinggou", "", {s("电话")}},
        {"dinggou", "", {s("手机")}},
        {"dinggou", "", {s("地址")}},
        {"dinggou", "金额", {s("价格"), s("利润")}, "", true},
        {"dinggou", "", {s("主机序列号")}},
        {"dinggou", "日期_地址", {s("日期"), s("地址"), s("发票"), s("价格"), s("利润")}, "", true},
        {"维修记录", "", {s("id")}},
        {"维修记录", "", {s("日期")}},
        {"维修记录", "", {s("客户编号")}},
        {"维修记录", "", {s("客户名称")}, "", true},
        {"维修记录", "", {s("电话")}},
        {"维修记录", "", {s("手机")}},
        {"维修记录", "", {s("地址")}},
        {"维修记录", "金额", {s("维修费"), s("利润")}, "", true},
        {"维修记录", "", {s("主机序列号")}},
        {"维修记录", "日期_地址", {s("日期"), s("地址"), s("发票"), s("维修费"), s("利润")}, "", true},
        {"帐款明细", "", {s("id")}},
        {"帐款明细", "", {s("日期")}},
        {"帐款明细", "", {s("客户编号")}},
        {"帐款明细", "", {s("客户名称")}, "", true},
        {"帐款明细", "", {s("电话")}},
        {"帐款明细", "", {s("手机")}},
        {"帐款明细", "", {s("地址")}},
        {"帐款明细", "", {s("主机序列号")}},
        {"帐款明细", "付款情况", {s("付款情况"), s("日期"), s("应付金额")}, "", true},
        {"帐款明细",
         "付款情况_日期_地址",
         {s("付款情况"), s("日期"), s("地址"), s("发票"), s("应付金额")},
         "",
         true},
        {"帐款明细",
         "欠款",
         {s("客户名称"), s("id"), s("客户编号"), s("地址"), s("电话"), s("手机"), s("主机序列号"),
          s("应付金额"), s("日期"), s("备注"), s("经手人"), s("付款情况")},
         "\"付款情况\"='未付款'",
         true},
        {"收款记录", "", {s("日期")}},
        // Every payment in date order with its footer sum, from the index alone.
        {"收款记录", "日期_金额", {s("日期"), s("金额")}, "", true},
        {"收款记录", "", {s("客户编号")}},
        {"收款记录", "", {s("客户名称")}, "", true},
        {"收款记录", "", {s("电话")}},
        {"收款记录", "", {s("手机")}},
        {"收款记录", "", {s("地址")}},
    };
    QList<Index> out;
    for (const Listed& entry : listed) {
        const QString table = s(entry.table);
        // Tests the first character, so "" means no name was given. For dinggou, "" with column id
        // gives ix_dinggou_id, while "金额" gives ix_dinggou_金额 although its first column is 价格.
        const QString suffix = *entry.name ? s(entry.name) : entry.columns.first();
        out << Index{QStringLiteral("ix_") + table + QLatin1Char('_') + suffix,
                     table,
                     entry.columns,
                     s(entry.where),
                     false,
                     entry.holdsRowid};
    }
    return out;
}

// Dates are stored as text, so they sort and compare as text. Every other kind, Money included, is
// a whole number, so sums are exact. On the server, COLLATE "C" compares text by bytes, as SQLite
// does by default; with a language's collation the two engines could sort the same rows
// differently.
QString columnType(const Column& column, Engine engine) {
    const bool text = column.kind == Kind::Text || column.kind == Kind::Date;
    QString type = engine == Engine::File
                       ? (text ? QStringLiteral("TEXT") : QStringLiteral("INTEGER"))
                       : (text ? QStringLiteral("TEXT COLLATE \"C\"") : QStringLiteral("BIGINT"));
    if (column.flag)
        type += QStringLiteral(" NOT NULL DEFAULT 0");
    return type;
}

} // namespace

// In declared order and unquoted; they need quoting before they go into SQL.
QStringList Table::columnNames() const {
    QStringList names;
    for (const Column& c : columns)
        names << c.name;
    return names;
}

const QList<Table>& shopTables() {
    static const QList<Table> tables = makeShopTables();
    return tables;
}

// The closing `true` marks the table as `beside`. 时间 is Text here, not Date, so columnKind()
// reports it as Text.
const Table& auditLogTable() {
    static const Table table{QStringLiteral("操作日志"),
                             columns({{"时间", K::Text},
                                      {"操作员", K::Text},
                                      {"操作", K::Text},
                                      {"表名", K::Text},
                                      {"编号", K::Text},
                                      {"原值", K::Text},
                                      {"新值", K::Text}}),
                             true};
    return table;
}

const Table& identityTable() {
    static const Table table{QStringLiteral("数据库标识"), columns({{"标识", K::Text}}), true};
    return table;
}

// Like versionTable(), found by findTable() but not part of allTables(); code that creates the
// tables from that list has to create these two itself.
const Table& generationTable() {
    static const Table table{QStringLiteral("数据代数"), columns({{"代数", K::Whole}}), true};
    return table;
}

const Table& versionTable() {
    static const Table table{QStringLiteral("数据结构版本"), columns({{"版本", K::Whole}}), true};
    return table;
}

// The tables refer to each other by value alone, through 单号 and 维修记录号: createTableSql() writes no
// foreign keys, so the database does not stop a row from naming a number that does not exist.
const QList<Table>& counterTables() {
    static const QList<Table> tables = {
        {QStringLiteral("接修单"),
         columns({{"单号", K::Whole},
                  {"日期", K::Date},
                  {"客户编号", K::Whole},
                  {"客户名称", K::Text},
                  {"电话", K::Text},
                  {"地址", K::Text},
                  {"机器型号", K::Text},
                  {"主机序列号", K::Text},
                  {"故障", K::Text},
                  {"随机附件", K::Text},
                  {"约定取机日期", K::Date},
                  {"预计费用", K::Money},
                  {"状态", K::Text},
                  {"维修记录号", K::Whole},
                  {"经手人", K::Text},
                  {"备注", K::Text},
                  {"维修人员", K::Text}}),
         true},
        {QStringLiteral("接修单状态记录"),
         columns({{"单号", K::Whole},
                  {"时间", K::Text},
                  {"操作员", K::Text},
                  {"原状态", K::Text},
                  {"新状态", K::Text},
                  {"维修人员", K::Text}}),
         true},
        {QStringLiteral("机器更换记录"),
         columns({{"维修记录号", K::Whole}, {"原序列号", K::Text}, {"新序列号", K::Text}}), true},
    };
    return tables;
}

const QList<Index>& counterIndexes() {
    // The lambda runs once, when the static is first initialised. Each pair becomes a
    // single-column index such as ix_接修单_单号, marked `beside` like its table.
    static const QList<Index> indexes = [] {
        const std::pair<const char*, const char*> listed[] = {
            {"接修单", "单号"},           {"接修单", "状态"},
            {"接修单", "客户编号"},       {"接修单", "主机序列号"},
            {"接修单状态记录", "单号"},   {"机器更换记录", "原序列号"},
            {"机器更换记录", "新序列号"}, {"机器更换记录", "维修记录号"},
        };
        QList<Index> out;
        for (const auto& [table, column] : listed) {
            const QString t = QString::fromUtf8(table);
            const QString c = QString::fromUtf8(column);
            out << Index{QStringLiteral("ix_") + t + QLatin1Char('_') + c, t, {c}, QString(), true};
        }
        return out;
    }();
    return indexes;
}

// Returns a new list at each call, 8 shop tables, 2 single ones and 3 counter tables. A pointer
// into it dies with the list; use findTable() for one that lasts.
QList<Table> allTables() {
    return shopTables() + QList<Table>{auditLogTable(), identityTable()} + counterTables();
}

const QList<Index>& shopIndexes() {
    static const QList<Index> indexes = makeShopIndexes();
    return indexes;
}

// The name is written out but follows the same pattern, ix_<table>_<first column>.
const QList<Index>& auditLogIndexes() {
    static const QList<Index> indexes = {{QStringLiteral("ix_操作日志_时间"),
                                          auditLogTable().name,
                                          {QStringLiteral("时间")},
                                          QString(),
                                          true}};
    return indexes;
}

// Searches the static lists one by one rather than allTables(), whose temporary list would leave
// the returned pointer dangling. The name must match exactly, case included; null means no such
// table.
const Table* findTable(const QString& name) {
    for (const Table& t : shopTables()) {
        if (t.name == name)
            return &t;
    }
    if (name == auditLogTable().name)
        return &auditLogTable();
    if (name == identityTable().name)
        return &identityTable();
    if (name == versionTable().name)
        return &versionTable();
    if (name == generationTable().name)
        return &generationTable();
    for (const Table& t : counterTables()) {
        if (t.name == name)
            return &t;
    }
    return nullptr;
}

// An unknown table and an unknown column both give nullopt. Only the column ignores case:
// ("dinggou", "ID") gives Whole, while ("DINGGOU", "id") gives nullopt.
std::optional<Kind> columnKind(const QString& table, const QString& column) {
    const Table* t = findTable(table);
    if (!t)
        return std::nullopt;
    for (const Column& c : t->columns) {
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return c.kind;
    }
    return std::nullopt;
}

// True as soon as one table has the column with that kind, so a name can match two kinds: id is
// both Whole and Text. It goes through allTables(), so 版本 and 代数 are not found.
bool anyColumnIs(const QString& column, Kind kind) {
    for (const Table& t : allTables()) {
        for (const Column& c : t.columns) {
            if (c.kind == kind && c.name.compare(column, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

// Gives one statement without a closing semicolon. For identityTable() in a file it is CREATE
// TABLE IF NOT EXISTS "数据库标识" with the single column "标识" TEXT; a shop table lacks IF NOT EXISTS,
// so creating it twice is an error.
QString createTableSql(const Table& table, Engine engine) {
    QStringList lines;
    // SQLite gives each of these tables a rowid by itself; the server has none, so the column is
    // declared there. With GENERATED ALWAYS a plain INSERT cannot supply its own rowid.
    if (engine == Engine::Server)
        lines << QStringLiteral("rowid BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY");
    for (const Column& c : table.columns)
        lines << quoted(c.name) + QLatin1Char(' ') + columnType(c, engine);
    return QStringLiteral("CREATE TABLE ") + (table.beside ? QStringLiteral("IF NOT EXISTS ") : QString()) +
           quoted(table.name) + QStringLiteral(" (\n  ") + lines.join(QStringLiteral(",\n  ")) +
           QStringLiteral("\n)");
}

QString createIndexSql(const Index& index, Engine engine) {
    QStringList names;
    for (const QString& c : index.columns)
        names << quoted(c);
    // The order of the clauses is fixed by the grammar: columns, then INCLUDE, then WHERE. SQLite
    // stores the rowid in every index of such a table, so only the server has to be told to
    // include it for a query that also reads rowid to stay within the index. The index on 客户编号 of
    // 客户信息 thus ends in ("客户编号") for a file and in ("客户编号") INCLUDE (rowid) on the server.
    return QStringLiteral("CREATE INDEX ") + (index.beside ? QStringLiteral("IF NOT EXISTS ") : QString()) +
           quoted(index.name) + QStringLiteral(" ON ") + quoted(index.table) + QStringLiteral(" (") +
           names.join(QStringLiteral(", ")) + QLatin1Char(')') +
           (engine == Engine::Server && index.holdsRowid ? QStringLiteral(" INCLUDE (rowid)") : QString()) +
           (index.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + index.where);
}

} // namespace sd::schema
