/*
 * Runs the login dialog: a show made by the program reloads the operators from the database into
 * the number box, and a proven password fills CurrentOperator and emits loggedIn. m_operators and
 * the entries of the number box are filled together in one order, so the index from selectedEntry
 * serves for both. Typing or picking a number looks up the name through showOperatorName, while
 * eventFilter turns Enter and loss of focus into the check of a finished number. m_loading is set
 * while code changes the number box, which keeps its signals from starting lookups.
 */
#include "gui/security/Tloginform.h"

#include "core/data/DM1.h"
#include "core/security/CurrentOperator.h"
#include "core/security/PasswordHash.h"
#include "gui/ui/Dialogs.h"
#include "widgets/DialogFrame.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace sd {

// Starts null, and the constructor does not assign it.
Tloginform* loginform = nullptr;

namespace {
// Compares two numbers with only A to Z folded to lower case: 'A' (65) plus 32 is 'a' (97), so
// "Op1" equals "oP1". Other letters must match exactly, so "É" and "é" differ.
bool equalsIgnoringAsciiCase(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        QChar x = a[i], y = b[i];
        if (x >= QLatin1Char('A') && x <= QLatin1Char('Z'))
            x = QChar(x.unicode() + 32);
        if (y >= QLatin1Char('A') && y <= QLatin1Char('Z'))
            y = QChar(y.unicode() + 32);
        if (x != y)
            return false;
    }
    return true;
}
} // namespace

Tloginform::Tloginform(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("loginform"));
    setWindowTitle(QStringLiteral("进入系统"));
    setDialogFrame(this, TitleButtons::Close);
    setStyleSheet(QStringLiteral("QDialog#loginform { background-color: #C0DCC0; }"));

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    cbusername = new QComboBox(GroupBox1);
    cbusername->setObjectName(QStringLiteral("cbusername"));
    cbusername->setEditable(true);
    // Keeps Enter from adding the typed text as an entry, which would break the match between the
    // entries and m_operators.
    cbusername->setInsertPolicy(QComboBox::NoInsert);
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    Edit1->setFocusPolicy(Qt::ClickFocus);
    edtpassword = new QLineEdit(GroupBox1);
    edtpassword->setObjectName(QStringLiteral("edtpassword"));
    edtpassword->setEchoMode(QLineEdit::Password);
    Label3 = new QLabel(QStringLiteral("系统管理员初始密码为 空"), GroupBox1);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));

    auto* grid = new QGridLayout(GroupBox1);
    grid->addWidget(new QLabel(QStringLiteral("操作员编号"), GroupBox1), 0, 0);
    grid->addWidget(cbusername, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("操作员姓名"), GroupBox1), 1, 0);
    grid->addWidget(Edit1, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("操作员密码"), GroupBox1), 2, 0);
    grid->addWidget(edtpassword, 2, 1);
    grid->addWidget(Label3, 3, 0, 1, 2);

    button1 = new QPushButton(QStringLiteral("进入"), this);
    button1->setObjectName(QStringLiteral("button1"));
    // Without autoDefault, Enter does not press a button by itself; eventFilter decides what Enter
    // does in the number and password boxes.
    button1->setAutoDefault(false);
    button2 = new QPushButton(QStringLiteral("退出"), this);
    button2->setObjectName(QStringLiteral("button2"));
    button2->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(button1);
    buttons->addWidget(button2);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);

    setTabOrder(cbusername, Edit1);
    setTabOrder(Edit1, edtpassword);
    setTabOrder(edtpassword, button1);
    setTabOrder(button1, button2);

    connect(cbusername, &QComboBox::editTextChanged, this, &Tloginform::cbusernameChange);
    connect(cbusername, &QComboBox::activated, this, &Tloginform::cbusernamePick);
    connect(button1, &QPushButton::clicked, this, &Tloginform::Button1Click);
    connect(button2, &QPushButton::clicked, this, &Tloginform::Button2Click);
    cbusername->installEventFilter(this);
    edtpassword->installEventFilter(this);
    // Not resizable: nothing in it grows, and a resizable window gets a maximise button.
    setFixedSize(sizeHint().expandedTo(QSize(300, 200)));
}

void Tloginform::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimised window.
    // Reloading then would wipe a half-typed password.
    if (!event->spontaneous())
        FormShow();
}

void Tloginform::FormShow() {
    // Filling the box can emit editTextChanged several times, and the flag stops a database lookup
    // for each. Both ways out must reset it, or the name would no longer follow the typed number.
    m_loading = true;
    cbusername->clear();
    QString error;
    std::optional<QList<Operator>> operators = OperatorStore::all(DM1->ADOConnection1, &error);
    // No value means the query failed, not that there are no operators. The list is emptied
    // because the box already is, so the two stay the same length.
    if (!operators) {
        m_operators.clear();
        m_loading = false;
        Dialogs::standardError(this, error);
        return;
    }
    m_operators = *operators;
    for (const Operator& op : m_operators)
        cbusername->addItem(op.number);
    cbusername->setCurrentIndex(cbusername->count() > 0 ? 0 : -1);
    edtpassword->clear();
    m_loading = false;
    cbusername->setFocus();
    // Cleared first, so a failed lookup leaves the name blank. The explicit call is needed because
    // signals were ignored while loading.
    Edit1->clear();
    showOperatorName();
}

