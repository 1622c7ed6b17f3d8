#pragma once

#include "core/data/TableQuery.h"
#include "gui/ui/DBGrid.h"

#include <QWidget>

class QGroupBox;
class QToolButton;

namespace sd {

class DBNavigator;
class Query;
class QueryModel;

// A small working window that edits one lookup table in place: navigator, "退出" and the grid.
class LookupTableWindow : public QWidget {
    Q_OBJECT
public:
    QGroupBox* GroupBox1;
    DBNavigator* DBAdvNavigator1;
    QToolButton* Button1;
    QGroupBox* GroupBox2;
    DBGrid* DBGridEh1;

public slots:
    void FormShow();
    void Button1Click();

protected:
    LookupTableWindow(const QString& objectName, const QSize& size, const QString& listCaption, Query* query,
                      QueryModel* source, const TableQuery& table, const QList<GridColumn>& columns,
                      QWidget* parent);

    // A row still being edited is written; one the database rejects keeps the window open.
    void closeEvent(QCloseEvent* event) override;

private:
    Query* m_query;
    TableQuery m_table;
};

} // namespace sd
