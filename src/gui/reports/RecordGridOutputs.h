#pragma once

#include "gui/ui/Dialogs.h"

#include <QObject>
#include <QString>
#include <array>

class QAction;
class QMenu;
class QToolButton;
class QWidget;

namespace sd {

class DBGrid;
class PrintDBGridEh;

// "打印" (RzMenuButton1) dropping PopupMenu1 with the items N1, N2, N3.
struct PrintMenu {
    QMenu* menu;
    QToolButton* button;
    std::array<QAction*, 3> items;
};
PrintMenu makePrintMenu(QWidget* window, QWidget* buttonParent, const std::array<QString, 3>& items);

// The sales, repairs and account-entry grids of a summary window, in that order, each with its
// print component (PrintDBGridEh1 … 3). A grid exports to a file named after its place ("file1",
// "file2", "file3") with SaveDialog2, no end-of-data guard and the message "倒出数据成功！".
class RecordGridOutputs : public QObject {
    Q_OBJECT
public:
    RecordGridOutputs(QWidget* window, Dialogs::FileDialog* dialog, const std::array<DBGrid*, 3>& grids,
                      const std::array<QString, 3>& printTitles);

    PrintDBGridEh* print(int place) const { return m_prints[place]; }

    void exportGrid(DBGrid* grid);
    void preview(DBGrid* grid);

private:
    int placeOf(DBGrid* grid) const;

    QWidget* m_window;
    Dialogs::FileDialog* m_dialog;
    std::array<DBGrid*, 3> m_grids;
    std::array<PrintDBGridEh*, 3> m_prints{};
};

} // namespace sd
