/*
 * Asks for a file name and writes a grid's rows to it in the format of the chosen filter entry.
 * The filter index selects both the writer and the extension, so the dialog's filter string and
 * kKinds must list the formats in the same order. Everything that can refuse the export, such as a
 * declined replacement, too many lines or a failing post, is checked before a writer is called.
 * XLSX takes the rows in parts; the other formats get one complete snapshot.
 */
#include "gui/reports/ExportGridToFile.h"

#include "common/FailureText.h"
#include "core/data/Query.h"
#include "gui/reports/GridSnapshot.h"
#include "gui/reports/export/ExportWriters.h"
#include "gui/ui/DBGrid.h"

#include <QDir>
#include <QFileInfo>

namespace sd {

namespace {

struct KindEntry {
    ExportKind kind;
    QLatin1StringView extension;
};

// Filter entries 1 to 6 of the save dialog.
constexpr KindEntry kKinds[] = {
    {ExportKind::Text, QLatin1StringView("txt")}, {ExportKind::Csv, QLatin1StringView("csv")},
    {ExportKind::Html, QLatin1StringView("htm")}, {ExportKind::Rtf, QLatin1StringView("rtf")},
    {ExportKind::Xls, QLatin1StringView("xls")},  {ExportKind::Xlsx, QLatin1StringView("xlsx")},
};

// The records read at a time for an XLSX sheet after its first part.
constexpr int kXlsxPartRows = 1024;

// The index counts from 1. One outside the table falls back to 5: 0 and 7 both give kKinds[4], the
// XLS entry.
const KindEntry& kindOfFilter(int filterIndex) {
    if (filterIndex < 1 || filterIndex > static_cast<int>(std::size(kKinds)))
        filterIndex = 5;
    return kKinds[filterIndex - 1];
}

} // namespace

Dialogs::FileDialog makeExportSaveDialog() {
    Dialogs::FileDialog dialog;
    dialog.filter =
        QStringLiteral("文本|*.TXT|CSV|*.CSV|HTLM|*.HTM|RTF|*.RTF|XLS|*.XLS|Excel 2007 (*.XLSX)|*.XLSX");
    dialog.filterIndex = 5;
    dialog.confirmOverwrite = true;
    return dialog;
}

// With entry 5, "a.XLS" stays, "a" becomes "a.xls" and "a.txt" becomes "a.txt.xls". With entry 6,
// "a.xls" becomes "a.xls.xlsx", since its last four characters are ".xls" and not "xlsx".
QString exportFileName(const QString& chosen, int filterIndex) {
    const QLatin1StringView extension = kindOfFilter(filterIndex).extension;
    if (chosen.right(extension.size()).compare(extension, Qt::CaseInsensitive) == 0)
        return chosen;
    return chosen + QLatin1Char('.') + extension;
}

void ExportGridToFile(DBGrid* grid, Dialogs::FileDialog& dialog, const QString& defaultName, Query* guard,
                      ExportMessage message, QWidget* parent) {
    // Both tests come before the dialog, so the user is not asked for a file when there is nothing
    // to export.
    if (!grid || !grid->query())
        return;
    if (guard && guard->eof())
        return;
    dialog.fileName = defaultName;
    if (!dialog.executeSave(parent))
        return;
    const QString chosen = dialog.fileName;
    const ExportKind kind = kindOfFilter(dialog.filterIndex).kind;
    const QString fileName = exportFileName(chosen, dialog.filterIndex);
    dialog.fileName = fileName;

    // The dialog asked about the name that was typed; a name made longer here may be another file.
    if (fileName != chosen && QFileInfo::exists(fileName)) {
        const QString text =
            QStringLiteral("%1 已存在。\n要替换它吗？").arg(QDir::toNativeSeparators(fileName));
        if (Dialogs::message(parent, QStringLiteral("确认另存为"), text, Dialogs::Icon::Warning,
                             Dialogs::Buttons::YesNo) != Dialogs::Result::Yes)
            return;
    }

    Query* query = grid->query();
    // The title row counts as a line, so 200 records with a footer make 202.
    const int lines = 1 + query->recordCount() + (grid->hasFooter() ? 1 : 0);
    if (kind == ExportKind::Xls && lines > kXlsMaxLines) {
        Dialogs::standardError(parent,
                               QStringLiteral("XLS文件最多只能保存%1行，这个表格连同标题行和合计行共有%2行，"
                                              "无法导出为XLS文件。请选择文本、CSV、HTLM或RTF格式导出。\n"
                                              "要得到电子表格，请选择“Excel 2007 (*.XLSX)”。")
                                   .arg(kXlsMaxLines)
                                   .arg(lines));
        return;
    }
    if (kind == ExportKind::Xlsx && lines > kXlsxMaxLines) {
        Dialogs::standardError(parent,
                               QStringLiteral("XLSX文件最多只能保存%1行，这个表格连同标题行和合计行共有%2行，"
                                              "无法导出为XLSX文件。请选择文本、CSV、HTLM或RTF格式导出。")
                                   .arg(kXlsxMaxLines)
                                   .arg(lines));
        return;
    }

    QString error;
    // An edit still in progress is posted before the rows are read; if that fails, its error is
    // shown and no file is written.
    if (query->state() != Query::State::Browse && !query->post(&error)) {
        Dialogs::standardError(parent, error);
        return;
    }
    int replacedCells = 0;
    bool written = false;
    if (kind == ExportKind::Xlsx) {
        // The sheet is written while the rows are read.
        written = writeXlsxExportFile(
            [grid](const auto& put) {
                // The first part's records and the title line together make kXlsxWidthSampleLines
                // lines, hence the minus one.
                snapshotGridInParts(*grid, true, kXlsxWidthSampleLines - 1, kXlsxPartRows, put);
            },
            fileName, &error);
    } else {
        // Only this branch reports replaced cells; for XLSX the count stays 0 and the message
        // below keeps its single line.
        written = writeExportFile(kind, snapshotGrid(*grid, true), fileName, &replacedCells, &error);
    }
    if (!written) {
        Dialogs::failure(parent,
                         QStringLiteral("无法写入文件“%1”：%2")
                             .arg(QDir::toNativeSeparators(fileName), failureCause(error)),
                         Dialogs::kApplicationTitle, error);
        return;
    }
    QString text =
        message == ExportMessage::A ? QStringLiteral("导出数据成功！") : QStringLiteral("倒出数据成功！");
    if (replacedCells > 0)
        text += QStringLiteral("\n有%1个单元格含有无法保存的字符，已替换为“?”。").arg(replacedCells);
    Dialogs::information(parent, text,
                         message == ExportMessage::A ? QStringLiteral("提示") : QStringLiteral("提示！"));
}

} // namespace sd
