/*
 * Builds the shop's main window and carries it from start to exit. The constructor lays out menus,
 * toolbar, work area and status bar and registers the child windows; FormCreate then connects the
 * database, applies the shop's heading and runs the login, and returns false if the program should
 * not go on. A login switches the guarded commands on or off. Most menu commands pass a caption to
 * openRegistered, which activates the open window with that caption or builds one in the work
 * area. Closing asks first, then makes an automatic backup and may offer a manual one.
 */
#include "gui/app/TMAIN.h"

#include "common/IniFile.h"
#include "common/ProgramFolder.h"
#include "core/counter/ShopHeading.h"
#include "core/data/DM1.h"
#include "core/data/LegacyImport.h"
#include "core/maintenance/Backup.h"
#include "db/DatabasePassword.h"
#include "gui/app/MarqueeLabel.h"
#include "gui/app/Tguanyu.h"
#include "gui/security/Tloginform.h"
#include "gui/ui/Desktop.h"
#include "widgets/BusyDialog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <memory>

namespace sd {

// Null until the first TMAIN is constructed and again after that one is destroyed.
// createStartupDialogs passes it to the windows it makes, so the main window has to exist before
// that call.
TMAIN* MAIN = nullptr;

namespace {
// Used twice: in the window title after the shop's name, and as the lower of the two large titles
// on the background.
const QString kProductLine = QStringLiteral("销售、维修及客户管理系统");
const QString kVersion = QStringLiteral("V4.69");
} // namespace

TMAIN::TMAIN(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MAIN"));
    // Only the first window claims the global. A further one leaves it alone, and the destructor
    // clears it only for the window that holds it.
    if (!MAIN)
        MAIN = this;
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(13);
    setFont(f);

    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // The object names let findChild reach a menu or command without depending on its caption.
    auto menu = [this](const char* name, const QString& caption) {
        QMenu* m = MainMenu1->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    N1 = menu("N1", QStringLiteral("系统设置"));
    N2 = addCommand(N1, "N2", QStringLiteral("操作人员及权限设置"), &TMAIN::N2Click);
    N11 = addCommand(N1, "N11", QStringLiteral("修改操作人员密码"), &TMAIN::N11Click);
    N7 = addCommand(N1, "N7", QStringLiteral("店铺名称设置"), &TMAIN::N7Click);
    N3 = addCommand(N1, "N3", QStringLiteral("数据备份"), &TMAIN::N3Click);
    N12 = addCommand(N1, "N12", QStringLiteral("数据恢复"), &TMAIN::N12Click);
    N6 = addCommand(N1, "N6", QStringLiteral("历史数据清除"), &TMAIN::N6Click);
    N4 = addCommand(N1, "N4", QStringLiteral("数据初始化"), &TMAIN::N4Click);
    NLog = addCommand(N1, "NLog", QStringLiteral("操作日志查询"), &TMAIN::NLogClick);
    N8 = addCommand(N1, "N8", QStringLiteral("退出系统"), &TMAIN::N8Click);
    N31 = menu("N31", QStringLiteral("基本设置"));
    N32 = addCommand(N31, "N32", QStringLiteral("客户资料设置"), &TMAIN::N32Click);
    N33 = addCommand(N31, "N33", QStringLiteral("维修项目设置"), &TMAIN::N33Click);
    N41 = addCommand(N31, "N41", QStringLiteral("乡镇、村庄设置"), &TMAIN::N41Click);
    N9 = menu("N9", QStringLiteral("日常操作"));
    N10 = addCommand(N9, "N10", QStringLiteral("定购（销售）记录录入"), &TMAIN::N10Click);
    N38 = addCommand(N9, "N38", QStringLiteral("订购（销售）记录修改"), &TMAIN::N38Click);
    N26 = addCommand(N9, "N26", QStringLiteral("维修记录录入"), &TMAIN::N26Click);
    N39 = addCommand(N9, "N39", QStringLiteral("维修记录修改"), &TMAIN::N39Click);
    N27 = N9->addSeparator();
    N27->setObjectName(QStringLiteral("N27"));
    N28 = addCommand(N9, "N28", QStringLiteral("补收欠款"), &TMAIN::N28Click);
    N9->addSeparator();
    NJiexiu = addCommand(N9, "NJiexiu", QStringLiteral("接修登记"), &TMAIN::NJiexiuClick);
    NZaixiu = addCommand(N9, "NZaixiu", QStringLiteral("在修机器"), &TMAIN::NZaixiuClick);
    N29 = menu("N29", QStringLiteral("报表查询"));
    N30 = addCommand(N29, "N30", QStringLiteral("客户全部历史信息查询"), &TMAIN::N30Click);
    N34 = addCommand(N29, "N34", QStringLiteral("查询客户交款记录"), &TMAIN::N34Click);
    N5 = addCommand(N29, "N5", QStringLiteral("一日销售、维修及帐款情况一览"), &TMAIN::N5Click);
    N40 = addCommand(N29, "N40", QStringLiteral("销售、维修及帐款数据汇总"), &TMAIN::N40Click);
    N35 = menu("N35", QStringLiteral("系统帮助"));
    N36 = addCommand(N35, "N36", QStringLiteral("帮助主题"), &TMAIN::N36Click);
    N37 = addCommand(N35, "N37", QStringLiteral("关于"), &TMAIN::N37Click);

    RzToolbar1 = addToolBar(QStringLiteral("RzToolbar1"));
    RzToolbar1->setObjectName(QStringLiteral("RzToolbar1"));
    RzToolbar1->setMovable(false);
    RzToolbar1->setFixedHeight(60);
    RzToolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    RzToolbar1->setStyleSheet(QStringLiteral("QToolButton { color: blue; font-size: 14px; }"));
    auto spacer = [this](const char* name) {
        QAction* s = RzToolbar1->addSeparator();
        s->setObjectName(QString::fromLatin1(name));
    };
    // The menus are built before the toolbar because these buttons take over menu actions, here
    // N32, which must already exist.
    RzToolButton1 =
        addToolButton("RzToolButton1", QStringLiteral("客户资料设置"), QStringLiteral("客户资料的设置"), N32);
    RzToolButton2 =
        addToolButton("RzToolButton2", QStringLiteral("维修项目设置"), QStringLiteral("维修项目的设置"), N33);
    spacer("RzSpacer1");
    RzToolButton3 = addToolButton("RzToolButton3", QStringLiteral("定购(销售）记录录入"),
                                  QStringLiteral("录入销售的记录"), N10);
    RzToolButton4 =
        addToolButton("RzToolButton4", QStringLiteral("维修记录录入"), QStringLiteral("录入维修的记录"), N26);
    RzToolButton5 = addToolButton("RzToolButton5", QStringLiteral("补收欠款"),
                                  QStringLiteral("补收历史上所有的欠款"), N28);
    spacer("RzSpacer2");
    RzToolButton6 = addToolButton("RzToolButton6", QStringLiteral("客户信息查询"),
                                  QStringLiteral("查询客户的所有信息"), N30);
    spacer("RzSpacer3");
    RzToolButton7 = addToolButton("RzToolButton7", QStringLiteral("系统帮助"), QString(), nullptr,
                                  &TMAIN::RzToolButton7Click);
    spacer("RzSpacer4");
    RzToolButton8 =
        addToolButton("RzToolButton8", QStringLiteral("暂时离开"), QStringLiteral("暂时离开而不关闭软件"),
                      nullptr, &TMAIN::RzToolButton8Click);
    RzToolButton9 = addToolButton("RzToolButton9", QStringLiteral("退出"), QString(), nullptr,
                                  &TMAIN::RzToolButton9Click);
    const std::pair<QToolButton*, QStyle::StandardPixmap> icons[] = {
        {RzToolButton1, QStyle::SP_FileDialogDetailedView},
        {RzToolButton2, QStyle::SP_FileDialogListView},
        {RzToolButton3, QStyle::SP_FileDialogNewFolder},
        {RzToolButton4, QStyle::SP_BrowserReload},
        {RzToolButton5, QStyle::SP_DialogApplyButton},
        {RzToolButton6, QStyle::SP_FileDialogContentsView},
        {RzToolButton7, QStyle::SP_DialogHelpButton},
        {RzToolButton8, QStyle::SP_MediaPause},
        {RzToolButton9, QStyle::SP_DialogCloseButton}};
    for (const auto& [button, icon] : icons)
        button->setIcon(style()->standardIcon(icon));
    RzToolbar1->setIconSize(QSize(24, 24));

    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);
    // The picture and both titles are children of the viewport, as the child windows are, so
    // windows opened later lie above them. The event filter reports the viewport's own size
    // changes, which the main window's resizeEvent does not.
    QWidget* work = m_mdi->viewport();
    work->installEventFilter(this);
    Image1 = new QLabel(work);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The label stretches the picture to its own size, so layoutBackground only has to set the
    // label's geometry.
    Image1->setScaledContents(true);
    Image1->hide();
    QFont titleFont(QStringLiteral("华文行楷"));
    titleFont.setPixelSize(60);
    auto titleLabel = [&](const char* name, const QString& text) {
        auto* label = new QLabel(text, work);
        label->setObjectName(QString::fromLatin1(name));
        label->setFont(titleFont);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("color: yellow; background: transparent;"));
        // Clicks on a title go through to what lies behind it.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // With the height fixed first, adjustSize changes only the width to suit the text.
        // FormResize needs that width to centre the label.
        label->setFixedHeight(65);
        label->adjustSize();
        return label;
    };
    // Stays empty until applyShopName supplies the shop's name.
    Label1 = titleLabel("Label1", QString());
    Label2 = titleLabel("Label2", kProductLine);
    Image1->lower();

