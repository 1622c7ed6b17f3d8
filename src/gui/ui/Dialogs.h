#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace sd {

// Every message box and file chooser of the program goes through here. In test mode nothing
// is shown: answers and file names come from scripted queues and every message is recorded.
namespace Dialogs {

enum class Icon { None, Information, Warning, Error, Question };
enum class Buttons { Ok, OkCancel, YesNo };
enum class Result { Ok, Cancel, Yes, No };
// Which button Enter presses. Destructive questions default to the safe answer.
enum class Default { Accept, Reject };

struct Shown {
    QString caption;
    QString text;
    Icon icon;
    Buttons buttons;
    QString detail = {};
    Default defaultButton = Default::Accept;
};

// `detail` goes to the box's detail text (the cause of a failure, in its raw form too).
Result message(QWidget* parent, const QString& caption, const QString& text, Icon icon,
               Buttons buttons = Buttons::Ok, const QString& detail = {},
               Default defaultButton = Default::Accept);

// Shorthands for the usual boxes.
void information(QWidget* parent, const QString& text, const QString& caption = QStringLiteral("提示"));
void error(QWidget* parent, const QString& text, const QString& caption = QStringLiteral("提示"),
           const QString& detail = {});
bool question(QWidget* parent, const QString& text, const QString& caption = QStringLiteral("系统提示"),
              Default defaultButton = Default::Accept);
// A failure with a fixed text of its own: the cause of `rawError` in Chinese and the raw text
// follow as detail, and the raw text goes to the log.
void failure(QWidget* parent, const QString& text, const QString& caption, const QString& rawError);
// The detail shown under a fixed failure text: the Chinese cause, then the raw text.
QString failureDetail(const QString& rawError);
// The standard error box of a failed command or a failed save: the cause in Chinese, error icon,
// OK, application title; the raw text of SQLite or the OS as detail and in the log.
void standardError(QWidget* parent, const QString& rawError);

inline const QString kApplicationTitle = QStringLiteral("电脑公司销售、维修及客户管理系统");

// A save or open dialog with a filter list of "label|pattern|label|pattern" pairs, a 1-based
// filter index that it keeps between uses, and the chosen file name.
struct FileDialog {
    QString filter;
    int filterIndex = 1;
    QString fileName;
    bool confirmOverwrite = true;
    // Where the dialog starts while fileName names no folder.
    QString directory = {};

    // False when the user cancels.
    bool executeSave(QWidget* parent);
    bool executeOpen(QWidget* parent);
};

// The entries of a file dialog's type list: "文本|*.TXT|CSV|*.CSV" -> "文本 (*.TXT)", "CSV (*.CSV)".
QStringList nameFilters(const QString& filter);

// Test mode.
void setTestMode(bool on);
bool testMode();
void pushAnswer(Result answer); // the next question's answer; Ok when the queue is empty
// The next file dialog's answer: a file name and filter index (0 keeps the dialog's), or a cancel.
void pushFileName(const QString& fileName, int filterIndex = 0);
void pushFileCancel();
QList<Shown> shown();
QStringList shownTexts();
void clearShown();
// Runs when the next message is shown in test mode (after it is recorded), e.g. to check state.
void setOnShown(const std::function<void(const Shown&)>& hook);

} // namespace Dialogs
} // namespace sd
