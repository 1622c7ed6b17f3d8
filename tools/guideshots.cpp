// Takes the user guide's screenshots from the real windows on a demo shop, logged in as one of its
// operators the way a clerk logs in. Run through scripts/guide-screenshots.sh (under Xvfb with a
// window manager, so that frames are drawn). Usage: sd_guideshots SHOP_FILE ASSETS_DIR OUT_DIR

#include "common/IniFile.h"
#include "common/IsolatedChild.h"
#include "common/ProgramFolder.h"
#include "compact/TForm1.h"
#include "core/counter/Tickets.h"
#include "core/data/DM1.h"
#include "core/security/OperatorStore.h"
#include "db/Database.h"
#include "gui/app/Startup.h"
#include "gui/app/TMAIN.h"
#include "gui/security/Tloginform.h"
#include "gui/ui/Dialogs.h"
#include "support/TestSupport.h"
#include "widgets/ApplicationIcon.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdio>
#include <functional>

namespace {

// The demo shop's clerk, who logs in for every picture.
const QString kClerk = QStringLiteral("0002");
const QString kClerkName = QStringLiteral("周晓梅");
const QString kClerkPassword = QStringLiteral("2580");
const QString kShopName = QStringLiteral("岚微电脑公司");
const QString kSlogan = QStringLiteral("诚信经营，售后无忧！本店常年收购旧电脑。");

QDir outDir;
bool allWritten = true;

// The window as the screen shows it, with the frame the window manager draws around it.
void shoot(QWidget* widget, const char* name) {
    QTest::qWait(400);
    QWidget* top = widget->window();
    QPixmap picture;
    if (QScreen* screen = top->screen()) {
        const QRect frame = top->frameGeometry().translated(-screen->geometry().topLeft());
        picture = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    }
    if (picture.isNull())
        picture = top->grab(); // no screen to read (offscreen platform): the window alone
    const QString path = outDir.filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
    const bool ok = picture.save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    allWritten &= ok;
}

void waitShown(QWidget* w) {
    if (!QTest::qWaitForWindowExposed(w)) {
        std::fprintf(stderr, "%s was not shown\n", qPrintable(w->objectName()));
        allWritten = false;
    }
}

template <class T> T* child(QWidget* root, const char* name) {
    T* w = root->findChild<T*>(QString::fromLatin1(name));
    if (!w) {
        std::fprintf(stderr, "no %s in %s\n", name, qPrintable(root->objectName()));
        allWritten = false;
    }
    return w;
}

void type(QWidget* root, const char* name, const QString& text, bool enter = false) {
    QWidget* w = child<QWidget>(root, name);
    if (!w)
        return;
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
        w = combo->lineEdit();
    sdtest::typeInto(w, text);
    if (enter)
        sdtest::pressEnter(w);
}

void click(QWidget* root, const char* name) {
    if (auto* b = child<QAbstractButton>(root, name))
        sdtest::click(b);
}

void setDate(QWidget* root, const char* name, const QDate& day) {
    if (auto* picker = child<QDateEdit>(root, name))
        picker->setDate(day);
}

// What a query of the demo shop gives as text; empty when nothing.
QString firstValue(const QString& sql, const QVariantList& values = {}) {
    sd::Statement st(sd::DM1->ADOConnection1, sql);
    st.bindAll(values);
    return st.isValid() && st.next() ? st.value(0).toString() : QString();
}

// Runs `drive` on the modal dialog that `open` is about to show, once it is up.
void withModal(const std::function<void(QWidget*)>& drive, const std::function<void()>& open) {
    QTimer::singleShot(0, [drive] {
        QTest::qWait(300);
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) {
            allWritten = false;
            return;
        }
        drive(dialog);
        // Steps that did not close it would leave the run waiting for ever.
        if (auto* box = qobject_cast<QDialog*>(dialog); box && box->isVisible()) {
            std::fprintf(stderr, "%s stayed open\n", qPrintable(box->objectName()));
            allWritten = false;
            box->reject();
        }
    });
    open();
}

