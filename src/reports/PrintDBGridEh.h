#pragma once

#include <QMarginsF>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace sd {

class DBGrid;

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
    };

    PrintDBGridEh(DBGrid* grid, const QString& title, QObject* parent);

    DBGrid* grid() const { return m_grid; }
    const QString& title() const { return m_title; }
    Settings& settings() { return m_settings; }

    // Opens the print preview (caption "打印预览") of the grid's query in its current state.
    void Preview(QWidget* parent);

private:
    QPointer<DBGrid> m_grid;
    QString m_title;
    Settings m_settings;
};

} // namespace sd
