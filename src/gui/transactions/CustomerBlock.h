#pragma once

#include "gui/transactions/CustomerLookup.h"
#include "gui/transactions/EntryForm.h"

#include <QList>
#include <QObject>
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace sd {

class OwedLabel;

// The customer rows at the top of an entry window (sales, repairs): the seven customer edits
// under their designer names, the "[回车]" marks, the contains-search buttons, "新增客户", what
// the customer owes, the pick list laid over them, and the lookups that fill them. The windows
// differ only in what Layout and Lookup say.
class CustomerBlock : public QObject {
    Q_OBJECT
public:
    struct Layout {
        const char* numberName; // the customer-number edit
        const char* mobileName; // the mobile edit
        EditKind address;
        QString phoneHint;
        int owedWidth;
        const char* nameName = "Edit1"; // the customer-name edit
    };

    struct Lookup {
        QWidget* saveButton = nullptr;
        QWidget* nextFocus = nullptr; // the first entry field after the customer
        int pickListWidth = 0;
        QString notFoundText;
        QString notFoundCaption;
        // Entry fields a failed lookup empties besides the customer edits, and by name also these.
        QList<QLineEdit*> alsoCleared;
        QList<QLineEdit*> alsoClearedByName;
        // A number found is written back from the stored row rather than left as typed.
        bool numberFromRow = false;
    };

    // Lays out rows 0 to 6 of `box` (an EntryFormBuilder's rows).
    CustomerBlock(QWidget* window, QGroupBox* box, const Layout& layout);

    // Lays the pick list over the rows, above everything the window has built so far, and starts
    // the lookup. Call once the save button and the next field exist.
    void attach(const Lookup& lookup);

    const CustomerLookup::Edits& edits() const { return m_edits; }
    QLabel* enterMarks[4];          // Label18 … Label21
    QPushButton* addCustomer;       // BitBtn6
    QPushButton* searchByNameBtn;   // BitBtn1
    QPushButton* searchByPhoneBtn;  // BitBtn7
    QPushButton* searchByMobileBtn; // BitBtn8
    OwedLabel* owed;
    PickList pickList{};

    // Exact lookups on Enter; the one by number does nothing while the edit is empty.
    void lookupByNumber();
    void lookupByName();
    void lookupByPhone();
    void lookupByMobile();
    // Contains-searches into the pick list.
    void searchByName();
    void searchByPhone();
    void searchByMobile();
    void pick();
    void hidePickList();

signals:
    // Any double-click in the pick-list grid.
    void gridDoubleClicked();

private:
    void lookupBy(QLineEdit* source, const QString& column);

    QWidget* m_window;
    QGroupBox* m_box;
    CustomerLookup::Edits m_edits;
    Lookup m_lookupSetup;
    CustomerLookup* m_lookup = nullptr;
};

} // namespace sd
