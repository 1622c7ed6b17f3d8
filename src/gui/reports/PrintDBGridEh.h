#pragma once

#include <QMarginsF>
#include <QObject>
#include <QPageLayout>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QPrinter;
class QWidget;

namespace sd {

class DBGrid;
class ExportTable;
class PrintPreviewWindow;

// A print component bound to one grid: a centred title line, the page header with the print
// date and time and "第N页 共M页", the grid's title row, all rows and the footer row. Its
// settings are kept while its window lives; Preview() opens the print preview.
class PrintDBGridEh : public QObject {
    Q_OBJECT
public:
    enum class FitMode { ScaleTable, ChangeColumnWidths };

    struct Settings {
        QMarginsF marginsCm{2, 2, 2, 2}; // left, top, right, bottom
        bool fitToPageWidth = true;
        FitMode fitMode = FitMode::ScaleTable;
        bool optimalColumnWidths = true;
        bool stretchRows = false;
        bool color = false;
        QString fontName = QStringLiteral("宋体");
        // Chosen in the printer setup; until then the printer's own.
        std::optional<QPageLayout::Orientation> orientation;
    };

    PrintDBGridEh(DBGrid* grid, const QString& title, QObject* parent);

    DBGrid* grid() const;
    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    Settings& settings() { return m_settings; }
    const Settings& settings() const { return m_settings; }

    // Opens the print preview (caption "打印预览") of the grid's query in its current state. The
    // window is modal to the application and frees itself when closed; nothing without a grid.
    PrintPreviewWindow* Preview(QWidget* parent);

    // Prints the grid as it is now on `printer`, every page.
    void print(QPrinter* printer);
    // Paints the pages of `table` on `printer` with these settings; `keepGoing` is asked after
    // each page and ends the printout early when it says no. Returns the pages painted.
    int paint(QPrinter* printer, const ExportTable& table, const std::function<bool()>& keepGoing = {}) const;
    // The margins and the chosen orientation of the settings on the printer; the paper stays the
    // printer's.
    void applyPageLayout(QPrinter* printer) const;

private:
    QPointer<DBGrid> m_grid;
    QString m_title;
    Settings m_settings;
};

} // namespace sd
