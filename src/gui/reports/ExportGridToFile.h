#pragma once

#include "gui/ui/Dialogs.h"

#include <QString>

class QWidget;

namespace sd {

class DBGrid;
class Query;

// The two confirmation messages: A "导出数据成功！"/"提示", B "倒出数据成功！"/"提示！".
enum class ExportMessage { A, B };

// The save dialogs of every exporting window start like this (filter index 5, XLS).
Dialogs::FileDialog makeExportSaveDialog();

// The name a chosen file gets under a filter entry: unchanged when it ends in the entry's
// extension (ignoring case, no dot needed), otherwise with "." and the extension appended.
QString exportFileName(const QString& chosen, int filterIndex);

// Asks for a file with `dialog` (starting from `defaultName`) and writes every row of the
// grid's query in the kind of the chosen filter entry, then confirms. With a guard query at its
// end of data (or closed or empty) nothing happens at all.
void ExportGridToFile(DBGrid* grid, Dialogs::FileDialog& dialog, const QString& defaultName, Query* guard,
                      ExportMessage message, QWidget* parent);

} // namespace sd
