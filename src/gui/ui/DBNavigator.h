#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QToolButton;

namespace sd {

class DBGrid;
class Query;
class QueryModel;

// Five buttons over an editable query: insert, delete, edit, post and cancel, each with its
// hint and a label under it. With a grid attached, a cell editor still open is written into the
// row before post and insert, and the editor opens on the row that insert or edit starts.
class DBNavigator : public QWidget {
    Q_OBJECT
public:
    enum class Button { Insert, Delete, Edit, Post, Cancel };

    explicit DBNavigator(QWidget* parent = nullptr);

    void setDataSource(QueryModel* source);
    void setGrid(DBGrid* grid);
    Query* query() const;
    QToolButton* button(Button which) const { return m_buttons[static_cast<int>(which)]; }

public slots:
    void BtnClick(sd::DBNavigator::Button which);
    void updateButtons();

private:
    void commitEditor();
    void revertEditor();
    void dropInsertedRow();
    // Opens the editor in `column` of the current row; -1 keeps the view's current column.
    void editCurrentCell(int column);

    QList<QToolButton*> m_buttons;
    QPointer<QueryModel> m_source;
    QPointer<DBGrid> m_grid;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace sd