    RzStatusBar1 = statusBar();
    RzStatusBar1->setObjectName(QStringLiteral("RzStatusBar1"));
    RzStatusBar1->setFixedHeight(20);
    RzStatusBar1->setSizeGripEnabled(false);
    RzStatusPane1 = new QLabel(RzStatusBar1);
    RzStatusPane1->setObjectName(QStringLiteral("RzStatusPane1"));
    RzStatusPane1->setFixedWidth(227);
    RzStatusPane1->setAlignment(Qt::AlignCenter);
    RzMarqueeStatus1 = new MarqueeLabel(RzStatusBar1);
    RzMarqueeStatus1->setObjectName(QStringLiteral("RzMarqueeStatus1"));
    RzMarqueeStatus1->setFixedWidth(432);
    QFont marqueeFont = RzMarqueeStatus1->font();
    marqueeFont.setPixelSize(15);
    RzMarqueeStatus1->setFont(marqueeFont);
    RzClockStatus1 = new QLabel(RzStatusBar1);
    RzClockStatus1->setObjectName(QStringLiteral("RzClockStatus1"));
    RzClockStatus1->setFixedWidth(287);
    RzClockStatus1->setAlignment(Qt::AlignCenter);
    // The fixed widths of 227, 432 and 287 add up to 946 pixels, which fits the initial window
    // width of 1024.
    RzStatusBar1->addWidget(RzStatusPane1);
    RzStatusBar1->addWidget(RzMarqueeStatus1);
    RzStatusBar1->addWidget(RzClockStatus1);
    m_clock = new QTimer(this);
    auto tick = [this] {
        QDateTime now = QDateTime::currentDateTime();
        QLocale locale;
        // The long time format ends in the time-zone abbreviation, which means nothing to the shop.
        RzClockStatus1->setText(locale.toString(now.date(), QLocale::LongFormat) + QLatin1Char(' ') +
                                locale.toString(now.time(), QStringLiteral("HH:mm:ss")));
    };
    connect(m_clock, &QTimer::timeout, this, tick);
    m_clock->start(1000);
    // The first timeout comes a second after the start; this call fills the clock pane until then.
    tick();

