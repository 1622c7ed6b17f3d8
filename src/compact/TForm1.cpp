/*
 * A small fixed-size window with one button that compacts the database and one that closes it. The
 * work runs inside the click handler, which finds out whether the database is a file or on a
 * server, calls the matching compaction and then reports the result. Success closes the window;
 * failure is logged and leaves it open for another try.
 */
#include "compact/TForm1.h"

#include "common/FailureText.h"
#include "common/ProgramFolder.h"
#include "db/Compaction.h"
#include "db/DatabasePassword.h"
#include "widgets/BusyDialog.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace sd {

const QString TForm1::kTitle = QStringLiteral("ACCESS数据库压缩工具");

namespace {
void showMessage(QWidget* parent, const QString& caption, const QString& text, QMessageBox::Icon icon,
                 const QString& detail = {}) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.setDetailedText(detail);
    box.exec();
}
} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kTitle);
    setFixedSize(265, 167);

    Label1 = new QLabel(QStringLiteral("压缩前请把软件关闭！"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton), QStringLiteral("开始压缩"),
                              GroupBox1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("退出"),
                              GroupBox1);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));

    auto* buttons = new QHBoxLayout(GroupBox1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(GroupBox1);

    connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm1::BitBtn2Click);

    // Subtracting the window's own middle centres it: with an available area of 1920x1040 the
    // centre is (959,519), the window's is (132,83), so it moves to (827,436).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TForm1::BitBtn1Click() {
    // Override cursors stack, so this needs exactly one restore, done before any message box
    // appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    bool done = false;
    {
        // Lives only in this block, so it is gone before the result is shown.
        BusyDialog busy(this, QStringLiteral("正在压缩数据库，请稍候……"));
        // With no kind neither branch runs: done stays false and the failure path reports what
        // databaseKind left in error.
        const std::optional<DatabaseKind> kind = databaseKind(&error);
        if (kind == DatabaseKind::Server) {
            const ServerSettings settings = databaseServerSettings();
            done = CompactServerDatabase(settings, &error);
            if (!done)
                error = explainServerConnectFailure(settings, error);
        } else if (kind == DatabaseKind::File)
            done = CompactDatabaseFile(databasePath(), databasePassword(), &error);
    }
    QApplication::restoreOverrideCursor();
    if (done) {
        showMessage(this, QStringLiteral("提示"), QStringLiteral("数据库压缩成功！"),
                    QMessageBox::Information);
        close();
    } else {
        const QString text = QStringLiteral("数据库压缩失败，请重试！压缩前要确定关闭了使用中的软件！");
        logFailure(text, error);
        // The cause in Chinese, then the raw text.
        const QString cause = failureCause(error);
        // When failureCause returns the text unchanged it is shown once instead of twice.
        showMessage(this, QStringLiteral("错误"), text, QMessageBox::Critical,
                    cause == error ? error : cause + QLatin1Char('\n') + error);
    }
}

void TForm1::BitBtn2Click() {
    close();
}

} // namespace sd
