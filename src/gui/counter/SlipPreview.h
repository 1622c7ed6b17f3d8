#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class QPrinter;
class QPrintPreviewWidget;
class QToolButton;

namespace sd {

// "打印预览" of a slip or label: its pages as they will print, "打印" (through the print dialog)
// and "关闭". `paint` paints the pages on the printer it is given; `setPage` sets that printer's page.
class SlipPreview : public QDialog {
    Q_OBJECT
public:
    SlipPreview(std::function<void(QPrinter*)> setPage, std::function<bool(QPrinter*)> paint,
                QWidget* parent);
    ~SlipPreview() override;

    // Shown application-modal without waiting; frees itself when closed.
    static SlipPreview* open(std::function<void(QPrinter*)> setPage, std::function<bool(QPrinter*)> paint,
                             QWidget* parent);

    QPrinter* printer() const { return m_printer.get(); }
    QPrintPreviewWidget* previewWidget() const { return m_preview; }
    // Prints on the printer as it is set up now, without asking; false when nothing was painted.
    bool printNow();

    QToolButton* PrintButton;
    QToolButton* CloseButton;

public slots:
    void PrintButtonClick();

private:
    std::function<bool(QPrinter*)> m_paint;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget* m_preview;
};

} // namespace sd