    SaveDialog1.filter = QStringLiteral("BAK文件|*.BAK|所有文件|*.*");
    registerChildWindows(this);
    resize(1024, 700);
}

TMAIN::~TMAIN() {
    if (MAIN == this)
        MAIN = nullptr;
}

// Creates a menu command and returns its action, which the toolbar buttons and the permission
// table use later.
QAction* TMAIN::addCommand(QMenu* menu, const char* name, const QString& caption, void (TMAIN::*slot)()) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, slot);
    return action;
}

// Give either `runs` or `slot`; if both are given, `runs` wins. With `runs` a click triggers the
// menu's action, so button and menu item do the same thing. The button does not follow the
// action's enabled state, which is why setGuardedEnabled sets both.
QToolButton* TMAIN::addToolButton(const char* name, const QString& caption, const QString& hint,
                                  QAction* runs, void (TMAIN::*slot)()) {
    auto* button = new QToolButton(RzToolbar1);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setToolTip(hint);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    RzToolbar1->addWidget(button);
    if (runs)
        connect(button, &QToolButton::clicked, runs, &QAction::trigger);
    else if (slot)
        connect(button, &QToolButton::clicked, this, slot);
    return button;
}

// Second half of the set-up, to be called once DM1 exists. False means that the connection failed
// or the login was not accepted; the window has not been shown in either case. It is shown only
// after the login, except in test mode, where this returns before both.
bool TMAIN::FormCreate() {
    SaveDialog1.fileName = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    SaveDialog1.directory = backupFolder();
    QString error;
    bool connected = false;
    // Lets the data layer show a busy box without knowing any widget: the box comes back as a
    // shared_ptr<void> and lasts as long as that pointer is held. While the main window is still
    // hidden, the box gets no parent.
    DM1->longWork = [this](const QString& text) -> std::shared_ptr<void> {
        return BusyDialog::unlessShown(isVisible() ? this : nullptr, text);
    };
    // A save waiting for another workstation's: the window stays painted and says why.
    BusyDialog::showForWriteLockWaits();
    {
        // Converting a shop's old file takes a while; a file in our format opens at once.
        std::unique_ptr<BusyDialog> busy;
        // The file is examined before connecting, so that the box is already up while
        // connectDatabase does the conversion. It closes with this block, ahead of any message
        // below.
        if (databaseKind() == DatabaseKind::File && isJet4File(databasePath()))
            busy = std::make_unique<BusyDialog>(nullptr, QStringLiteral("正在转换旧的数据库，请稍候……"));
        connected = DM1->connectDatabase(&error);
    }
    // Taken whether or not the connection succeeded. After a failure its message, if there is one,
    // comes first and the general connection error second; after a success it is shown only if a
    // file was converted.
    const LegacyConversionNotice legacy = takeLegacyConversionNotice();
    if (!connected) {
        if (!legacy.message.isEmpty())
            Dialogs::error(nullptr, legacy.message, QStringLiteral("错误"));
        Dialogs::failure(nullptr, QStringLiteral("无法连接到指定的数据库！请重试！"), QStringLiteral("错误"),
                         error);
        return false;
    }
    if (legacy.converted)
        Dialogs::information(nullptr, legacy.message);
    IniFile ini = settingsFile();
    const ShopHeading shop = readShopHeading(ini);
    QString background = ini.readString(kProgramSection, QStringLiteral("背景"), defaultBackgroundPath());
    // The default passed to readString serves a missing entry; this test serves one that is
    // present but empty.
    if (background.isEmpty())
        background = defaultBackgroundPath();
    applySlogan(shop.slogan);
    applyShopName(shop.name);
    loadBackground(background);

    // The form is connected only when it is created here, so calling FormCreate again does not
    // make applyLogin run twice for one login.
    if (!loginform) {
        loginform = new Tloginform(this);
        connectLogin(loginform);
    }
    if (Dialogs::testMode())
        return true; // tests drive the login form themselves
    if (loginform->exec() != QDialog::Accepted)
        return false;
    showMaximized();
    return true;
}

