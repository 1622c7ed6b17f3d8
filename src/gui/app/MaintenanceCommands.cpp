/*
 * Runs the main window's commands that treat the database as a whole, and the lock screen. Backup,
 * restore and the copy made before initialisation each work in a block of their own under a
 * BusyDialog, so that the busy box is gone before the result is reported. Restore and
 * initialisation ask first, with refusal as the default answer.
 */
#include "gui/app/TMAIN.h"

#include "common/ProgramFolder.h"
#include "core/data/DM1.h"
#include "core/maintenance/Backup.h"
#include "core/maintenance/Initialise.h"
#include "core/maintenance/Restore.h"
#include "gui/security/Tguaqi.h"
#include "widgets/BusyDialog.h"

namespace sd {

namespace {
// The main window's open dialog for restore; like the save dialog it keeps its last choice.
Dialogs::FileDialog& OpenDialog1() {
    static Dialogs::FileDialog dialog{QStringLiteral("BAK文件|*.BAK|所有文件|*.*"), 1, QString(), false};
    return dialog;
}
} // namespace

void TMAIN::N3Click() {
    // The target is the chosen name plus ".bak", replaced without asking.
    SaveDialog1.confirmOverwrite = false;
    // A cancelled dialog and an empty name both end the command without a message.
    if (!SaveDialog1.executeSave(this) || SaveDialog1.fileName.isEmpty())
        return;
    // FormCreate proposes the current date as the name, so on 5 March 2024 an unchanged proposal
    // gives a file named 2024-03-05.bak.
    const QString target = SaveDialog1.fileName + QStringLiteral(".bak");
    QString error;
    bool made = false;
    {
        BusyDialog busy(this, kBackupBusyText);
        made = backupDatabaseFile(DM1->ADOConnection1, target, &error);
    }
    if (made)
        Dialogs::information(this, QStringLiteral("备份数据成功！"), QStringLiteral("提示！"));
    else
        Dialogs::failure(this, QStringLiteral("备份数据失败，请重试！!"), QStringLiteral("错误！"), error);
}

void TMAIN::N12Click() {
    if (Dialogs::message(this, QStringLiteral("数据恢复"),
                         QStringLiteral("数据库恢复将要覆盖原来数据库中所有的数据，继续吗？"),
                         Dialogs::Icon::Question, Dialogs::Buttons::OkCancel, {},
                         Dialogs::Default::Reject) != Dialogs::Result::Ok)
        return;
    Dialogs::FileDialog& dialog = OpenDialog1();
    // Set on every run, so the dialog starts in the backup folder even if the last restore came
    // from elsewhere.
    dialog.directory = backupFolder();
    if (!dialog.executeOpen(this) || dialog.fileName.isEmpty())
        return;
    QString error;
    QString kept;
    bool restored = false;
    {
        BusyDialog busy(this, QStringLiteral("正在恢复数据，请稍候……"));
        // The call fills `kept`, from which the success message tells the operator about the copy
        // of the former data.
        restored = restoreDatabaseFile(*DM1, dialog.fileName, &error, &kept);
    }
    if (restored)
        Dialogs::information(this,
                             QStringLiteral("恢复数据成功！\n") + safetyCopyNotice(kBeforeRestore, kept),
                             QStringLiteral("提示！"));
    else
        Dialogs::failure(this, QStringLiteral("恢复数据失败，请重试！!"), QStringLiteral("错误！"), error);
}

void TMAIN::N4Click() {
    if (Dialogs::message(
            this, QStringLiteral("数据初始化"),
            QStringLiteral(
                "确实进行数据初始化？如果进行本项操作，将要清空数据库中的全部内容！该操作不可恢复！"),
            Dialogs::Icon::Question, Dialogs::Buttons::OkCancel, {},
            Dialogs::Default::Reject) != Dialogs::Result::Ok)
        return;
    // One label serves the safety copy, the text shown if it fails and the final notice, so all
    // three speak of the same copy.
    const QString label = QStringLiteral("初始化前");
    QString error;
    QString kept;
    bool copied = false;
    {
        BusyDialog busy(this, kBackupBusyText);
        copied = keepSafetyCopy(DM1->ADOConnection1, label, &kept, &error);
    }
    // Without a safety copy nothing is cleared: initialiseDatabase is reached only once the copy
    // has been made, as it is the way back to the old data.
    if (!copied) {
        Dialogs::failure(this, safetyCopyFailure(label, QStringLiteral("数据初始化")),
                         Dialogs::kApplicationTitle, error);
        return;
    }
    if (!initialiseDatabase(DM1->ADOConnection1, &error)) {
        Dialogs::standardError(this, error);
        return;
    }
    Dialogs::information(this, QStringLiteral("初始化成功！\n") + safetyCopyNotice(label, kept),
                         QStringLiteral("提示！"));
}

void TMAIN::RzToolButton8Click() {
    // No owner: the lock screen blocks the main window and every child window while open.
    Tguaqi lock;
    // exec() runs its own event loop, so this handler returns only when the lock screen closes,
    // while timers such as the clock's go on firing.
    lock.exec();
}

} // namespace sd
