#pragma once

#include "gui/reports/ExportGridToFile.h"
#include "gui/reports/ReportWidgets.h"
#include "gui/ui/Dialogs.h"

#include <array>

class QAction;
class QMenu;
class QToolButton;

namespace sd {

class DBGrid;
class PrintDBGridEh;
class RecordGridOutputs;

// The frame of the windows showing sales, repairs and account entries in three grids (the
// period summary, the one-day overview): the print menu, the grids' export and print preview.
class RecordSummaryWindow : public ReportWindow {
    Q_OBJECT
public:
    using ReportWindow::ReportWindow;

    QToolButton* RzMenuButton1;
    QMenu* PopupMenu1;
    QAction* N1;
    QAction* N2;
    QAction* N3;
    DBGrid* DBGridEh1;
    DBGrid* DBGridEh2;
    DBGrid* DBGridEh3;
    Dialogs::FileDialog SaveDialog2 = makeExportSaveDialog();
    PrintDBGridEh* PrintDBGridEh1;
    PrintDBGridEh* PrintDBGridEh2;
    PrintDBGridEh* PrintDBGridEh3;

public slots:
    void DBGridEh1DblClick();
    void DBGridEh2DblClick();
    void DBGridEh3DblClick();
    void N1Click();
    void N2Click();
    void N3Click();

protected:
    // RzMenuButton1 in `buttonParent`, dropping PopupMenu1 with these items.
    void buildPrintMenu(QWidget* buttonParent, const std::array<QString, 3>& items);
    // Once the three grids exist: their print components with these titles, and the handlers.
    void attachOutputs(const std::array<QString, 3>& printTitles);

private:
    RecordGridOutputs* m_outputs = nullptr;
};

} // namespace sd