// Builds the title from name, product line and version: a shop named 甲 gives 甲销售、维修及客户管理系统V4.69.
// The label takes its new width before FormResize runs, since the centring is calculated from it.
void TMAIN::applyShopName(const QString& shopName) {
    setWindowTitle(shopName + kProductLine + kVersion);
    Label1->setText(shopName);
    Label1->adjustSize();
    Label1->setFixedHeight(65);
    FormResize();
}

void TMAIN::applySlogan(const QString& slogan) {
    RzMarqueeStatus1->setText(slogan);
}

// Receives settingsSaved from the shop settings window and applies the values it is handed,
// without reading the settings file again.
void TMAIN::applyShopSettings(const QString& shopName, const QString& slogan) {
    applySlogan(slogan);
    applyShopName(shopName);
    Label1->hide();
    Label1->repaint();
    Label1->show();
}

// The picture is hidden first and shown again only if the new one could be read. A missing or
// unreadable file therefore leaves a plain work area and no message.
void TMAIN::loadBackground(const QString& path) {
    Image1->hide();
    QImageReader reader(path);
    // The format is found from the file's content, so a JPEG named .bmp still loads.
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull()) {
        Image1->setPixmap(QPixmap());
        return;
    }
    Image1->setPixmap(QPixmap::fromImage(image));
    layoutBackground();
    Image1->show();
    // Puts the picture behind its siblings: the two titles and any child windows already open.
    Image1->lower();
}

