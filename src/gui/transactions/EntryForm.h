#pragma once

#include <QList>
#include <QRect>
#include <QString>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace sd {

class DBGrid;
struct EntryResult;

// Pieces shared by the sales and repair entry windows: their fixed row layout, the pick list
// laid over the customer rows, and the commands every entry window has.

enum EditKind { kEditable, kReadOnly };

// Places labelled fields on fixed rows of a group box, the way the entry windows line them up.
class EntryFormBuilder {
public:
    static constexpr int kRowHeight = 27;
    static constexpr int kFirstRowTop = 22;
    static constexpr int kEditLeft = 88;
    static constexpr int kEditWidth = 180;
    static constexpr int kMarkLeft = kEditLeft + kEditWidth + 4;
    static constexpr int kButtonLeft = kMarkLeft + 46;

    explicit EntryFormBuilder(QWidget* box) : m_box(box) {}
    static int rowTop(int row) { return kFirstRowTop + row * kRowHeight; }

    QLineEdit* row(int row, const char* name, const QString& label, EditKind kind = kEditable,
                   int width = kEditWidth);
    QDateEdit* dateRow(int row, const char* name, const QString& label);
    QPlainTextEdit* memoRow(int row, const char* name, const QString& label, int rows, int width);
    QLabel* label(int row, const QString& text, int rows = 1);
    // The "元" after an amount edit.
    QLabel* unitLabel(QWidget* after);
    // The red "[回车]" beside a lookup edit.
    QLabel* enterMark(int row, const char* name);
    QPushButton* sideButton(int row, const char* name, const QString& text);
    // The small contains-search button.
    QPushButton* searchButton(int row, const char* name);

private:
    QWidget* m_box;
};

struct PickList {
    QGroupBox* box;     // GroupBox2
    DBGrid* grid;       // DBGridEh2
    QPushButton* close; // BitBtn4 "关闭"
    QPushButton* add;   // BitBtn5 "新增客户"
};
// The hidden pick list over the customer rows, its grid bound to the shared list.
PickList buildPickList(QWidget* parent, const QRect& geometry);

void setEntryFormFont(QWidget* window);
// The work-area frame of the window offers the system menu and minimise, no maximise.
void limitFrameButtons(QWidget* window);
// Tab order along the list.
void setTabChain(const QList<QWidget*>& widgets);
// The add-customer dialog, modally; nothing is refreshed afterwards.
void showAddCustomerDialog();

// Shows why a save was refused (its own message) or failed (the standard error); true when it went
// through.
bool showEntryOutcome(QWidget* window, const EntryResult& result);

} // namespace sd
