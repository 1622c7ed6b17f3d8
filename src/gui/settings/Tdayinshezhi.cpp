/*
 * Edits the shop settings kept in the program section of the settings file. FormShow loads the
 * values into the controls and BitBtn1Click writes them all back, so the hidden port and footer
 * controls must be loaded too, or a save would overwrite their stored values. The background
 * picture is also stored at once by Button1Click. Two signals tell listeners of a chosen picture
 * and of a complete save.
 */
#include "gui/settings/Tdayinshezhi.h"

#include "common/IniFile.h"
#include "core/counter/SlipPaper.h"
#include "gui/ui/ChildWindow.h"
#include "gui/ui/FirstShow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPoint>
#include <QPushButton>
#include <QVBoxLayout>

namespace sd {

// Points to the window created last, and is null again once that one is destroyed.
Tdayinshezhi* dayinshezhi = nullptr;

namespace {
// These texts are the keys in the settings file, not just captions. Renaming one leaves the value
// saved under the old key unread.
const QString kShopName = QStringLiteral("店铺名称");
const QString kSlogan = QStringLiteral("广告语");
const QString kBackground = QStringLiteral("背景");
const QString kPort = QStringLiteral("打印端口");
const QString kFooter = QStringLiteral("小票尾");
} // namespace

Tdayinshezhi::Tdayinshezhi(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dayinshezhi"));
    dayinshezhi = this;
    setWindowTitle(QStringLiteral("小票打印设置"));
    setProperty("mdiPosition", QPoint(330, 0));
    // Registered before the controls exist; FormShow fills them, so it must wait until the window
    // is shown.
    onFirstShow(this, [this] { FormShow(); });

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, GroupBox1);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(GroupBox1);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    Label2 = label("Label2", QStringLiteral("公司名称"));
    Edit1 = edit("Edit1");
    Label5 = label("Label5", QStringLiteral("背景图片"));
    Edit4 = edit("Edit4");
    Button1 = new QPushButton(QStringLiteral("..."), GroupBox1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFixedWidth(28);
    Label3 = label("Label3", QStringLiteral("滚动字幕"));
    Edit2 = edit("Edit2");
    auto* fields = new QGridLayout(GroupBox1);
    fields->addWidget(Label2, 0, 0);
    fields->addWidget(Edit1, 0, 1, 1, 2);
    fields->addWidget(Label5, 1, 0);
    fields->addWidget(Edit4, 1, 1);
    fields->addWidget(Button1, 1, 2);
    fields->addWidget(Label3, 2, 0);
    fields->addWidget(Edit2, 2, 1, 1, 2);
    LabelSlipPaper = label("LabelSlipPaper", QStringLiteral("单据纸张"));
    ComboSlipPaper = new QComboBox(GroupBox1);
    ComboSlipPaper->setObjectName(QStringLiteral("ComboSlipPaper"));
    // The data beside each text is what BitBtn1Click writes, so the wording can change without
    // touching saved settings. The order matters: FormShow selects A4 as index 0 and the receipt
    // as index 1.
    ComboSlipPaper->addItem(QStringLiteral("A4纸（两联）"), kSlipPaperA4);
    ComboSlipPaper->addItem(QStringLiteral("小票纸（一联）"), kSlipPaperReceipt);
    fields->addWidget(LabelSlipPaper, 3, 0);
    fields->addWidget(ComboSlipPaper, 3, 1, 1, 2);

    // Holders of the receipt port and footer; kept in the settings file but not shown.
    Label1 = new QLabel(QStringLiteral("打印端口"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->hide();
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->hide();
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->hide();

    BitBtn1 = new QPushButton(QStringLiteral("保存"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);
    setFixedSize(342, 257);

    connect(Button1, &QPushButton::clicked, this, &Tdayinshezhi::Button1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &Tdayinshezhi::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tdayinshezhi::BitBtn2Click);
}

// The test matters when a newer window has taken the pointer over: destroying the older one must
// not clear it.
Tdayinshezhi::~Tdayinshezhi() {
    if (dayinshezhi == this)
        dayinshezhi = nullptr;
}

void Tdayinshezhi::FormShow() {
    Edit4->clear();
    // Emptied first, so a second call does not list the ports twice.
    ComboBox1->clear();
    ComboBox1->addItems(
        {QStringLiteral("lpt1"), QStringLiteral("lpt2"), QStringLiteral("lpt3"), QStringLiteral("lpt4")});
    const IniFile ini = settingsFile();
    Edit1->setText(ini.readString(kProgramSection, kShopName, QString()));
    Edit2->setText(ini.readString(kProgramSection, kSlogan, QString()));
    Edit4->setText(ini.readString(kProgramSection, kBackground, QString()));
    // Set after addItems, because filling an empty combo box selects its first item and would
    // replace this text. The box is editable, so a port outside the list, such as "com1", is kept
    // as well.
    ComboBox1->setEditText(ini.readString(kProgramSection, kPort, QStringLiteral("lpt1")));
    Memo1->setPlainText(ini.readString(kProgramSection, kFooter, QStringLiteral("欢迎您再次光临！")));
    // Any paper other than the receipt selects index 0, the A4 entry.
    ComboSlipPaper->setCurrentIndex(readSlipPaper(ini) == SlipPaper::Receipt ? 1 : 0);
}

void Tdayinshezhi::Button1Click() {
    // A confirmed choice replaces the text; otherwise the box keeps what it had, including a path
    // typed by hand.
    if (OpenDialog2.executeOpen(this) && !OpenDialog2.fileName.isEmpty())
        Edit4->setText(OpenDialog2.fileName);
    // Cancel too: the picture named by the box is stored and shown at once.
    if (!settingsFile().writeString(kProgramSection, kBackground, Edit4->text()))
        Dialogs::error(this, QStringLiteral("保存失败！"));
    // Sent whether or not the write succeeded, so listeners get the path in both cases.
    emit backgroundChosen(Edit4->text());
}

void Tdayinshezhi::BitBtn1Click() {
    const QString port = ComboBox1->currentText();
    // The port box is hidden, so its text is what FormShow loaded. An empty port refuses the whole
    // save before anything is written.
    if (port.isEmpty()) {
        Dialogs::error(this, QStringLiteral("信息不完整！"));
        return;
    }
    const IniFile ini = settingsFile();
    // A value takes one line in an INI file, so the footer's line breaks are dropped: "a" and "b"
    // on two lines are saved as "ab".
    const QString footer = Memo1->toPlainText().split(QLatin1Char('\n')).join(QString());
    const std::pair<QString, QString> values[] = {{kPort, port},
                                                  {kShopName, Edit1->text()},
                                                  {kSlogan, Edit2->text()},
                                                  {kBackground, Edit4->text()},
                                                  {kFooter, footer},
                                                  {kSlipPaperKey, ComboSlipPaper->currentData().toString()}};
    // The keys are written one by one, and the first failure ends the save with the earlier ones
    // already stored. If the slogan fails, the port and shop name are new while the background,
    // footer and paper keep their old values.
    for (const auto& [key, value] : values) {
        if (!ini.writeString(kProgramSection, key, value)) {
            Dialogs::error(this, QStringLiteral("保存失败！"));
            return;
        }
    }
    Dialogs::information(this, QStringLiteral("保存成功！"));
    // Reached only after every key was written. It carries the shop name and slogan alone; a
    // picture is announced by Button1Click.
    emit settingsSaved(Edit1->text(), Edit2->text());
}

void Tdayinshezhi::BitBtn2Click() {
    closeChildWindow(this);
}

} // namespace sd