void TMAIN::layoutBackground() {
    Image1->setGeometry(m_mdi->viewport()->rect());
}

void TMAIN::FormResize() {
    // Integer division, rounding toward zero, over the window's outer size.
    int w = frameGeometry().width();
    int h = frameGeometry().height();
    // In a window of 1024 by 700 with both labels 65 high, Label1 goes to y = (700 - 260) / 2 =
    // 220 and Label2 to y = (700 - 65) / 2 = 317. A label 300 wide starts at x = 362; one wider
    // than the window gets a negative x and is cut off at both ends.
    Label1->move((w - Label1->width()) / 2, (h - 4 * Label1->height()) / 2);
    Label2->move((w - Label2->width()) / 2, (h - Label2->height()) / 2);
}

void TMAIN::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}

// Only observes: the event is passed on to the base class, so the viewport still handles its own
// resize.
bool TMAIN::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_mdi->viewport() && event->type() == QEvent::Resize)
        layoutBackground();
    return QMainWindow::eventFilter(watched, event);
}

// Finds a child window by its frame's title; the first match in creation order wins, so a caption
// stands for one window at most. showNormal also brings back a minimised or maximised window.
// False tells openChild to build a new one.
bool TMAIN::ActivateChildByCaption(const QString& caption) {
    for (QMdiSubWindow* sub : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        if (sub->windowTitle() != caption)
            continue;
        sub->showNormal();
        sub->setEnabled(true);
        sub->show();
        m_mdi->setActiveSubWindow(sub);
        sub->setFocus();
        return true;
    }
    return false;
}

// Returns the new content widget. Null means either that an open window was activated or that the
// factory made nothing, so a caller that needs the window itself has to look it up, as
// finishTicket does.
QWidget* TMAIN::openChild(const QString& caption, const std::function<QWidget*()>& create) {
    if (ActivateChildByCaption(caption))
        return nullptr;
    QWidget* window = create();
    if (!window)
        return nullptr;
    // Closing must destroy the window rather than hide it. ActivateChildByCaption would otherwise
    // find the hidden one and bring it back with its old contents, and the factory would not run
    // again.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(caption);
    // A size a window gives itself is its designed outer size; the work area would otherwise
    // size the frame to the content's hint.
    const QSize designed = window->testAttribute(Qt::WA_Resized) ? window->size() : QSize();
    QMdiSubWindow* sub = m_mdi->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The frame's title is the one compared when a window is looked up by caption.
    sub->setWindowTitle(caption);
    // Windows may ask for their place in the work area.
    QVariant pos = window->property("mdiPosition");
    if (pos.isValid())
        sub->move(pos.toPoint());
    sub->show();
    window->show();
    if (designed.isValid()) {
        // Never smaller than its content needs.
        const QSize frame = sub->size() - window->size();
        // The frame is what border and title bar add to the content. For a designed size of 640 by
        // 480, content needing 600 by 470 and a frame of 8 by 30, the need is 608 by 500 and the
        // result 640 by 500. The larger value is taken for width and height separately.
        sub->resize(designed.expandedTo(window->minimumSize().expandedTo(window->minimumSizeHint()) + frame));
    }
    m_mdi->setActiveSubWindow(sub);
    return window;
}

// Registering a caption again replaces its earlier factory.
void TMAIN::registerChild(const QString& caption, std::function<QWidget*()> create) {
    m_factories.insert(caption, std::move(create));
}

