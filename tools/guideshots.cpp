// Takes the user guide's screenshots from the real windows on a demo shop, logged in as one of its
// operators the way a clerk logs in. Run through scripts/guide-screenshots.sh (under Xvfb with a
// window manager, so that frames are drawn). Usage: sd_guideshots SHOP_FILE ASSETS_DIR OUT_DIR

#include "common/IniFile.h"
#include "common/IsolatedChild.h"
#include "common/ProgramFolder.h"
#include "compact/TForm1.h"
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

// The messages the clerk's steps bring up; any other is a fault the pictures would hide.
const QStringList kExpectedMessages = {QStringLiteral("补收欠款成功！"),
                                       QStringLiteral("系统已被成功唤醒！")};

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
        if (kExpectedMessages.contains(shown.text))
            continue;
        std::fprintf(stderr, "message: %s\n", qPrintable(shown.text));
        allWritten = false;
    }
    sd::DM1 = nullptr;
    return allWritten ? 0 : 1;
}