bool prepareShop(const QString& shopFile, const QDir& assets, QString* error) {
    QDir folder(sd::programFolder());
    for (const char* sub : {"database", "backup", "image"})
        folder.mkpath(QString::fromLatin1(sub));
    if (!QFile::copy(shopFile, sd::databasePath()) ||
        !QFile::copy(assets.filePath(QStringLiteral("image/001.jpg")), sd::defaultBackgroundPath())) {
        *error = QStringLiteral("cannot copy the shop or the picture");
        return false;
    }
    QFile(sd::databasePath()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    sd::IniFile ini = sd::settingsFile();
    if (!ini.writeString(sd::kProgramSection, QStringLiteral("店铺名称"), kShopName) ||
        !ini.writeString(sd::kProgramSection, QStringLiteral("广告语"), kSlogan)) {
        *error = QStringLiteral("cannot write myini.ini");
        return false;
    }
    // The clerk, with the rights of a shop's manager.
    sd::TDM1 dm;
    if (!dm.connectDatabase(error))
        return false;
    sd::Operator clerk{kClerk, kClerkName, QString(), {}};
    for (sd::Permission p : sd::kAllPermissions)
        clerk.permissions.set(p, true);
    const sd::OperatorResult added = sd::OperatorStore::add(dm.ADOConnection1, clerk, kClerkPassword);
    if (!added.ok)
        *error = added.error;
    return added.ok;
}

void logIn(sd::Tloginform* login) {
    login->show();
    waitShown(login);
    type(login, "cbusername", kClerk);
    type(login, "edtpassword", kClerkPassword);
    shoot(login, "login");
    click(login, "button1");
}

// A working window of the main window: the command that opens it, the picture's name and what
// the clerk types into it first.
struct Shot {
    QAction* command;
    const char* name;
    std::function<void(QWidget*)> fill = {};
    // What the clerk does after the picture.
    std::function<void(QWidget*)> then = {};
};

// The messages the clerk's steps bring up, added by the steps; any other is a fault the pictures
// would hide.
QStringList expectedMessages = {QStringLiteral("补收欠款成功！"), QStringLiteral("系统已被成功唤醒！")};

// The print preview a button has just opened (shown modal without waiting), taken once its pages
// are drawn, then closed.
void shootPreview(const char* name) {
    QTest::qWait(600);
    QWidget* preview = QApplication::activeModalWidget();
    if (!preview) {
        std::fprintf(stderr, "no preview for %s\n", name);
        allWritten = false;
        return;
    }
    waitShown(preview);
    // Where the window manager put it may leave its title bar above the screen's top.
    if (QScreen* screen = preview->screen())
        preview->move(screen->availableGeometry().center() - preview->frameGeometry().center() +
                      preview->pos());
    shoot(preview, name);
    preview->close();
    QTest::qWait(100);
}

// The customer of a row that starts 客户编号, 客户名称, 电话, 手机, 地址, as an entry window fills it in.
sd::EntryCustomer customerAt(sd::Statement& row) {
    sd::EntryCustomer c;
    c.number = row.value(0).toString();
    c.name = row.value(1).toString();
    c.phone = row.value(2).toString();
    c.mobile = row.value(3).toString();
    c.address = row.value(4).toString();
    return c;
}

// Machines already in the workshop, taken in over the last days by the clerk through the counter's
// own calls, and moved along as the workshop does. The number of the one still being repaired.
qint64 prepareWorkshop(QString* error) {
    struct Machine {
        int daysAgo;
        const char* model;
        const char* serial;
        const char* fault;
        const char* accessories;
        QStringList states;
        const char* technician;
    };
    using namespace sd::ticketstate;
    const Machine machines[] = {
        {9,
         "联想 扬天 M4000",
         "M4K-2203-1187",
         "开机无显示，风扇转",
         "无",
         {kInRepair, kWaitingParts},
         "小王"},
        {6,
         "惠普 战66 笔记本",
         "CN-0231-7756",
         "键盘进水，部分按键失灵",
         "电源适配器",
         {kInRepair, kReady},
         "小李"},
        {4, "星辰台式机 D5", "D5-2305-0412", "经常蓝屏重启", "无", {kInRepair}, "小王"},
        {2, "爱普生 L3153 打印机", "X5E-117820", "打印有横纹", "电源线、USB线", {}, ""},
    };
    sd::Database& db = sd::DM1->ADOConnection1;
    sd::Statement customers(db, QStringLiteral("select 客户编号, 客户名称, 电话, 手机, 地址 from 客户信息 "
                                               "order by 客户编号 limit 4 offset 20"));
    qint64 inRepair = 0;
    for (const Machine& m : machines) {
        if (!customers.next()) {
            *error =
                customers.hasError() ? customers.error() : QStringLiteral("the shop has too few customers");
            return 0;
        }
        sd::TicketEntry entry;
        entry.customer = customerAt(customers);
        entry.model = QString::fromUtf8(m.model);
        entry.serial = QString::fromUtf8(m.serial);
        entry.fault = QString::fromUtf8(m.fault);
        entry.accessories = QString::fromUtf8(m.accessories);
        entry.date = QDate::currentDate().addDays(-m.daysAgo);
        entry.promised = entry.date.addDays(5);
        entry.estimate = QStringLiteral("150");
        entry.operatorNumber = kClerk;
        const sd::EntryResult saved = sd::saveTicket(db, entry);
        if (!saved.ok) {
            *error = saved.refusal.isEmpty() ? saved.error : saved.refusal;
            return 0;
        }
        QString shown = kReceived;
        QString shownTechnician;
        for (const QString& state : m.states) {
            const sd::TicketChange change{
                saved.number, shown, shownTechnician, state, QString::fromUtf8(m.technician), kClerk};
            const sd::EntryResult changed = sd::changeTicket(db, change);
            if (!changed.ok) {
                *error = changed.refusal.isEmpty() ? changed.error : changed.refusal;
                return 0;
            }
            shown = state;
            shownTechnician = change.technician;
        }
        if (shown == kInRepair)
            inRepair = saved.number;
    }
    return inRepair;
}

// A machine the shop replaced under repair a few days ago, for the serial search to follow: the
// customer's last machine bought, and the new serial it was swapped for.
const QString kSwappedSerial = QStringLiteral("SNX5-2501-0233");

bool prepareReplacement(QString* error) {
    sd::Database& db = sd::DM1->ADOConnection1;
    sd::Statement sale(db,
                       QStringLiteral("select 客户编号, 客户名称, 电话, 手机, 地址, 主机序列号 from dinggou "
                                      "where 客户编号 = (select 客户编号 from 客户信息 order by 客户编号 "
                                      "limit 1 offset 30) order by id desc limit 1"));
    if (!sale.next()) {
        *error = sale.hasError() ? sale.error() : QStringLiteral("no sale to replace");
        return false;
    }
    sd::RepairEntry repair;
    repair.customer = customerAt(sale);
    repair.replacedSerial = sale.value(5).toString();
    repair.items = sd::repairItemsText({QStringLiteral("主机")});
    repair.serial = kSwappedSerial;
    repair.fee = QStringLiteral("0");
    repair.profit = QStringLiteral("0");
    repair.remark = QStringLiteral("主板损坏，保修期内换新机");
    repair.date = QDate::currentDate().addDays(-3);
    repair.operatorNumber = kClerk;
    const sd::EntryResult saved = sd::saveRepair(db, repair);
    if (!saved.ok)
        *error = saved.refusal.isEmpty() ? saved.error : saved.refusal;
    return saved.ok;
}

} // namespace