// A caption without a factory is ignored silently, so a key that differs from its registration
// shows up as a menu item that does nothing.
void TMAIN::openRegistered(const QString& caption) {
    auto it = m_factories.constFind(caption);
    if (it != m_factories.constEnd())
        openChild(caption, *it);
}

// The array follows the numeric order of Permission, whose values are taken to start at 1: value 8
// reads actions[7], which is N10. Adding or moving a permission means changing the same place
// here, or a right would switch the wrong command. `p` must lie between 1 and kPermissionCount.
QAction* TMAIN::guardedAction(Permission p) const {
    QAction* const actions[kPermissionCount] = {N2,  N3,  N12, N6,  N4,  N32, N33, N10, N26,
                                                N28, N30, N34, N38, N39, N5,  N40, N41};
    return actions[static_cast<int>(p) - 1];
}

// Null is a normal answer: it means that the permission's command has no toolbar button. Each
// button listed must be the one built with the action guardedAction returns for the same
// permission.
QToolButton* TMAIN::guardedButton(Permission p) const {
    switch (p) {
    case Permission::Customers:
        return RzToolButton1;
    case Permission::RepairItems:
        return RzToolButton2;
    case Permission::SalesEntry:
        return RzToolButton3;
    case Permission::RepairEntry:
        return RzToolButton4;
    case Permission::Arrears:
        return RzToolButton5;
    case Permission::History:
        return RzToolButton6;
    default:
        return nullptr;
    }
}

void TMAIN::setGuardedEnabled(Permission p, bool enabled) {
    guardedAction(p)->setEnabled(enabled);
    if (QToolButton* b = guardedButton(p))
        b->setEnabled(enabled);
    // The two counter commands, intake and machines in repair, have no permission of their own and
    // go with the right to enter repairs.
    if (p == Permission::RepairEntry) {
        NJiexiu->setEnabled(enabled);
        NZaixiu->setEnabled(enabled);
    }
}

// Runs on each loggedIn signal. It sets each permission in kAllPermissions to on or off, not just
// those granted, so a new login keeps nothing of the previous operator's rights.
void TMAIN::applyLogin(const QString& number, const Permissions& permissions) {
    RzStatusPane1->setText(QStringLiteral("当前用户为:") + number);
    for (Permission p : kAllPermissions)
        setGuardedEnabled(p, permissions.has(p));
    // The log shows what every operator did: for those who manage the operators.
    NLog->setEnabled(permissions.has(Permission::Operators));
}

void TMAIN::connectLogin(Tloginform* form) {
    connect(form, &Tloginform::loggedIn, this, &TMAIN::applyLogin);
}

// The key is the registered caption, which may differ from the menu text: this item reads
// 操作人员及权限设置, and N6 reads 历史数据清除 but opens 数据整理. Renaming a menu item needs no change here;
// renaming a registered caption does.
void TMAIN::N2Click() {
    openRegistered(QStringLiteral("操作人员设置"));
}
void TMAIN::NLogClick() {
    openRegistered(QStringLiteral("操作日志查询"));
}
void TMAIN::N11Click() {
    openRegistered(QStringLiteral("修改操作人员密码"));
}
void TMAIN::N7Click() {
    openRegistered(QStringLiteral("店铺名称设置"));
}
void TMAIN::N6Click() {
    openRegistered(QStringLiteral("数据整理"));
}
void TMAIN::N32Click() {
    openRegistered(QStringLiteral("客户档案"));
}
void TMAIN::N33Click() {
    openRegistered(QStringLiteral("维修项目设置"));
}
void TMAIN::N41Click() {
    openRegistered(QStringLiteral("乡镇、村庄设置"));
}
// The key starts with 订, as registered, while the menu item is written with 定. The menu's spelling
// would find no factory.
void TMAIN::N10Click() {
    openRegistered(QStringLiteral("订购（销售）记录录入"));
}
void TMAIN::N38Click() {
    openRegistered(QStringLiteral("订购（销售）记录修改"));
}
void TMAIN::N26Click() {
    openRegistered(QStringLiteral("维修记录录入"));
}
void TMAIN::N39Click() {
    openRegistered(QStringLiteral("维修记录修改"));
}
void TMAIN::N28Click() {
    openRegistered(QStringLiteral("补收欠款"));
}
void TMAIN::NJiexiuClick() {
    openRegistered(QStringLiteral("接修登记"));
}
void TMAIN::NZaixiuClick() {
    openRegistered(QStringLiteral("在修机器"));
}
void TMAIN::N30Click() {
    openRegistered(QStringLiteral("查询客户所有资料"));
}
void TMAIN::N34Click() {
    openRegistered(QStringLiteral("查询客户交款记录"));
}
void TMAIN::N5Click() {
    openRegistered(QStringLiteral("一日销售、维修及帐款情况一览"));
}
void TMAIN::N40Click() {
    openRegistered(QStringLiteral("销售、维修及帐款情况汇总"));
}

