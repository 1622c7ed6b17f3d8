/*
 * Makes the invented shops the benchmarks work on and keeps them as files in a data folder.
 * ensureShop takes the cached file if it exists, else upgrades a copy of a shop made for another
 * schema, else generates one. Both ways build a ".part" file that gets its final name last, so a
 * half-made shop is not found by a later run. Generator fills the tables in a fixed order, because
 * its steps read what earlier steps left in its members or in the database. They share one random
 * stream: an added or removed draw changes the rows after it.
 */
#include "ShopGenerator.h"

#include "core/data/AuditLog.h"
#include "core/data/Money.h"
#include "core/data/Schema.h"
#include "core/data/SchemaVersion.h"
#include "db/Database.h"
#include "db/SqliteBackend.h"

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace sd::bench {

namespace {

// Raise when the generated contents change, so cached files are made again.
constexpr int kGeneratorVersion = 2; // 2: the counter's tickets

// splitmix64: small, fast and the same on every platform (the standard distributions are not).
class Random {
public:
    // The seed is the entire state, so equal seeds give equal sequences.
    explicit Random(quint64 seed) : m_state(seed) {}
    quint64 next() {
        quint64 z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // For n of 1 or less the answer is 0 and nothing is drawn, so the stream does not advance.
    int below(int n) { return n <= 1 ? 0 : static_cast<int>(next() % static_cast<quint64>(n)); }
    // Both ends are included: between(8, 20) can give 8 as well as 20.
    int between(int low, int high) { return low + below(high - low + 1); }
    // percent(0) is never true and percent(100) is true each time; either way one number is drawn.
    bool percent(int p) { return below(100) < p; }
    // Low indices more often: common surnames, busy product lines.
    int skewed(int n) { return std::min(below(n), below(n)); }
    template <class T, size_t N> const T& pick(const T (&items)[N]) {
        return items[below(static_cast<int>(N))];
    }

private:
    quint64 m_state;
};

// A value that depends on the seed, the kind and the number alone, without touching the shared
// stream. It can be computed again anywhere with the same result, which serialOf relies on. Each
// use needs a kind of its own: 1 for tax numbers, 2 and 3 for invoices of sales and repairs, 10
// and 11 for serials, 20 and 21 for their refill.
quint64 mixed(quint64 seed, quint64 kind, quint64 n) {
    Random r(seed ^ (kind << 56) ^ (n * 0x2545f4914f6cdd1dULL));
    return r.next();
}

// Sorted by intent of use: skewed() prefers the front, so moving an entry changes how often it
// appears. townships() draws from the first 40 alone.
const char* const kSurnames[] = {
    "王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴", "徐", "孙", "胡", "朱", "高", "林", "何",
    "郭", "马", "罗", "梁", "宋", "郑", "谢", "韩", "唐", "冯", "于", "董", "萧", "程", "曹", "袁", "邓",
    "许", "傅", "沈", "曾", "彭", "吕", "苏", "卢", "蒋", "蔡", "贾", "丁", "魏", "薛", "叶", "阎", "余",
    "潘", "杜", "戴", "夏", "钟", "汪", "田", "任", "姜", "范", "方", "石", "姚", "谭", "廖", "邹", "熊",
    "金", "陆", "郝", "孔", "白", "崔", "康", "毛", "邱", "秦", "江", "史", "顾", "侯", "邵", "孟", "龙",
    "万", "段", "雷", "钱", "汤", "尹", "黎", "易", "常", "武", "乔", "贺", "赖", "龚", "文"};

const char* const kGivenChars[] = {
    "伟", "芳", "娜", "秀", "英", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "娟", "涛",
    "明", "超", "兰", "霞", "平", "刚", "桂", "建", "国", "华", "红", "文", "辉", "鹏", "飞", "玉", "梅",
    "林", "波", "斌", "宇", "浩", "凯", "亮", "俊", "峰", "鑫", "龙", "海", "春", "秋", "云", "志", "新",
    "永", "庆", "福", "德", "成", "金", "山", "东", "晓", "丹", "颖", "婷", "雪", "琳", "佳", "欣", "宏",
    "振", "卫", "忠", "学", "利", "民", "荣", "生", "光", "长", "保", "全", "喜", "贵", "宝", "道"};

const char* const kTownships[] = {"城关镇", "石桥镇", "柳河乡", "清水镇", "大王庄乡", "高庙乡",
                                  "白沙镇", "黄集乡", "龙泉镇", "新店镇", "马营乡",   "孙楼乡",
                                  "杏花镇", "双河镇", "南湖乡", "北坡乡", "东岗镇",   "西湖乡"};
const char* const kVillagePrefixes[] = {"东", "西", "南", "北", "前", "后", "大", "小", "新", "老"};
const char* const kVillageSuffixes[] = {"庄", "楼", "营", "寨", "集", "屯",
                                        "湾", "店", "岗", "洼", "庙", "桥"};

const char* const kInstitutions[] = {"中心小学", "初级中学", "卫生院", "信用社", "派出所",
                                     "农机站",   "供销社",   "兽医站", "邮政所", "粮管所"};
const char* const kTradeNames[] = {"鑫源", "宏达", "盛世", "永兴", "恒通", "金桥", "华宇", "顺发",
                                   "兴旺", "百川", "天成", "瑞丰", "德润", "康泰", "福满", "嘉禾"};
const char* const kTrades[] = {"商贸", "建材", "电子", "农资", "印刷", "家电", "汽修", "物流"};
const char* const kCompanyForms[] = {"有限公司", "经营部", "商行"};

const char* const kCustomerRemarks[] = {"老客户",   "学校机房",     "单位采购",
                                        "需开发票", "电话常打不通", "送货需提前联系"};
const char* const kMobilePrefixes[] = {"130", "131", "132", "133", "135", "136", "137", "138", "139",
                                       "150", "151", "152", "158", "159", "186", "187", "188", "189"};

// Invented product lines with the price range of each, in whole yuan.
struct ProductLine {
    // Goes into the model text in front of the letter and the number, separated by a space.
    const char* name;
    const char* letter;
    int lowest;
    int highest;
};
const ProductLine kProducts[] = {
    {"星辰台式机", "D", 2600, 7800},    {"远航笔记本", "N", 3200, 9000}, {"青松液晶显示器", "M", 700, 1800},
    {"明德激光打印机", "P", 800, 2600}, {"华章一体机", "A", 3000, 6500}, {"天启喷墨打印机", "J", 400, 1200},
    {"固态硬盘", "S", 200, 900},        {"移动硬盘", "H", 300, 800},     {"内存条", "R", 150, 600},
    {"键鼠套装", "K", 60, 300},         {"无线路由器", "W", 90, 500},    {"不间断电源", "U", 400, 1500}};
const char* const kSaleRemarks[] = {"送货上门", "含三年保修", "客户自提",    "加装内存条",
                                    "旧机折价", "分期付款",   "预装办公软件"};
const char* const kRepairRemarks[] = {"更换电源", "重装系统",     "清灰除尘", "更换硬盘",
                                      "主板维修", "屏幕排线松动", "数据恢复", "更换键盘"};
const char* const kServiceStaff[] = {"小李", "小王", "张姐", "老刘"};
const char* const kOperator = "0001";

// Day 0 is kFirstDay. Texts in this form sort in the order of their dates.
std::string dayText(int day) {
    return kFirstDay.addDays(day).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

// Pads with zeros on the left and never cuts: digits(42, 8) is "00000042", while a value longer
// than `width` comes back whole. Callers therefore reduce the value first.
std::string digits(quint64 value, int width) {
    std::string s = std::to_string(value);
    return s.size() >= static_cast<size_t>(width) ? s : std::string(width - s.size(), '0') + s;
}

// One given character in three names of ten, two in the others.
std::string personName(Random& r) {
    std::string name = kSurnames[r.skewed(static_cast<int>(std::size(kSurnames)))];
    name += r.pick(kGivenChars);
    if (r.percent(70))
        name += r.pick(kGivenChars);
    return name;
}

// Both kinds of record keep a serial number; payments repeat it, so it is made from the record.
std::string serialOf(quint64 seed, int kind, int number) {
    static const char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ0123456789";
    // Kinds 10 and 11 keep a sale and a repair with the same number from sharing a serial.
    quint64 h = mixed(seed, 10 + kind, static_cast<quint64>(number));
    std::string s = kind == 0 ? "SN" : "WX";
    for (int i = 0; i < 10; ++i) {
        s += kAlphabet[h % (sizeof kAlphabet - 1)];
        h /= (sizeof kAlphabet - 1);
        // Ten digits usually fit into the 64 bits. A small hash runs out early and would leave a
        // tail of "A"; a new hash, which also depends on the position, refills it.
        if (h == 0)
            h = mixed(seed, 20 + kind, static_cast<quint64>(number) + i);
    }
    return s;
}

struct Customer {
    // contact and taxNumber are filled for institutions and companies and stay empty for persons.
    // phone and mobile can be empty for any customer.
    std::string name, contact, phone, mobile, address, taxNumber;
    int firstDay = 0;
};

// A payment to be written once all records exist, so the table comes out in date order.
struct PaymentRef {
    // Days here and in the generator are indices into m_dayTexts, counted from kFirstDay.
    int day;
    int customer; // index into the customers
    int kind;     // 0 sale, 1 repair
    // Counted separately for sales and repairs, so only kind and number together name a record.
    // payments() makes the serial from these two.
    int number;
    qint64 amount;
};

// One prepared insert, bound column by column and run once per row.
class Insert {
public:
    // A statement that cannot be prepared leaves a null handle. isValid() tells so beforehand;
    // otherwise SQLite refuses the step on it and run() returns false.
    Insert(sqlite3* db, const char* sql) : m_db(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            m_stmt = nullptr;
    }
    ~Insert() { sqlite3_finalize(m_stmt); }
    // Two owners of one statement would finalize it twice, hence no copies.
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;

    bool isValid() const { return m_stmt != nullptr; }
    // Values go to the columns in the order of the calls, so a chain must follow the column list
    // of its SQL exactly. SQLITE_TRANSIENT makes SQLite copy the text, which lets callers pass
    // temporaries. An empty string is stored as '' and not as NULL.
    Insert& text(const std::string& value) {
        sqlite3_bind_text(m_stmt, ++m_index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Insert& integer(qint64 value) {
        sqlite3_bind_int64(m_stmt, ++m_index, value);
        return *this;
    }
    bool run(QString* error) {
        // Resetting makes the statement ready for the next row, and the index goes back to the
        // first column. Old bindings survive a reset, so a row that bound fewer columns would
        // repeat values of the row before.
        int rc = sqlite3_step(m_stmt);
        sqlite3_reset(m_stmt);
        m_index = 0;
        if (rc != SQLITE_DONE) {
            if (error)
                *error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return false;
        }
        return true;
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    int m_index = 0;
};

// Records per day: busier weekends, the weeks before the spring festival and the summer
// holidays, and a business that grows over the years. Cumulative rounding makes the days add
// up to exactly `total`.
std::vector<int> spreadOverDays(int total, int days) {
    // cumulative[d] is the weight of all days before day d, so the array has one element more than
    // there are days.
    std::vector<double> cumulative(static_cast<size_t>(days) + 1, 0.0);
    for (int d = 0; d < days; ++d) {
        QDate date = kFirstDay.addDays(d);
        // Qt counts Monday as 1, so 6 and 7 are the weekend.
        double w = date.dayOfWeek() >= 6 ? 1.3 : 1.0;
        if (date.month() == 1 || date.month() == 2)
            w *= 1.2;
        else if (date.month() == 7 || date.month() == 8)
            w *= 1.1;
        // Grows evenly from 0.6 on the first day to just under 1.4 on the last. The product with
        // 0.8 comes first, which keeps the division out of integer arithmetic.
        w *= 0.6 + 0.8 * d / days;
        cumulative[static_cast<size_t>(d) + 1] = cumulative[static_cast<size_t>(d)] + w;
    }
    const double sum = cumulative.back();
    std::vector<int> counts(static_cast<size_t>(days));
    qint64 before = 0;
    for (int d = 0; d < days; ++d) {
        // Rounds the running total and not the single day, so rounding errors do not add up. A
        // total of 10 over weights 1, 1 and 2 gives running totals 3, 5 and 10, and so the counts
        // 3, 2 and 5.
        qint64 upTo = std::llround(total * cumulative[static_cast<size_t>(d) + 1] / sum);
        counts[static_cast<size_t>(d)] = static_cast<int>(upTo - before);
        before = upTo;
    }
    return counts;
}

class Generator {
public:
    Generator(sqlite3* db, const ShopScale& scale, quint64 seed, const Progress& progress)
        : m_db(db), m_scale(scale), m_seed(seed), m_progress(progress), m_random(seed) {
        // Both kFirstDay and kLastDay belong to the period, hence the 1.
        m_days = static_cast<int>(kFirstDay.daysTo(kLastDay)) + 1;
        // Formatted once here because the same few dates are written into a great many rows.
        for (int d = 0; d < m_days; ++d)
            m_dayTexts.push_back(dayText(d));
    }

    bool run(QString* error) {
        // The order matters: address() needs the villages, records() the customers, payments()
        // what settle() collected, and tickets() the repairs in the table. The first step that
        // fails ends the chain.
        return townships(error) && customers(error) && records(error) && payments(error) && tickets(error);
    }

private:
    void say(const QString& text) {
        if (m_progress)
            m_progress(text);
    }

    bool townships(QString* error) {
        Insert insert(m_db, "insert into 乡镇 (乡镇,村庄) values (?,?)");
        for (const char* township : kTownships) {
            // Names are kept apart within one township; another township may have a village of the
            // same name.
            std::set<std::string> seen;
            std::vector<std::string> villages;
            const int count = m_random.between(8, 20);
            // Repeats are drawn again until the count is reached. That ends because the first 40
            // surnames and the prefixes, each with 12 suffixes, give far more names than the 20
            // asked for at most.
            while (static_cast<int>(villages.size()) < count) {
                std::string village =
                    m_random.percent(60) ? kSurnames[m_random.skewed(40)] : m_random.pick(kVillagePrefixes);
                village += m_random.pick(kVillageSuffixes);
                village += "村";
                if (seen.insert(village).second)
                    villages.push_back(village);
            }
            for (const std::string& village : villages) {
                if (!insert.text(township).text(village).run(error))
                    return false;
            }
            // Kept for address(), which joins a township with one of its own villages.
            m_villages.push_back({township, villages});
        }
        return true;
    }

    std::string address() {
        const auto& [township, villages] =
            m_villages[static_cast<size_t>(m_random.skewed(static_cast<int>(m_villages.size())))];
        std::string a =
            township + villages[static_cast<size_t>(m_random.below(static_cast<int>(villages.size())))];
        // Four addresses in ten end in a group, two in a house number and four at the village.
        const int extra = m_random.below(10);
        if (extra < 4)
            a += std::to_string(m_random.between(1, 12)) + "组";
        else if (extra < 6)
            a += std::to_string(m_random.between(1, 80)) + "号";
        return a;
    }

    bool customers(QString* error) {
        say(QStringLiteral("customers"));
        const int n = m_scale.customers;
        // A tenth were customers before the books were kept here; the rest came over the years.
        const int early = std::max(1, n / 10);
        // Drawn once for all customers. A fixed shift keeps distinct numbers distinct.
        const quint64 phoneOffset = m_random.next() % 1000000;
        const quint64 mobileOffset = m_random.next() % 100000000;
        Insert insert(m_db,
                      "insert into 客户信息 (客户编号,客户名称,身份证号,电话,手机,地址,出生年,备注,起用日期) "
                      "values (?,?,?,?,?,?,?,?,?)");
        m_customers.reserve(static_cast<size_t>(n));
        for (int k = 1; k <= n; ++k) {
            Customer c;
            // Never falls as k grows, which the count per day below depends on. With 60 customers,
            // 6 are early and start on days 0, 5, 10 and so on to 25; number 7 starts on day 30
            // and the others spread over the days after it. The product is taken in 64 bits
            // because customers times days can outgrow an int.
            c.firstDay = k <= early ? (k - 1) * 30 / early
                                    : 30 + static_cast<int>(static_cast<qint64>(k - early - 1) *
                                                            (m_days - 31) / std::max(1, n - early));
            // One draw decides the sort of customer: 0 to 5 an institution, 6 to 14 a company, the
            // remaining 85 in a hundred a person.
            const int kind = m_random.below(100);
            if (kind < 6) {
                c.name = kTownships[m_random.below(static_cast<int>(std::size(kTownships)))];
                c.name += m_random.pick(kInstitutions);
            } else if (kind < 15) {
                c.name = std::string(m_random.pick(kTradeNames)) + m_random.pick(kTrades) +
                         m_random.pick(kCompanyForms);
            } else {
                c.name = personName(m_random);
            }
            // The contact is stored in the column 身份证号 and the tax number in 出生年, in this table as
            // well as in the sales and repairs.
            if (kind < 15) {
                c.contact = personName(m_random);
                c.taxNumber =
                    "914107" + digits(mixed(m_seed, 1, static_cast<quint64>(k)) % 1000000000000ULL, 12);
            }
            // Multiplying by a prime and reducing keeps the numbers apart: no two customers share one.
            if (m_random.percent(70))
                c.phone = std::to_string(6000000 + (static_cast<quint64>(k) * 7919 + phoneOffset) % 1000000);
            // Eight digits follow the prefix. The factor shares no divisor with 100000000, so the
            // digits alone differ between customers, whatever prefix is drawn.
            if (m_random.percent(90))
                c.mobile = std::string(m_random.pick(kMobilePrefixes)) +
                           digits((static_cast<quint64>(k) * 104729 + mobileOffset) % 100000000, 8);
            c.address = address();
            const std::string remark = m_random.percent(8) ? m_random.pick(kCustomerRemarks) : "";
            if (!insert.integer(k)
                     .text(c.name)
                     .text(c.contact)
                     .text(c.phone)
                     .text(c.mobile)
                     .text(c.address)
                     .text(c.taxNumber)
                     .text(remark)
                     .text(m_dayTexts[static_cast<size_t>(c.firstDay)])
                     .run(error))
                return false;
            // Customer k lands at index k - 1. The rest of the generator works with the index and
            // adds 1 when it writes 客户编号.
            m_customers.push_back(std::move(c));
        }
        // How many customers there are on each day.
        m_customersOnDay.assign(static_cast<size_t>(m_days), 0);
        int known = 0;
        // One pass is enough because the customers are in the order of their first day; `known`
        // only moves forward.
        for (int d = 0; d < m_days; ++d) {
            while (known < n && m_customers[static_cast<size_t>(known)].firstDay <= d)
                ++known;
            m_customersOnDay[static_cast<size_t>(d)] = std::max(1, known);
        }
        return true;
    }

    // A customer known on `day`: a third of the business comes from regulars (every sixteenth
    // customer), the rest from anyone.
    int customerFor(int day) {
        // Customers from index `known` on have not started yet, so choosing below it keeps a
        // record from being older than its customer.
        const int known = std::min(m_scale.customers, m_customersOnDay[static_cast<size_t>(day)]);
        // Regulars are the indices divisible by 16. With 40 known customers (39 / 16 + 1) is 3, so
        // the choice is among 0, 16 and 32, all below 40.
        if (m_random.percent(33) && known > 16)
            return 16 * m_random.below((known - 1) / 16 + 1);
        return m_random.below(known);
    }

    // Whether an entry is paid, and when its money came: at once, later (arrears collected), or
    // not yet.
    void settle(int day, int customer, int kind, int number, qint64 amount, int paidAtOnce, bool* paid) {
        // Sets *paid on each path, and notes a payment exactly when an amount above zero has been
        // paid. This keeps 帐款明细 and 收款记录 in agreement.
        if (amount == 0) {
            *paid = true; // nothing to take; no payment row
            return;
        }
        if (m_random.percent(paidAtOnce)) {
            *paid = true;
            m_payments.push_back({day, customer, kind, number, amount});
            return;
        }
        // Days from the record to the end of the period, 0 on the last day.
        const int age = m_days - 1 - day;
        // Older arrears are mostly collected. Of sales, 15 in a hundred are not paid at once, and
        // 8 in a hundred of those stay open, about 1.2 in a hundred overall. In the last 91 days
        // what is not paid at once remains owed, so arrears gather at the end of the period.
        if (age > 90 && m_random.percent(92)) {
            *paid = true;
            // The late payment is capped at the last day, so no money arrives after the period
            // ends.
            m_payments.push_back(
                {std::min(m_days - 1, day + m_random.between(3, 150)), customer, kind, number, amount});
            return;
        }
        *paid = false;
    }

    bool records(QString* error) {
        say(QStringLiteral("sales, repairs and account entries"));
        Insert sale(m_db,
                    "insert into dinggou (id,日期,客户编号,客户名称,身份证号,电话,手机,地址,出生年,订购型号,"
                    "主机序列号,价格,利润,发票,发票号码,客服人员,经手人,备注) "
                    "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        Insert repair(m_db, "insert into 维修记录 (id,日期,客户编号,客户名称,身份证号,电话,手机,地址,出生年,"
                            "维修项目,主机序列号,维修费,利润,发票,发票号码,经手人,备注) "
                            "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        Insert entry(m_db,
                     "insert into 帐款明细 (id,日期,客户编号,客户名称,电话,手机,地址,主机序列号,应付金额,"
                     "付款情况,发票,发票号码,经手人,备注) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        // Checked once before the loops, while sqlite3_errmsg may still describe the failed
        // prepare.
        if (!sale.isValid() || !repair.isValid() || !entry.isValid()) {
            if (error)
                *error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return false;
        }
        // The account entry of a sale ("订购") or repair ("维修").
        auto addEntry = [&entry](const std::string& id, const std::string& date, int who, const Customer& c,
                                 const std::string& serial, qint64 amount, bool paid, bool invoiced,
                                 const std::string& invoiceNumber, const std::string& remark,
                                 QString* error) {
            // Repeats the customer's data as it stands in the record. The id joins the word for
            // the kind with the record's number, as in "订购17"; measureThroughput looks up the
            // entry of a sale by the same rule.
            return entry.text(id)
                .text(date)
                .integer(who + 1)
                .text(c.name)
                .text(c.phone)
                .text(c.mobile)
                .text(c.address)
                .text(serial)
                .integer(amount)
                .text(paid ? "已付款" : "未付款")
                .integer(invoiced ? 1 : 0)
                .text(invoiceNumber)
                .text(kOperator)
                .text(remark)
                .run(error);
        };
        // Fixed before the loop and without random draws, so the totals match the scale exactly.
        const std::vector<int> salesOnDay = spreadOverDays(m_scale.sales, m_days);
        const std::vector<int> repairsOnDay = spreadOverDays(m_scale.repairs, m_days);
        int saleNumber = 0;
        int repairNumber = 0;
        // Going day by day makes both numbers rise with the date.
        for (int day = 0; day < m_days; ++day) {
            const std::string& date = m_dayTexts[static_cast<size_t>(day)];
            for (int i = 0; i < salesOnDay[static_cast<size_t>(day)]; ++i) {
                const int number = ++saleNumber;
                const int who = customerFor(day);
                const Customer& c = m_customers[static_cast<size_t>(who)];
                const ProductLine& line = kProducts[m_random.skewed(static_cast<int>(std::size(kProducts)))];
                // The number is one digit, two digits and a closing zero: 5, 20 and "0" after the
                // letter D give "D5200".
                std::string model = std::string(line.name) + " " + line.letter +
                                    std::to_string(m_random.between(1, 9)) +
                                    std::to_string(m_random.between(10, 99)) + "0";
                qint64 yuan = m_random.between(line.lowest, line.highest);
                // Dearer goods get prices in whole tens: 4567 becomes 4560, while 487 stays.
                if (yuan > 500)
                    yuan -= yuan % 10;
                // One price in twenty has half of Money::kScale added, so that amounts which are
                // not whole yuan occur too.
                qint64 price = Money::fromYuan(yuan).units() + (m_random.percent(5) ? Money::kScale / 2 : 0);
                // Six to eighteen percent of the price in whole yuan, rounded down; eight sales in
                // a hundred have a profit of 0.
                qint64 profit =
                    m_random.percent(8) ? 0 : Money::fromYuan(yuan * m_random.between(6, 18) / 100).units();
                // Customers with a tax number, the institutions and companies, ask for an invoice
                // far more often.
                const bool invoiced = m_random.percent(c.taxNumber.empty() ? 10 : 70);
                const std::string invoiceNumber =
                    invoiced ? digits(mixed(m_seed, 2, number) % 100000000, 8) : "";
                const std::string staff = m_random.percent(80) ? m_random.pick(kServiceStaff) : "";
                const std::string remark = m_random.percent(10) ? m_random.pick(kSaleRemarks) : "";
                const std::string serial = serialOf(m_seed, 0, number);
                bool paid = true;
                // Has to run before both inserts below are complete, since the account entry
                // stores `paid`.
                settle(day, who, 0, number, price, 85, &paid);
                if (!sale.integer(number)
                         .text(date)
                         .integer(who + 1)
                         .text(c.name)
                         .text(c.contact)
                         .text(c.phone)
                         .text(c.mobile)
                         .text(c.address)
                         .text(c.taxNumber)
                         .text(model)
                         .text(serial)
                         .integer(price)
                         .integer(profit)
                         .integer(invoiced ? 1 : 0)
                         .text(invoiceNumber)
                         .text(staff)
                         .text(kOperator)
                         .text(remark)
                         .run(error))
                    return false;
                if (!addEntry("订购" + std::to_string(number), date, who, c, serial, price, paid, invoiced,
                              invoiceNumber, remark, error))
                    return false;
            }
            for (int i = 0; i < repairsOnDay[static_cast<size_t>(day)]; ++i) {
                const int number = ++repairNumber;
                const int who = customerFor(day);
                const Customer& c = m_customers[static_cast<size_t>(who)];
                QStringList ticked;
                const int count = m_random.between(1, 3);
                // Goes through the items in their order and stops ticking at `count`, so early
                // items appear more often and fewer than `count` may be ticked. If none is, the
                // first item stands in, so a repair is never without one.
                for (const QString& item : kDefaultRepairItems) {
                    if (ticked.size() < count && m_random.percent(40))
                        ticked << item;
                }
                if (ticked.isEmpty())
                    ticked << kDefaultRepairItems.first();
                std::string items;
                // Two spaces stand before each item, the first included; tickets() trims the
                // leading ones away.
                for (const QString& item : ticked)
                    items += "  " + item.toStdString();
                // Six repairs in a hundred are free, the others cost 20 to 400 yuan in tens. A
                // free one is marked paid by settle() and gets no payment row.
                const qint64 yuan = m_random.percent(6) ? 0 : m_random.between(2, 40) * 10;
                const qint64 fee = Money::fromYuan(yuan).units();
                const qint64 profit = Money::fromYuan(yuan * m_random.between(30, 70) / 100).units();
                const bool invoiced = m_random.percent(c.taxNumber.empty() ? 5 : 50);
                const std::string invoiceNumber =
                    invoiced ? digits(mixed(m_seed, 3, number) % 100000000, 8) : "";
                const std::string remark = m_random.percent(25) ? m_random.pick(kRepairRemarks) : "";
                const std::string serial = serialOf(m_seed, 1, number);
                bool paid = true;
                settle(day, who, 1, number, fee, 88, &paid);
                if (!repair.integer(number)
                         .text(date)
                         .integer(who + 1)
                         .text(c.name)
                         .text(c.contact)
                         .text(c.phone)
                         .text(c.mobile)
                         .text(c.address)
                         .text(c.taxNumber)
                         .text(items)
                         .text(serial)
                         .integer(fee)
                         .integer(profit)
                         .integer(invoiced ? 1 : 0)
                         .text(invoiceNumber)
                         .text(kOperator)
                         .text(remark)
                         .run(error))
                    return false;
                if (!addEntry("维修" + std::to_string(number), date, who, c, serial, fee, paid, invoiced,
                              invoiceNumber, remark, error))
                    return false;
            }
        }
        return true;
    }

    bool payments(QString* error) {
        say(QStringLiteral("payments"));
        // Payments collected late were noted at the day of their record and must move to their own
        // day. The stable sort keeps the order of creation within a day, so the rows do not depend
        // on how a library orders equal elements.
        std::stable_sort(m_payments.begin(), m_payments.end(),
                         [](const PaymentRef& a, const PaymentRef& b) { return a.day < b.day; });
        Insert insert(m_db,
                      "insert into 收款记录 (日期,客户编号,客户名称,电话,手机,地址,主机序列号,金额,经手人) "
                      "values (?,?,?,?,?,?,?,?,?)");
        for (const PaymentRef& p : m_payments) {
            const Customer& c = m_customers[static_cast<size_t>(p.customer)];
            // The serial is computed again from kind and number and equals the one in the sale or
            // repair.
            if (!insert.text(m_dayTexts[static_cast<size_t>(p.day)])
                     .integer(p.customer + 1)
                     .text(c.name)
                     .text(c.phone)
                     .text(c.mobile)
                     .text(c.address)
                     .text(serialOf(m_seed, p.kind, p.number))
                     .integer(p.amount)
                     .text(kOperator)
                     .run(error))
                return false;
        }
        return true;
    }

    // Every repair came in over the counter as a ticket, collected since; for one repair in a
    // thousand its customer has another machine in the workshop now, taken in during the last month,
    // in every open state.
    bool tickets(QString* error) {
        say(QStringLiteral("tickets"));
        // The open tickets are dated back from this day, which keeps them inside the period
        // whatever the date is today.
        const std::string lastDay = m_dayTexts.back();
        // The first insert gives each repair a ticket with its own number, marked 已取机. The second
        // numbers on from the highest repair: with 500000 repairs, ids 1000 to 500000 become
        // tickets 500001 to 500500. Repair 31000 yields 31, so its ticket is dated one day before
        // the last day (31 % 30) and stands at 已修好待取 (31 % 4 is 3). Fewer than 1000 repairs give
        // no open ticket.
        const std::string sql =
            "insert into 接修单 (单号,日期,客户编号,客户名称,电话,地址,机器型号,主机序列号,故障,随机附件,"
            "约定取机日期,预计费用,状态,维修记录号,经手人,备注,维修人员) "
            "select "
            "id,日期,客户编号,客户名称,电话,地址,'',主机序列号,trim(维修项目),'',日期,维修费,'已取机',id,"
            "经手人,'','' from 维修记录 order by id;"
            "insert into 接修单 (单号,日期,客户编号,客户名称,电话,地址,机器型号,主机序列号,故障,随机附件,"
            "约定取机日期,预计费用,状态,维修记录号,经手人,备注,维修人员) "
            "select (select max(id) from 维修记录) + id / 1000, date('" +
            lastDay +
            "', '-' || (id / 1000 % 30) || ' days'),客户编号,客户名称,电话,地址,'',主机序列号 || 'W',"
            "trim(维修项目),'电源线','" +
            lastDay +
            "',维修费,case id / 1000 % 4 when 0 then '已接修' when 1 then '维修中' when 2 then '等配件' "
            "else '已修好待取' end,null,经手人,'','' from 维修记录 where id % 1000 = 0 order by id;";
        char* message = nullptr;
        // Runs both statements in turn and stops at the first error. The message is allocated by
        // SQLite and has to be released with sqlite3_free.
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            if (error)
                *error = QString::fromUtf8(message ? message : sqlite3_errmsg(m_db));
            sqlite3_free(message);
            return false;
        }
        return true;
    }

    sqlite3* m_db;
    ShopScale m_scale;
    quint64 m_seed;
    Progress m_progress;
    // The single stream behind the draws of all steps; mixed() does not use it.
    Random m_random;
    int m_days = 0;
    std::vector<std::string> m_dayTexts;
    // Each township with its villages, filled by townships() and read by address().
    std::vector<std::pair<std::string, std::vector<std::string>>> m_villages;
    std::vector<Customer> m_customers;
    // For each day, how many customers have started by then. Their indices are the ones below that
    // count.
    std::vector<int> m_customersOnDay;
    // Filled by settle() while the records are written, then sorted and written by payments().
    std::vector<PaymentRef> m_payments;
};

// Returns false so that a caller can report and leave in one statement. `error` may be null.
bool fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

} // namespace

ShopScale referenceScale() {
    return {100000, 500000, 500000};
}

ShopScale doubleScale() {
    return {200000, 1000000, 1000000};
}

ShopScale tinyScale() {
    return {60, 300, 200};
}

ShopScale demoScale() {
    return {300, 1500, 1000};
}

QString cachedShopFile(const QString& dataDir, const ShopScale& scale, quint64 seed) {
    // The hash covers the version and both schema texts, so a change in any of them leads to a new
    // file name and the old file is no longer taken as current.
    QCryptographicHash fingerprint(QCryptographicHash::Sha1);
    fingerprint.addData(QByteArray::number(kGeneratorVersion));
    fingerprint.addData(schemaSql().toUtf8());
    fingerprint.addData(auditLogSchemaSql().toUtf8());
    // The generator's version is in the part an older schema's shop is found by: a shop of another
    // generator holds other rows and is made again, not brought up to date.
    const QString name = QStringLiteral("shop-c%1-s%2-r%3-seed%4-g%5-%6.mdb")
                             .arg(scale.customers)
                             .arg(scale.sales)
                             .arg(scale.repairs)
                             .arg(seed)
                             .arg(kGeneratorVersion)
                             .arg(QString::fromLatin1(fingerprint.result().toHex().left(10)));
    return QDir(dataDir).filePath(name);
}

// Builds the shop under the name `path` plus ".part" and replaces `path` at the very end. Until
// then an existing file there is left alone, and a failure while filling removes just the part.
bool generateShop(const QString& path, const QString& key, const ShopScale& scale, quint64 seed,
                  QString* error, const Progress& progress) {
    if (scale.customers < 1 || scale.sales < 0 || scale.repairs < 0)
        return fail(error, QStringLiteral("a shop needs at least one customer"));
    const QString part = path + QStringLiteral(".part");
    // Clears what an interrupted run may have left.
    QFile::remove(part);
    if (!createShopDatabase(part, key, error))
        return false;
    // The database lives inside this lambda, so its connection is gone before the file is renamed
    // or removed.
    auto fill = [&]() {
        Database db;
        if (!db.open(part, key, error))
            return false;
        // The file is thrown away if anything fails, so nothing needs a journal.
        if (!db.execScript(QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; "
                                          "PRAGMA cache_size=-262144; PRAGMA temp_store=MEMORY;"),
                           error))
            return false;
        // Indexes are built once at the end from the schema's own statements: much faster than
        // keeping them up to date row by row.
        QStringList indexes;
        {
            // Indexes without SQL text are those SQLite makes itself for unique and primary keys.
            // They cannot be dropped or created by hand, so they are left out.
            Statement st(
                db,
                QStringLiteral("select name, sql from sqlite_master where type='index' and sql is not null"));
            QStringList names;
            // Names and statements are read to the end before the first drop, since dropping
            // changes the very table this query reads.
            while (st.next()) {
                names << st.value(0).toString();
                indexes << st.value(1).toString();
            }
            for (const QString& name : names) {
                if (!db.exec(QStringLiteral("DROP INDEX \"") + name + QLatin1Char('"'), {}, error))
                    return false;
            }
        }
        // One transaction covers all rows and the index build. Otherwise each insert would be a
        // transaction of its own, which is far slower.
        if (!db.exec(QStringLiteral("BEGIN"), {}, error))
            return false;
        // Works on the raw handle of the same connection, so its inserts belong to the transaction
        // just begun.
        Generator generator(sd::SqliteBackend::handleOf(db), scale, seed, progress);
        if (!generator.run(error))
            return false;
        if (progress)
            progress(QStringLiteral("indexes"));
        for (const QString& sql : indexes) {
            if (!db.exec(sql, {}, error))
                return false;
        }
        return db.exec(QStringLiteral("COMMIT"), {}, error);
    };
    // Without a journal there is nothing to roll back to, so a failed fill means deleting the
    // file.
    if (!fill()) {
        QFile::remove(part);
        return false;
    }
    // QFile::rename does not overwrite, so an existing shop has to go first.
    QFile::remove(path);
    if (!QFile::rename(part, path)) {
        QFile::remove(part);
        return fail(error, QStringLiteral("cannot rename %1 to %2").arg(part, path));
    }
    return true;
}

// Works on a copy, so `older` stays as it was even if a step fails. `path` must not exist yet,
// because the rename at the end does not overwrite; ensureShop calls this only after finding no
// file there.
bool upgradeShop(const QString& older, const QString& path, const QString& key, QString* error,
                 const Progress& progress) {
    const QString part = path + QStringLiteral(".part");
    QFile::remove(part);
    if (progress)
        progress(QStringLiteral("upgrading ") + QFileInfo(older).fileName());
    if (!QFile::copy(older, part))
        return fail(error, QStringLiteral("cannot copy %1 to %2").arg(older, part));
    // Makes the copy writable even if the cached shop was read-only.
    QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    auto upgrade = [&]() {
        Database db;
        if (!db.open(part, key, error))
            return false;
        const std::optional<int> version = schemaVersion(db, error);
        // Without a readable version no step is run and the upgrade counts as failed.
        return version && runUpgradeSteps(db, pendingUpgradeSteps(db, *version), {}, nullptr, error);
    };
    if (!upgrade()) {
        QFile::remove(part);
        return false;
    }
    if (!QFile::rename(part, path)) {
        QFile::remove(part);
        return fail(error, QStringLiteral("cannot rename %1 to %2").arg(part, path));
    }
    return true;
}

// *path is set before any work is done, so it names the intended file even when false is returned.
bool ensureShop(const QString& dataDir, const QString& key, const ShopScale& scale, quint64 seed,
                QString* path, QString* error, const Progress& progress) {
    const QString file = cachedShopFile(dataDir, scale, seed);
    *path = file;
    if (QFileInfo(file).isFile())
        return true;
    if (!QDir().mkpath(dataDir))
        return fail(error, QStringLiteral("cannot create ") + dataDir);
    // A shop made for an older schema holds the same rows: it is brought up to date the way the
    // program does it at open (missing indexes and tables), in minutes less than generating it.
    const QString prefix = QFileInfo(file).fileName().section(QLatin1Char('-'), 0, -2) + QLatin1Char('-');
    // Sorted by time with the newest first, so the shop changed last is the one upgraded.
    // Unfinished files end in ".part" and do not match the pattern.
    const QFileInfoList older =
        QDir(dataDir).entryInfoList({prefix + QStringLiteral("*.mdb")}, QDir::Files, QDir::Time);
    if (!older.isEmpty())
        return upgradeShop(older.first().absoluteFilePath(), file, key, error, progress);
    return generateShop(file, key, scale, seed, error, progress);
}

} // namespace sd::bench