int main(int argc, char* argv[]) {
    sd::runChildJobIfAsked(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(sd::Dialogs::kApplicationTitle);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QApplication::setWindowIcon(sd::applicationIcon());
    if (argc != 4) {
        std::fprintf(stderr, "usage: sd_guideshots SHOP_FILE ASSETS_DIR OUT_DIR\n");
        return 2;
    }
    outDir = QDir(QString::fromLocal8Bit(argv[3]));
    QTemporaryDir folder;
    sd::setProgramFolderOverride(folder.path());
    QString error;
    if (!prepareShop(QString::fromLocal8Bit(argv[1]), QDir(QString::fromLocal8Bit(argv[2])), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // Message boxes are recorded, not shown: none may stop the run, and any one is reported.
    sd::Dialogs::setTestMode(true);

    sd::TDM1 dm;
    sd::TMAIN main;
    if (!main.FormCreate())
        return 1;
    sd::createStartupDialogs();
    logIn(sd::loginform);
    main.showMaximized();
    waitShown(&main);
    shoot(&main, "main");
    const qint64 inRepair = prepareWorkshop(&error);
    if (inRepair == 0 || !prepareReplacement(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    // The customer with the most unpaid entries, and a busy day and month of the demo shop.
    const QString customer = firstValue(QStringLiteral(
        "select 客户编号 from 帐款明细 where 付款情况='未付款' group by 客户编号 order by count(*) desc, "
        "客户编号 limit 1"));
    const QString customerName =
        firstValue(QStringLiteral("select 客户名称 from 客户信息 where 客户编号=?"), {customer.toLongLong()});
    const QDate day =
        QDate::fromString(firstValue(QStringLiteral(
                              "select d.日期 from dinggou d join 维修记录 w on w.日期=d.日期 group by d.日期 "
                              "order by count(*) desc, d.日期 desc limit 1")),
                          QStringLiteral("yyyy-MM-dd"));
    const QDate lastDay = QDate::fromString(firstValue(QStringLiteral("select max(日期) from dinggou")),
                                            QStringLiteral("yyyy-MM-dd"));
    const QDate monthStart(lastDay.year(), lastDay.month(), 1);

    const Shot shots[] = {
        {main.N32,
         "customers",
         {},
         [&](QWidget* w) {
             withModal(
                 [](QWidget* dialog) {
                     type(dialog, "Edit2", QStringLiteral("石桥镇中心小学"));
                     type(dialog, "Edit6", QStringLiteral("王老师"));
                     type(dialog, "Edit5", QStringLiteral("13803710266"));
                     // The address from a township and a village, picked with the arrow keys.
                     for (const char* box : {"ComboBox1", "ComboBox2"})
                         if (auto* combo = child<QComboBox>(dialog, box))
                             QTest::keyClick(combo, Qt::Key_Down);
                     shoot(dialog, "newcustomer");
                     click(dialog, "BitBtn2");
                 },
                 [&] { click(w, "BtnNew"); });
         }},
        {main.N10, "sale",
         [&](QWidget* w) {
             type(w, "Edit7", customer, true);
             type(w, "Edit4", QStringLiteral("星辰台式机 D5"));
             type(w, "Edit5", QStringLiteral("D5-2412-0087"));
             type(w, "Edit6", QStringLiteral("4280"));
             type(w, "Edit11", QStringLiteral("小李"));
             type(w, "Edit13", QStringLiteral("360"));
         }},
        {main.N26, "repair",
         [&](QWidget* w) {
             type(w, "Edit6", customer, true);
             type(w, "Edit4", QStringLiteral("N3-1907-0412"));
             type(w, "Edit5", QStringLiteral("120"));
             if (auto* items = child<QTreeWidget>(w, "ListView1"); items && items->topLevelItemCount() > 0)
                 items->topLevelItem(0)->setCheckState(0, Qt::Checked);
         }},
        {main.NJiexiu, "intake",
         [&](QWidget* w) {
             type(w, "EditCustomer", customer, true);
             type(w, "EditModel", QStringLiteral("星辰笔记本 N3"));
             type(w, "EditSerial", QStringLiteral("N3-1907-0412"));
             type(w, "EditFault", QStringLiteral("屏幕时亮时暗，充不进电"));
             type(w, "EditAccessories", QStringLiteral("电源适配器、电脑包"));
             setDate(w, "DatePromised", QDate::currentDate().addDays(3));
             type(w, "EditEstimate", QStringLiteral("180"));
             type(w, "EditRemark", QStringLiteral("修好请电话通知"));
         },
         // Saved, and the slip printed for the customer.
         [&](QWidget* w) {
             const qint64 next = firstValue(QStringLiteral("select max(单号) from 接修单")).toLongLong() + 1;
             expectedMessages << QStringLiteral("接修登记成功！接修单号为%1。").arg(next);
             click(w, "BtnSave");
             click(w, "BtnPrint");
             shootPreview("intakeslip");
         }},
        {main.NZaixiu, "workshop",
         [&](QWidget* w) {
             // The machine being repaired, found by its scanned number and marked repaired.
             type(w, "EditTicket", QString::number(inRepair), true);
             if (auto* state = child<QComboBox>(w, "ComboNewState"))
                 state->setCurrentIndex(state->findText(sd::ticketstate::kReady));
         },
         // Saved, then picked up: the repair entry filled from the ticket, saved, and its receipt.
         [&](QWidget* w) {
             expectedMessages << QStringLiteral("接修单%1的状态已保存！").arg(inRepair);
             click(w, "BtnChange");
             click(w, "BtnFinish");
             QMdiSubWindow* sub = main.mdiArea()->activeSubWindow();
             if (!sub || sub->widget() == w) {
                 std::fprintf(stderr, "修好取机 opened no repair entry\n");
                 allWritten = false;
                 return;
             }
             QWidget* repair = sub->widget();
             waitShown(sub);
             type(repair, "Edit5", QStringLiteral("260"));
             if (auto* items = child<QTreeWidget>(repair, "ListView1");
                 items && items->topLevelItemCount() > 0)
                 items->topLevelItem(0)->setCheckState(0, Qt::Checked);
             shoot(&main, "finish");
             expectedMessages << QStringLiteral("维修资料录入成功！");
             click(repair, "BitBtn2");
             click(repair, "BtnReceipt");
             shootPreview("receipt");
             sub->close();
         }},
        {main.N28, "arrears",
         [&](QWidget* w) {
             type(w, "Edit1", customerName, true);
             // Two entries ticked with the space bar and their sum worked out.
             if (auto* list = child<QAbstractItemView>(w, "ListView1");
                 list && list->model()->rowCount() > 1) {
                 list->setFocus();
                 for (int row : {0, 1}) {
                     list->setCurrentIndex(list->model()->index(row, 0));
                     QTest::keyClick(list, Qt::Key_Space);
                 }
             }
             click(w, "BitBtn7");
         },
         // Collected, so that the log has something to show.
         [&](QWidget* w) { click(w, "BitBtn3"); }},
        {main.N38, "salecorrection", [&](QWidget* w) { type(w, "Edit4", customer, true); }},
        {main.N30, "history", [&](QWidget* w) { type(w, "Edit4", customer, true); }},
        {main.N30, "serialchain", [&](QWidget* w) { type(w, "EditSerial", kSwappedSerial, true); }},
        {main.N34, "payments",
         [&](QWidget* w) {
             setDate(w, "DateFrom", monthStart);
             setDate(w, "DateTo", lastDay);
             click(w, "BtnPeriod");
         }},
        {main.N5, "oneday",
         [&](QWidget* w) {
             setDate(w, "DateTimePicker1", day);
             click(w, "BitBtn1");
         }},
        {main.N40, "summary",
         [&](QWidget* w) {
             setDate(w, "DateTimePicker1", monthStart);
             setDate(w, "DateTimePicker2", lastDay);
             click(w, "BitBtn1");
         }},
        {main.N7, "shopsettings"},
        {main.N2, "operators",
         [&](QWidget* w) {
             if (auto* grid = child<QTableWidget>(w, "AdvStringGrid1"); grid && grid->rowCount() > 1)
                 emit grid->cellDoubleClicked(1, 0);
         }},
        {main.N11, "password"},
        {main.N6, "purge"},
        {main.NLog, "auditlog",
         [&](QWidget* w) {
             setDate(w, "DateTimePicker1", QDate::currentDate().addYears(-1));
             click(w, "BitBtn1");
         }},
    };
    for (const Shot& shot : shots) {
        shot.command->trigger();
        QMdiSubWindow* sub = main.mdiArea()->activeSubWindow();
        if (!sub) {
            std::fprintf(stderr, "%s did not open\n", shot.name);
            allWritten = false;
            continue;
        }
        waitShown(sub);
        if (shot.fill)
            shot.fill(sub->widget());
        shoot(&main, shot.name);
        if (shot.then)
            shot.then(sub->widget());
        sub->close();
    }

    withModal(
        [](QWidget* lock) {
            type(lock, "Edit1", kClerkPassword);
            click(lock, "BitBtn1");
            shoot(lock, "lock");
            type(lock, "Edit1", kClerkPassword);
            click(lock, "BitBtn3");
        },
        [&] { main.RzToolButton8->click(); });

    main.hide();
    sd::TForm1 compact;
    compact.show();
    waitShown(&compact);
    shoot(&compact, "compact");

    for (const sd::Dialogs::Shown& shown : sd::Dialogs::shown()) {
        if (expectedMessages.contains(shown.text))
            continue;
        std::fprintf(stderr, "message: %s\n", qPrintable(shown.text));
        allWritten = false;
    }
    sd::DM1 = nullptr;
    return allWritten ? 0 : 1;
}