// close() goes through closeEvent, so leaving by this command brings the same question and backup
// as closing the window by its frame.
void TMAIN::N8Click() {
    close();
}
void TMAIN::RzToolButton9Click() {
    close();
}

void TMAIN::N36Click() {
    RzToolButton7Click();
}

// Serves the toolbar button and, through N36Click, the menu item. A file that exists but cannot be
// opened is passed over for the next; the warning appears only when neither opens.
void TMAIN::RzToolButton7Click() {
    // A shop's own help.chm first, else the program's user guide, each in its default viewer.
    for (const QString& help : {helpFilePath(), userGuidePath()})
        if (QFileInfo(help).isFile() && Desktop::openUrl(QUrl::fromLocalFile(help)))
            return;
    Dialogs::message(this, QStringLiteral("提示"),
                     QStringLiteral("无法打开系统帮助！\n程序目录中没有帮助文件，或者系统中没有能打开它的程序"
                                    "（如网页浏览器）。"),
                     Dialogs::Icon::Warning);
}

void TMAIN::N37Click() {
    // The about box is made by createStartupDialogs, after this window, so the pointer is tested
    // first.
    if (guanyu)
        guanyu->exec();
}

bool TMAIN::FormCloseQuery() {
    return Dialogs::message(this, QStringLiteral("系统提示"), QStringLiteral("确实要退出本系统吗？"),
                            Dialogs::Icon::Question, Dialogs::Buttons::OkCancel) == Dialogs::Result::Ok;
}

// Called once the operator has agreed to leave, and unable to stop the exit: after a failed backup
// it reports the error and returns, and closeEvent still accepts.
void TMAIN::FormClose() {
    QString error;
    bool backedUp = false;
    {
        BusyDialog busy(this, kBackupBusyText);
        backedUp = makeAutomaticBackup(DM1->ADOConnection1, &error);
    }
    if (!backedUp) {
        Dialogs::failure(this, QStringLiteral("备份数据失败，请重试！"), QStringLiteral("错误"), error);
        return;
    }
    // Where the copy lies: the program folder unless the shop lives in the user's data folder.
    const QString where = dataFolder() == programFolder()
                              ? QStringLiteral("软件安装目录下的“backup”文件夹下")
                              : QStringLiteral("“%1”文件夹下").arg(QDir::toNativeSeparators(backupFolder()));
    const QString made =
        QStringLiteral("退出系统前软件已经自动进行数据备份！，备份文件名称为当前日期，备份文件存放地址为") +
        where + QStringLiteral("。");
    // An operator without the backup right is told of the copy, not offered one that would not run.
    if (!N3->isEnabled()) {
        Dialogs::information(this, made);
        return;
    }
    const QString offer =
        made + QStringLiteral("您还需要再次手动备份，以便保留备份文件副本吗？点击“确定”再次进行备份，"
                              "点击“取消”不再次备份！");
    // OK runs the same command as the menu. The exit goes on afterwards even if the operator
    // cancels the save dialog there.
    if (Dialogs::message(this, QStringLiteral("提示"), offer, Dialogs::Icon::Question,
                         Dialogs::Buttons::OkCancel) == Dialogs::Result::Ok)
        N3Click();
}

// An ignored event keeps the window open. Otherwise the event is accepted only after FormClose
// returns, so the backup and its messages are finished while the window still exists.
void TMAIN::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

} // namespace sd
