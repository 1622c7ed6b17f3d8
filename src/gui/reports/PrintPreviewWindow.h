#pragma once

#include "gui/reports/export/ExportTable.h"

#include <QDialog>
#include <QPointer>
#include <QPrintPreviewWidget>
#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QPrinter;
class QToolButton;
class QVBoxLayout;

namespace sd {

class PrintDBGridEh;

// "打印预览": the pages of one print component as they will print, with print, print settings,
// zoom, page by page navigation, stop (while pages are being built) and close.
class PrintPreviewWindow : public QDialog {
    Q_OBJECT
public:
    PrintPreviewWindow(PrintDBGridEh* component, std::shared_ptr<const ExportTable> table, QWidget* parent);
    // Pages of anything else (a slip): `paint` paints them, asking `keepGoing` after each, and
    // returns how many; `pageLayout` sets up a printer's page for them. "打印设置" then offers the
    // printer's page setup (the paper).
    using Painter = std::function<int(QPrinter*, const std::function<bool()>& keepGoing)>;
    PrintPreviewWindow(Painter paint, std::function<void(QPrinter*)> pageLayout, QWidget* parent);
    ~PrintPreviewWindow() override;

    QPrinter* printer() const { return m_printer.get(); }
    QPrintPreviewWidget* previewWidget() const { return m_preview; }
    bool isBuilding() const { return m_building; }
    // Builds the pages again from the component's current settings.
    void rebuild();
    // Prints on the preview's printer as it is set up now, without asking.
    void printNow();

    QToolButton* PrintButton;
    QToolButton* SetupButton;
    QToolButton* ZoomButton;
    QMenu* ZoomMenu;
    QToolButton* PriorPageButton;
    QToolButton* NextPageButton;
    QToolButton* StopButton;
    QToolButton* CloseButton;
    QLabel* PageLabel;

public slots:
    void PrintButtonClick();
    void SetupButtonClick();
    void PriorPageButtonClick();
    void NextPageButtonClick();
    void StopButtonClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void build(QWidget* parent);
    void paintPages(QPrinter* printer);
    void applyZoom();
    void updateControls();

    QPointer<PrintDBGridEh> m_component;
    std::shared_ptr<const ExportTable> m_table;
    Painter m_paint;
    std::function<void(QPrinter*)> m_pageLayout;
    std::unique_ptr<QPrinter> m_printer;
    QVBoxLayout* m_layout;
    QPrintPreviewWidget* m_preview = nullptr;
    QPrintPreviewWidget::ZoomMode m_zoomMode = QPrintPreviewWidget::FitToWidth;
    qreal m_zoomFactor = 1;
    bool m_building = false;
    bool m_printing = false;
    bool m_stopRequested = false;
    bool m_closeRequested = false;
};

} // namespace sd
