/*
 * Suspends the program behind an application-modal dialog that asks for the login password twice:
 * once to lock and once to wake up. m_locked separates the two phases. BitBtn1Click sets it and
 * swaps the buttons and titles; from then on BitBtn2Click and reject do nothing, and BitBtn3Click
 * closes the dialog through accept once the password matches.
 */
#include "gui/security/Tguaqi.h"

#include "core/security/CurrentOperator.h"
#include "gui/ui/Dialogs.h"
#include "widgets/DialogFrame.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace sd {

Tguaqi::Tguaqi(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("guaqi"));
    setWindowTitle(QStringLiteral("暂时离开"));
    setDialogFrame(this, TitleButtons::None);
    setWindowModality(Qt::ApplicationModal);

    GroupBox1 = new QGroupBox(QStringLiteral("暂时离开"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Label1 = new QLabel(QStringLiteral("密码"), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    auto* row = new QHBoxLayout(GroupBox1);
    row->addWidget(Label1);
    row->addWidget(Edit1);

    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("离开"));
    BitBtn3 = button("BitBtn3", QStringLiteral("唤醒"));
    BitBtn2 = button("BitBtn2", QStringLiteral("取消"));
    BitBtn3->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn3);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);
    // Ties the dialog to its size hint, so it adapts when buttons are hidden or shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BitBtn1, &QPushButton::clicked, this, &Tguaqi::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tguaqi::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tguaqi::BitBtn3Click);
}

void Tguaqi::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Running FormShow for them would hide the wake-up button while the dialog is
    // locked.
    if (!event->spontaneous())
        FormShow();
}

void Tguaqi::FormShow() {
    Edit1->clear();
    BitBtn3->hide();
    // Auto-default is off for these buttons, so the one that Enter presses must be named
    // explicitly in each phase.
    BitBtn1->setDefault(true);
    Edit1->setFocus();
}

bool Tguaqi::passwordMatches() const {
    // Exactly as typed at login, letter case included.
    return Edit1->text() == CurrentOperator().LoginPassword;
}

void Tguaqi::BitBtn1Click() {
    if (!passwordMatches()) {
        Dialogs::error(this, QStringLiteral("对不起，密码错误！"));
        return;
    }
    m_locked = true;
    BitBtn3->show();
    BitBtn3->setDefault(true);
    GroupBox1->setTitle(QStringLiteral("唤醒系统"));
    setWindowTitle(QStringLiteral("唤醒系统"));
    BitBtn2->hide();
    BitBtn1->hide();
    // The password just typed must not stay in the field, or a click on BitBtn3 would unlock
    // without retyping it.
    Edit1->clear();
    Edit1->setFocus();
}

void Tguaqi::BitBtn2Click() {
    if (m_locked)
        return;
    // Calls the base class by name, because this class's own reject leads back to BitBtn2Click and
    // would recurse without end.
    QDialog::reject();
}

void Tguaqi::BitBtn3Click() {
    if (!m_locked)
        return;
    if (!passwordMatches()) {
        Dialogs::error(this, QStringLiteral("对不起，密码错误！"));
        return;
    }
    Dialogs::information(this, QStringLiteral("系统已被成功唤醒！"));
    accept();
}

// QDialog sends both Escape and a close request through reject, so ignoring it while locked keeps
// the dialog open in both cases.
void Tguaqi::reject() {
    if (!m_locked)
        BitBtn2Click();
}

} // namespace sd
