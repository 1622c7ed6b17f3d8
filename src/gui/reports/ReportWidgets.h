#pragma once

#include "gui/ui/CustomerPickList.h"
#include "gui/ui/DBGrid.h"

#include <QGroupBox>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QStringList>
#include <QWidget>
#include <functional>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace sd {

// A captioned group of radio items read and set by item index (0, 1, 2 … in the given order),
// laid out in the given number of columns.
class ReportRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    ReportRadioGroup(const QString& name, const QString& caption, const QStringList& items, int columns,
                     QWidget* parent);

    int itemIndex() const;
    void setItemIndex(int index);
    QRadioButton* button(int index) const { return m_buttons.value(index); }

private:
    QButtonGroup* m_group;
    QList<QRadioButton*> m_buttons;
};

// The frame every query window shares: its place in the main window's work area, a fixed size,
// only the system menu and minimise button, freeing itself when closed, and FormShow() when it is
// first shown — never again, so results survive a minimise.
class ReportWindow : public QWidget {
    Q_OBJECT
public:
    ReportWindow(const QString& name, const QString& caption, QSize size, QPoint position, QWidget* parent);

public slots:
    virtual void FormShow() = 0;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_framed = false;
};

// A line edit and a button with their designer names.
QLineEdit* makeReportEdit(const QString& name, QWidget* parent, const QString& hint = QString());
QPushButton* makeReportButton(const QString& name, const QString& text, QWidget* parent);
// A date box with a calendar, showing yyyy-MM-dd.
QDateEdit* makeReportDatePicker(const QString& name, QWidget* parent);

// A grid column titled with its field unless a title is given.
GridColumn reportColumn(const QString& field, int width, GridColumn::Footer footer = GridColumn::Footer::None,
                        const QString& footerText = QString(), const QString& title = QString());

// A read-only grid over one of the data module's results.
DBGrid* makeRecordGrid(const QString& name, QueryModel* source, const QList<GridColumn>& columns,
                       bool autoFitColWidths, QWidget* parent);
// A captioned group box holding only the grid.
QGroupBox* wrapGrid(const QString& name, const QString& caption, DBGrid* grid, QWidget* parent);

// The five columns the contains-search combo offers, in its order.
const QStringList& customerSearchItems();

// A label, an edit and its "确定" button at a place in the criteria grid of a query window.
struct CriteriaField {
    int row;
    int column;
    QString label;
    QLineEdit* edit;
    QPushButton* ok;
};
void layOutCriteria(QGroupBox* box, const QList<CriteriaField>& fields);

// The "模糊查找" group: the column combo, "包含", the pattern and "查找", with their designer names.
struct ContainsSearch {
    QGroupBox* group;
    QComboBox* combo;
    QLabel* label;
    QLineEdit* pattern;
    QPushButton* find;
};
ContainsSearch makeContainsSearch(const QString& groupName, QWidget* parent);
// Offers the five columns again, the first one chosen.
void resetContainsColumns(QComboBox* combo);

// The customer pick list floats over the upper right of a query window.
void placePickListTopRight(QWidget* box, const QWidget* window);

// The exact customer search of the query windows: looks up `column` = `text` in 客户信息, fills
// `fills` from the first customer found, or shows "此客户档案信息不存在！" and empties `empties`.
// False when the lookup could not run (the error was shown).
bool showCustomerExact(QWidget* window, const QString& column, const QString& text,
                       const QList<CustomerBox>& fills, const QList<QLineEdit*>& empties);

} // namespace sd