void Tloginform::showOperatorName() {
    QString error;
    // The result has two levels: an empty outer one is a failed query, an empty inner one means no
    // operator has this number. The latter just blanks the name, as is normal halfway through
    // typing.
    const auto found = OperatorStore::find(DM1->ADOConnection1, cbusername->currentText(), &error);
    if (!found) {
        Dialogs::standardError(this, error);
        return;
    }
    Edit1->setText(*found ? (*found)->name : QString());
}

// Typing shows the name of the number typed so far; the number is checked once it is complete
// (Enter, leaving the box, or a pick), never per keystroke.
void Tloginform::cbusernameChange() {
    if (m_loading)
        return;
    showOperatorName();
}

void Tloginform::cbusernamePick() {
    if (m_loading)
        return;
    showOperatorName();
    edtpassword->setFocus();
}

void Tloginform::cbusernameEnter() {
    // An unknown number is refused before the focus moves; a known one goes on to cbusernameExit
    // through the focus change.
    if (selectedEntry() < 0) {
        refuseUnknownUser();
        return;
    }
    edtpassword->setFocus(); // leaving the box selects the entry
}

// Returns the index of the first entry that matches the text, or -1. It reads the text and not
// currentIndex, which can still name an earlier entry while the user types.
int Tloginform::selectedEntry() const {
    const QString text = cbusername->currentText();
    for (int i = 0; i < cbusername->count(); ++i) {
        if (equalsIgnoringAsciiCase(cbusername->itemText(i), text))
            return i;
    }
    return -1;
}

void Tloginform::refuseUnknownUser() {
    Dialogs::error(this, QStringLiteral("不存在的用户！"));
    cbusername->setFocus();
    cbusername->lineEdit()->selectAll();
}

void Tloginform::cbusernameExit() {
    int entry = selectedEntry();
    if (entry >= 0) {
        // A number typed in another letter case takes the entry's spelling: "ADMIN" becomes
        // "admin" if the entry reads so. Button1Click later copies this text into CurrentOperator.
        if (cbusername->currentText() != cbusername->itemText(entry)) {
            m_loading = true;
            cbusername->setCurrentIndex(entry);
            cbusername->setEditText(cbusername->itemText(entry));
            m_loading = false;
        }
        return;
    }
    // Complains only if the focus went to the password box. Moving to the exit button or to
    // another program must not raise a message and pull the focus back.
    if (QApplication::focusWidget() == edtpassword)
        refuseUnknownUser();
}

void Tloginform::Button1Click() {
    int entry = selectedEntry();
    if (entry < 0) {
        refuseUnknownUser();
        return;
    }
    Operator& op = m_operators[entry];
    const QString stored = op.storedPassword;
    const QString typed = edtpassword->text();
    if (!CheckOperatorPassword(stored, typed, false)) {
        ++m_wrong;
        // Wrong passwords one to four clear the box for another try; the fifth makes m_wrong 5 and
        // rejects the dialog. An unknown number does not count.
        if (m_wrong > 4) {
            Dialogs::error(this, QStringLiteral("密码错误超过五次，软件将被关闭！"));
            reject();
            return;
        }
        Dialogs::error(this, QStringLiteral("密码错误，请重新输入！"));
        edtpassword->clear();
        return;
    }
    // A password still stored as typed is replaced by its hash the moment it is proven.
    if (!stored.isEmpty() && !isPasswordHash(stored)) {
        // An empty stored password skips this step. A failed rewrite is reported but does not stop
        // the login, since the password is already proven.
        const OperatorResult upgraded =
            OperatorStore::upgradePlainPassword(DM1->ADOConnection1, op.number, stored);
        if (upgraded.ok)
            op.storedPassword = QString();
        else
            Dialogs::standardError(this, upgraded.error);
    }
    // CurrentOperator is filled before the signal, so connected slots can already read it; closing
    // the dialog comes last.
    CurrentOperator().Number = cbusername->currentText();
    CurrentOperator().LoginPassword = typed;
    emit loggedIn(CurrentOperator().Number, op.permissions);
    accept();
}

void Tloginform::Button2Click() {
    reject();
}

bool Tloginform::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtpassword && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Button1Click();
            // Returning true ends the key here, so it reaches neither the box nor the dialog's own
            // handling of Enter.
            return true;
        }
    }
    if (watched == cbusername && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            cbusernameEnter();
            return true;
        }
    }
    if (watched == cbusername && event->type() == QEvent::FocusOut) {
        auto* focus = static_cast<QFocusEvent*>(event);
        // Opening the drop-down list takes the focus with the popup reason and does not count as
        // leaving the box.
        if (focus->reason() != Qt::PopupFocusReason && !cbusername->hasFocus())
            cbusernameExit();
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace sd
