/*
 * Routes a grid to its print preview or its file export by its position among three. The position
 * found by placeOf() picks the print component and also the export file name, so the order of the
 * arrays given to the constructor matters. Grids, dialog and window are held as plain pointers and
 * must be valid whenever an output is requested.
 */
#include "gui/reports/RecordGridOutputs.h"

#include "gui/reports/ExportGridToFile.h"
#include "gui/reports/PrintDBGridEh.h"

#include <QMenu>
#include <QToolButton>

namespace sd {

PrintMenu makePrintMenu(QWidget* window, QWidget* buttonParent, const std::array<QString, 3>& items) {
    PrintMenu m;
    m.menu = new QMenu(window);
    m.menu->setObjectName(QStringLiteral("PopupMenu1"));
    for (int i = 0; i < 3; ++i) {
        m.items[i] = m.menu->addAction(items[i]);
        m.items[i]->setObjectName(QStringLiteral("N%1").arg(i + 1));
    }
    m.button = new QToolButton(buttonParent);
    m.button->setObjectName(QStringLiteral("RzMenuButton1"));
    m.button->setText(QStringLiteral("打印"));
    m.button->setMenu(m.menu);
    // A click anywhere on the button opens the menu at once; the button has no action of its own.
    m.button->setPopupMode(QToolButton::InstantPopup);
    m.button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m.button->setMinimumWidth(64);
    return m;
}

RecordGridOutputs::RecordGridOutputs(QWidget* window, Dialogs::FileDialog* dialog,
                                     const std::array<DBGrid*, 3>& grids,
                                     const std::array<QString, 3>& printTitles)
    : QObject(window), m_window(window), m_dialog(dialog), m_grids(grids) {
    // Print component i belongs to grid i, while object names count from one: index 2 is
    // "PrintDBGridEh3".
    for (int i = 0; i < 3; ++i) {
        m_prints[i] = new PrintDBGridEh(grids[i], printTitles[i], window);
        m_prints[i]->setObjectName(QStringLiteral("PrintDBGridEh%1").arg(i + 1));
    }
}

// Returns -1 for a grid outside the three; exportGrid() and preview() then do nothing.
int RecordGridOutputs::placeOf(DBGrid* grid) const {
    for (int i = 0; i < 3; ++i)
        if (m_grids[i] == grid)
            return i;
    return -1;
}

void RecordGridOutputs::exportGrid(DBGrid* grid) {
    const int place = placeOf(grid);
    if (place < 0)
        return;
    ExportGridToFile(grid, *m_dialog, QStringLiteral("file%1").arg(place + 1), nullptr, ExportMessage::B,
                     m_window);
}

void RecordGridOutputs::preview(DBGrid* grid) {
    if (const int place = placeOf(grid); place >= 0)
        m_prints[place]->Preview(m_window);
}

} // namespace sd
