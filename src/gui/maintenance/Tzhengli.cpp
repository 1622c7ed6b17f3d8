/*
 * Deletes the history dated before a chosen day, behind a question and a safety copy. BitBtn1Click
 * runs the steps in a fixed order: look up what is unpaid, ask, copy the database, purge. A step
 * before the purge that fails or is declined ends the run with nothing deleted.
 */
#include "gui/maintenance/Tzhengli.h"

#include "core/data/DM1.h"
#include "core/maintenance/Backup.h"
#include "core/maintenance/Purge.h"
#include "gui/ui/ChildWindow.h"
#include "gui/ui/Dialogs.h"
#include "gui/ui/FirstShow.h"
#include "widgets/BusyDialog.h"

#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPoint>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace sd {

Tzhengli::Tzhengli(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("zhengli"));
    setWindowTitle(QStringLiteral("数据整理"));
    setProperty("mdiPosition", QPoint(310, 0));

    Label1 = new QLabel(QStringLiteral("历史数据删除（请谨慎操作）\n删除之前最好进行数据库备份"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label2 = new QLabel(QStringLiteral("删除"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker1->setDate(QDate::currentDate());
    Label3 = new QLabel(QStringLiteral("之前的历史流水数据"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));

    auto* sentence = new QHBoxLayout;
    sentence->addWidget(Label2);
    sentence->addWidget(DateTimePicker1);
    sentence->addWidget(Label3);
    sentence->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(sentence);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &Tzhengli::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tzhengli::BitBtn2Click);
    onFirstShow(this, [this] { FormShow(); });
}

// The window may be built well before it is first shown, for instance on the day before, so the
// date is taken afresh.
void Tzhengli::FormShow() {
    DateTimePicker1->setDate(QDate::currentDate());
}

void Tzhengli::BitBtn1Click() {
    QString error;
    // This query is shared; CustomerDialog loads its township and village lists through it. Its
    // result is gone after this line even when the user then cancels.
    DM1->ADOall->close();
    UnpaidBefore unpaid;
    // The unpaid figures are needed for the wording of the question, so they are fetched before
    // the user is asked.
    if (!unpaidBefore(DM1->ADOConnection1, DateTimePicker1->date(), &unpaid, &error)) {
        Dialogs::standardError(this, error);
        return;
    }
    // Cancel is the default button, so a stray Enter does not start the deletion.
    if (Dialogs::message(this, QStringLiteral("删除历史记录"), purgeQuestion(unpaid), Dialogs::Icon::Question,
                         Dialogs::Buttons::OkCancel, {}, Dialogs::Default::Reject) != Dialogs::Result::Ok)
        return;
    const QString label = QStringLiteral("清除前");
    QString kept;
    bool copied = false;
    {
        // The inner block closes the busy dialog before a message box opens, after success and
        // failure alike. The result is declared outside it for that reason.
        BusyDialog busy(this, kBackupBusyText);
        copied = keepSafetyCopy(DM1->ADOConnection1, label, &kept, &error);
    }
    // Without the copy there would be nothing to go back to, so a failed copy stops the purge.
    if (!copied) {
        Dialogs::failure(this, safetyCopyFailure(label, QStringLiteral("历史数据清除")),
                         Dialogs::kApplicationTitle, error);
        return;
    }
    if (!purgeHistoryBefore(DM1->ADOConnection1, DateTimePicker1->date(), &error)) {
        Dialogs::standardError(this, error);
        return;
    }
    // The notice is built from the same label and the value keepSafetyCopy put in kept, so it
    // refers to the copy made in this run.
    Dialogs::information(this, QStringLiteral("删除成功！\n") + safetyCopyNotice(label, kept));
}

void Tzhengli::BitBtn2Click() {
    closeChildWindow(this);
}

} // namespace sd
