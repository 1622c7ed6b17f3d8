/*
 * Every box ends up in message() and every file chooser in runFileDialog(). Both look at the
 * shared TestState first and, in test mode, answer from its queues without creating a widget. The
 * failure functions write the raw error to the log before they show the box, which blocks until it
 * is closed. Test answers have to be queued after setTestMode, because that call starts from an
 * empty state.
 */
#include "gui/ui/Dialogs.h"

#include "common/FailureText.h"
#include "widgets/DialogFrame.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QQueue>

namespace sd::Dialogs {

namespace {

struct FileAnswer {
    bool cancel = false;
    QString fileName;
    int filterIndex = 0;
};

struct TestState {
    bool on = false;
    QQueue<Result> answers;
    QQueue<FileAnswer> files;
    QList<Shown> shown;
    std::function<void(const Shown&)> hook;
};

TestState& state() {
    static TestState s;
    return s;
}

QMessageBox::Icon toQt(Icon icon) {
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// `d` is both input and result. It is written only on acceptance, so a cancel keeps the previous
// file name and filter index for the next use.
bool runFileDialog(FileDialog& d, QWidget* parent, bool save) {
    TestState& s = state();
    if (s.on) {
        // An empty queue means cancel here, whereas message() takes an empty queue as Ok.
        FileAnswer a = s.files.isEmpty() ? FileAnswer{true, {}, 0} : s.files.dequeue();
        if (a.cancel)
            return false;
        d.fileName = a.fileName;
        if (a.filterIndex > 0)
            d.filterIndex = a.filterIndex;
        return true;
    }
    QFileDialog dialog(parent);
    setDialogFrame(&dialog, TitleButtons::CloseMaximise);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QStringList filters = nameFilters(d.filter);
    dialog.setNameFilters(filters);
    // filterIndex counts from 1: 2 selects filters[1]. A value outside the list is ignored and the
    // dialog keeps its own initial choice.
    if (d.filterIndex >= 1 && d.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[d.filterIndex - 1]);
    if (!save || !d.confirmOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ReadOnly, false);
    // Set before selectFile, because a file name with a full path moves the dialog to its own
    // folder and must have the last word.
    if (!d.directory.isEmpty())
        dialog.setDirectory(d.directory);
    if (!d.fileName.isEmpty())
        dialog.selectFile(d.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    d.fileName = dialog.selectedFiles().first();
    // Back to counting from 1: choosing the second entry gives index 1 and stores 2. A filter not
    // found in the list gives -1 and leaves filterIndex as it was.
    int index = filters.indexOf(dialog.selectedNameFilter());
    if (index >= 0)
        d.filterIndex = index + 1;
    return true;
}

} // namespace

QStringList nameFilters(const QString& filter) {
    QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Takes label and pattern in pairs. A last label without a pattern is dropped, so "A|*.A|B"
    // gives one entry, and an empty filter gives none.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        // Qt separates patterns by spaces: "*.XLS;*.XLSX" becomes "(*.XLS *.XLSX)".
        const QString patterns = QLatin1Char('(') +
                                 QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                                 QLatin1Char(')');
        // A label that already shows its patterns ("Excel 2007 (*.XLSX)") is not given them twice.
        out << (parts[i].endsWith(patterns, Qt::CaseInsensitive) ? parts[i]
                                                                 : parts[i] + QLatin1Char(' ') + patterns);
    }
    return out;
}

Result message(QWidget* parent, const QString& caption, const QString& text, Icon icon, Buttons buttons,
               const QString& detail, Default defaultButton) {
    TestState& s = state();
    if (s.on) {
        Shown shown{caption, text, icon, buttons, detail, defaultButton};
        s.shown << shown;
        // Runs before an answer is taken from the queue, so the hook can still push the answer to
        // this very box.
        if (s.hook)
            s.hook(shown);
        // A box with a single button uses up no queued answer. With No queued, an error box
        // followed by a Yes/No question leaves the No for the question.
        if (buttons == Buttons::Ok)
            return Result::Ok;
        Result answer = s.answers.isEmpty() ? Result::Ok : s.answers.dequeue();
        // Lets the default Ok of an empty queue accept a Yes/No box as well. Other answers are
        // returned as they were pushed.
        if (buttons == Buttons::YesNo && answer == Result::Ok)
            answer = Result::Yes;
        return answer;
    }
    QMessageBox box(toQt(icon), caption, text, QMessageBox::NoButton, parent);
    setDialogFrame(&box, TitleButtons::Close);
    if (!detail.isEmpty())
        box.setDetailedText(detail);
    const bool reject = defaultButton == Default::Reject;
    switch (buttons) {
    case Buttons::Ok:
        box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        break;
    case Buttons::OkCancel: {
        QPushButton* ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        QPushButton* cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        box.setDefaultButton(reject ? cancel : ok);
        break;
    }
    case Buttons::YesNo: {
        QPushButton* yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
        box.setDefaultButton(reject ? no : yes);
        break;
    }
    }
    box.exec();
    // Only the accepting button gives Ok or Yes. Closing the box in another way, such as with
    // Escape, counts as Cancel or No.
    QMessageBox::ButtonRole role = box.buttonRole(box.clickedButton());
    switch (buttons) {
    case Buttons::Ok:
        return Result::Ok;
    case Buttons::OkCancel:
        return role == QMessageBox::AcceptRole ? Result::Ok : Result::Cancel;
    case Buttons::YesNo:
        return role == QMessageBox::YesRole ? Result::Yes : Result::No;
    }
    return Result::Cancel;
}

void information(QWidget* parent, const QString& text, const QString& caption) {
    message(parent, caption, text, Icon::Information);
}

void error(QWidget* parent, const QString& text, const QString& caption, const QString& detail) {
    message(parent, caption, text, Icon::Error, Buttons::Ok, detail);
}

// Shows OK and Cancel, so a test has to push Ok to accept: a pushed Yes is not translated for
// these buttons and gives false.
bool question(QWidget* parent, const QString& text, const QString& caption, Default defaultButton) {
    return message(parent, caption, text, Icon::Question, Buttons::OkCancel, {}, defaultButton) == Result::Ok;
}

// When failureCause returns the raw text unchanged, it is shown once instead of twice.
QString failureDetail(const QString& rawError) {
    const QString cause = failureCause(rawError);
    return cause == rawError ? rawError : cause + QLatin1Char('\n') + rawError;
}

void failure(QWidget* parent, const QString& text, const QString& caption, const QString& rawError) {
    logFailure(text, rawError);
    message(parent, caption, text, Icon::Error, Buttons::Ok, failureDetail(rawError));
}

void standardError(QWidget* parent, const QString& rawError) {
    logFailure(kApplicationTitle, rawError);
    const QString cause = failureCause(rawError);
    // The cause is the main text here, so the raw text is added as detail only where it says
    // something different.
    message(parent, kApplicationTitle, cause, Icon::Error, Buttons::Ok,
            cause == rawError ? QString() : rawError);
}

bool FileDialog::executeSave(QWidget* parent) {
    return runFileDialog(*this, parent, true);
}
bool FileDialog::executeOpen(QWidget* parent) {
    return runFileDialog(*this, parent, false);
}

// Switching either way discards queued answers, file names, recorded messages and the hook, so
// nothing carries over from one test to the next.
void setTestMode(bool on) {
    TestState& s = state();
    s = TestState{};
    s.on = on;
}

bool testMode() {
    return state().on;
}
void pushAnswer(Result answer) {
    state().answers.enqueue(answer);
}
void pushFileName(const QString& fileName, int filterIndex) {
    state().files.enqueue(FileAnswer{false, fileName, filterIndex});
}
void pushFileCancel() {
    state().files.enqueue(FileAnswer{true, {}, 0});
}
QList<Shown> shown() {
    return state().shown;
}

QStringList shownTexts() {
    QStringList out;
    for (const Shown& s : state().shown)
        out << s.text;
    return out;
}

// Forgets the recorded messages only; queued answers and the hook stay.
void clearShown() {
    state().shown.clear();
}
// The hook stays for each later message until it is replaced or setTestMode clears it. An empty
// function turns it off.
void setOnShown(const std::function<void(const Shown&)>& hook) {
    state().hook = hook;
}

} // namespace sd::Dialogs
