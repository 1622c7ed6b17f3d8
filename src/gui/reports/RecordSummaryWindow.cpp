/*
 * Connects the print menu and the three grids of a summary window to one RecordGridOutputs: a menu
 * item previews its grid, a double click exports it. A derived window creates the grids and calls
 * buildPrintMenu() first, then attachOutputs(), since the latter connects signals of both.
 */
#include "gui/reports/RecordSummaryWindow.h"

#include "gui/reports/ExportGridToFile.h"
#include "gui/reports/RecordGridOutputs.h"
#include "gui/ui/DBGrid.h"

#include <QAction>

namespace sd {

// The menu and button belong to their Qt parents; the struct is only a carrier, and its pointers
// are copied into the members.
void RecordSummaryWindow::buildPrintMenu(QWidget* buttonParent, const std::array<QString, 3>& items) {
    const PrintMenu print = makePrintMenu(this, buttonParent, items);
    PopupMenu1 = print.menu;
    N1 = print.items[0];
    N2 = print.items[1];
    N3 = print.items[2];
    RzMenuButton1 = print.button;
}

void RecordSummaryWindow::attachOutputs(const std::array<QString, 3>& printTitles) {
    // The array order fixes which title, print component and file name each grid gets. Until this
    // assignment m_outputs is null, and the handlers below use it unchecked.
    m_outputs = new RecordGridOutputs(this, &SaveDialog2, {DBGridEh1, DBGridEh2, DBGridEh3}, printTitles);
    PrintDBGridEh1 = m_outputs->print(0);
    PrintDBGridEh2 = m_outputs->print(1);
    PrintDBGridEh3 = m_outputs->print(2);
    connect(N1, &QAction::triggered, this, &RecordSummaryWindow::N1Click);
    connect(N2, &QAction::triggered, this, &RecordSummaryWindow::N2Click);
    connect(N3, &QAction::triggered, this, &RecordSummaryWindow::N3Click);
    connect(DBGridEh1, &DBGrid::doubleClicked, this, &RecordSummaryWindow::DBGridEh1DblClick);
    connect(DBGridEh2, &DBGrid::doubleClicked, this, &RecordSummaryWindow::DBGridEh2DblClick);
    connect(DBGridEh3, &DBGrid::doubleClicked, this, &RecordSummaryWindow::DBGridEh3DblClick);
}

void RecordSummaryWindow::DBGridEh1DblClick() {
    m_outputs->exportGrid(DBGridEh1);
}
void RecordSummaryWindow::DBGridEh2DblClick() {
    m_outputs->exportGrid(DBGridEh2);
}
void RecordSummaryWindow::DBGridEh3DblClick() {
    m_outputs->exportGrid(DBGridEh3);
}
void RecordSummaryWindow::N1Click() {
    m_outputs->preview(DBGridEh1);
}
void RecordSummaryWindow::N2Click() {
    m_outputs->preview(DBGridEh2);
}
void RecordSummaryWindow::N3Click() {
    m_outputs->preview(DBGridEh3);
}

} // namespace sd
