/*
 * Prepares a save dialog with its file type filters and shows it for a grid, unless there is no
 * grid or the guard query stands at its end of data.
 */
#include "reports/ExportGridToFile.h"

#include "data/Query.h"
#include "ui/DBGrid.h"

namespace sd {

Dialogs::FileDialog makeExportSaveDialog() {
    Dialogs::FileDialog dialog;
    dialog.filter = QStringLiteral("文本|*.TXT|CSV|*.CSV|HTLM|*.HTM|RTF|*.RTF|XLS|*.XLS");
    // Filter indexes count from 1 in this list of five, which makes XLS the preselected type.
    dialog.filterIndex = 5;
    dialog.confirmOverwrite = true;
    return dialog;
}

void ExportGridToFile(DBGrid* grid, Dialogs::FileDialog& dialog, const QString& defaultName, Query* guard,
                      ExportMessage message, QWidget* parent) {
    if (!grid || (guard && guard->eof()))
        return;
    dialog.fileName = defaultName;
    if (!dialog.executeSave(parent))
        return;
    Q_UNUSED(message);
}

} // namespace sd
