/*
 * Shows printed pages in a preview window and sends them to the printer through one shared
 * QPrinter. The pages come either from a grid component with its table or from a paint callback,
 * and both go through the same paint slot, for the preview as well as for the real print. That
 * slot handles events while it builds the preview, so clicks and close requests can arrive in the
 * middle of painting. A building flag therefore blocks rebuilding, printing and closing until the
 * painter returns, and stop and close requests are only noted as flags. Changing the page setup
 * replaces the preview widget, which asks for its pages again.
 */
#include "gui/reports/PrintPreviewWindow.h"

#include "gui/reports/PrintDBGridEh.h"
#include "gui/reports/PrintSettingsDialog.h"
#include "widgets/DialogFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace sd {

namespace {

// The bar is the button's parent and deletes it, so callers keep plain pointers.
QToolButton* toolButton(const QString& name, const QString& text, QToolBar* bar) {
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(button);
    return button;
}

} // namespace

// Grid variant: the window shares ownership of the table, so the data outlives the caller's own
// reference for as long as pages may be repainted.
PrintPreviewWindow::PrintPreviewWindow(PrintDBGridEh* component, std::shared_ptr<const ExportTable> table,
                                       QWidget* parent)
    : QDialog(parent, Qt::Window), m_component(component), m_table(std::move(table)),
      m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    build(parent);
}

// Callback variant: `paint` draws the pages and should end early once the function it is given
// returns false. `pageLayout` may be empty; it is then skipped.
PrintPreviewWindow::PrintPreviewWindow(Painter paint, std::function<void(QPrinter*)> pageLayout,
                                       QWidget* parent)
    : QDialog(parent, Qt::Window), m_paint(std::move(paint)), m_pageLayout(std::move(pageLayout)),
      m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    build(parent);
}

// Shared by both constructors. The order matters: the buttons and the layout must exist, and the
// page layout must be set on the printer, before rebuild() uses them.
void PrintPreviewWindow::build(QWidget* parent) {
    setObjectName(QStringLiteral("PrintPreview"));
    setWindowTitle(QStringLiteral("打印预览"));
    // A page view: it may fill the screen, but never leave it while it blocks the program.
    setDialogFrame(this, TitleButtons::CloseMaximise, Qt::Window);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar"));
    PrintButton = toolButton(QStringLiteral("PrintButton"), QStringLiteral("打印"), bar);
    SetupButton = toolButton(QStringLiteral("SetupButton"), QStringLiteral("打印设置"), bar);
    ZoomButton = toolButton(QStringLiteral("ZoomButton"), QStringLiteral("缩放"), bar);
    ZoomMenu = new QMenu(ZoomButton);
    ZoomMenu->setObjectName(QStringLiteral("ZoomMenu"));
    for (int percent : {500, 200, 150, 100, 75, 50, 25, 10}) {
        QAction* a = ZoomMenu->addAction(QString::number(percent) + QLatin1Char('%'));
        connect(a, &QAction::triggered, this, [this, percent] {
            m_zoomMode = QPrintPreviewWidget::CustomZoom;
            // The preview takes a factor, not a percentage: 150 becomes 1.5.
            m_zoomFactor = percent / 100.0;
            applyZoom();
        });
    }
    connect(ZoomMenu->addAction(QStringLiteral("页宽度")), &QAction::triggered, this, [this] {
        m_zoomMode = QPrintPreviewWidget::FitToWidth;
        applyZoom();
    });
    connect(ZoomMenu->addAction(QStringLiteral("整个页面")), &QAction::triggered, this, [this] {
        m_zoomMode = QPrintPreviewWidget::FitInView;
        applyZoom();
    });
    ZoomButton->setMenu(ZoomMenu);
    ZoomButton->setPopupMode(QToolButton::InstantPopup);
    bar->addSeparator();
    PriorPageButton = toolButton(QStringLiteral("PriorPageButton"), QStringLiteral("上一页"), bar);
    NextPageButton = toolButton(QStringLiteral("NextPageButton"), QStringLiteral("下一页"), bar);
    PageLabel = new QLabel(bar);
    PageLabel->setObjectName(QStringLiteral("PageLabel"));
    PageLabel->setContentsMargins(8, 0, 8, 0);
    bar->addWidget(PageLabel);
    bar->addSeparator();
    StopButton = toolButton(QStringLiteral("StopButton"), QStringLiteral("停止"), bar);
    CloseButton = toolButton(QStringLiteral("CloseButton"), QStringLiteral("关闭"), bar);

    connect(PrintButton, &QToolButton::clicked, this, &PrintPreviewWindow::PrintButtonClick);
    connect(SetupButton, &QToolButton::clicked, this, &PrintPreviewWindow::SetupButtonClick);
    connect(PriorPageButton, &QToolButton::clicked, this, &PrintPreviewWindow::PriorPageButtonClick);
    connect(NextPageButton, &QToolButton::clicked, this, &PrintPreviewWindow::NextPageButtonClick);
    connect(StopButton, &QToolButton::clicked, this, &PrintPreviewWindow::StopButtonClick);
    connect(CloseButton, &QToolButton::clicked, this, &QWidget::close);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(bar);

    if (m_component)
        m_component->applyPageLayout(m_printer.get());
    else if (m_pageLayout)
        m_pageLayout(m_printer.get());
    // The screen may be null, and the size is then left alone. On an available area of 1920 x 1080
    // the window opens at 1632 x 918.
    if (QScreen* screen = (parent ? parent->screen() : QGuiApplication::primaryScreen()))
        resize(screen->availableSize() * 0.85);
    rebuild();
}

PrintPreviewWindow::~PrintPreviewWindow() = default;

void PrintPreviewWindow::rebuild() {
    // While pages are painted, the current preview widget is still inside its own signal; deleting
    // it now would destroy the sender under the running slot.
    if (m_building)
        return;
    // A fresh view each time: the old one still points at pages that the printer drops when it
    // starts painting new ones.
    delete m_preview;
    m_preview = new QPrintPreviewWidget(m_printer.get(), this);
    m_preview->setObjectName(QStringLiteral("PreviewWidget"));
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &PrintPreviewWindow::paintPages);
    connect(m_preview, &QPrintPreviewWidget::previewChanged, this, &PrintPreviewWindow::updateControls);
    m_layout->addWidget(m_preview, 1);
    applyZoom();
    if (isVisible())
        m_preview->updatePreview(); // otherwise showing the window builds the pages
    updateControls();
}

// Slot for both uses of paintRequested: m_printing tells a real print from a preview. Without a
// callback, it needs both the component and the table, else nothing is painted.
void PrintPreviewWindow::paintPages(QPrinter* printer) {
    if (!m_paint && (!m_component || !m_table))
        return;
    const bool preview = !m_printing;
    // Set before any event can be processed, since the other handlers rely on it to refuse work
    // that would re-enter the painting.
    m_building = true;
    m_stopRequested = false;
    updateControls();
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    // While building the preview the window stays responsive, so "停止" can be pressed.
    const auto keepGoing = [&] {
        // Events are handled at most about every 100 ms: a call at 60 ms skips them, one at 120 ms
        // handles them and restarts the clock. A real print never handles events here, so it
        // cannot be interrupted this way.
        if (preview && sinceEvents.elapsed() > 100) {
            QCoreApplication::processEvents();
            sinceEvents.restart();
        }
        // Tested after the events, so a stop click handled just above already counts in this call.
        return !(preview && m_stopRequested);
    };
    if (m_paint)
        m_paint(printer, keepGoing);
    else
        m_component->paint(printer, *m_table, keepGoing);
    m_building = false;
    updateControls();
    // Deferred to the event loop, so that the preview widget finishes emitting its signal before
    // the window closes.
    if (m_closeRequested)
        QTimer::singleShot(0, this, &QWidget::close);
}

// The factor is set only in custom mode; the fit modes work out their own from the window size.
void PrintPreviewWindow::applyZoom() {
    if (!m_preview)
        return;
    m_preview->setZoomMode(m_zoomMode);
    if (m_zoomMode == QPrintPreviewWidget::CustomZoom)
        m_preview->setZoomFactor(m_zoomFactor);
}

// Derives every button state and the page label from the flags and the preview. Pages count from
// 1: on page 1 of 3 only the next button is enabled, and with no pages both are disabled and the
// label is empty.
void PrintPreviewWindow::updateControls() {
    const int pages = m_preview ? m_preview->pageCount() : 0;
    const int current = m_preview ? m_preview->currentPage() : 0;
    for (QToolButton* b : {PrintButton, SetupButton, ZoomButton, CloseButton})
        b->setEnabled(!m_building);
    PriorPageButton->setEnabled(!m_building && current > 1);
    NextPageButton->setEnabled(!m_building && current < pages);
    StopButton->setEnabled(m_building && !m_printing);
    PageLabel->setText(m_building || pages == 0 ? QString()
                                                : QStringLiteral("第%1页 共%2页").arg(current).arg(pages));
}

void PrintPreviewWindow::printNow() {
    if (!m_preview || m_building)
        return;
    // print() emits paintRequested and returns after the slot has run, so the flag must be set
    // before it and cleared after. The pages are painted anew, not taken from the preview.
    m_printing = true;
    m_preview->print();
    m_printing = false;
    updateControls();
}

void PrintPreviewWindow::PrintButtonClick() {
    QPrintDialog dialog(m_printer.get(), this);
    setDialogFrame(&dialog, TitleButtons::Close);
    if (dialog.exec() == QDialog::Accepted)
        printNow();
}

void PrintPreviewWindow::SetupButtonClick() {
    if (m_building)
        return;
    if (!m_component) {
        if (!m_paint)
            return;
        QPageSetupDialog dialog(m_printer.get(), this);
        if (dialog.exec() == QDialog::Accepted) {
            if (m_pageLayout)
                m_pageLayout(m_printer.get());
            rebuild();
        }
        return;
    }
    // Remembered because the dialog works on the live printer and can change it even when it is
    // cancelled.
    const QPageLayout::Orientation before = m_printer->pageLayout().orientation();
    PrintSettingsDialog dialog(m_component->settings(), m_printer.get(), this);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // exec() runs an event loop, so the component is tested again before its settings are written.
    if (!m_component)
        return;
    if (accepted) {
        m_component->settings() = dialog.settings();
        m_component->applyPageLayout(m_printer.get());
    } else if (dialog.printerChanged()) {
        // Paper may differ; the margins and the orientation stay as they were.
        m_printer->setPageOrientation(before);
        m_component->applyPageLayout(m_printer.get());
    }
    // A cancelled dialog still needs new pages if the printer changed, as they were laid out for
    // the earlier one.
    if (accepted || dialog.printerChanged())
        rebuild();
}

void PrintPreviewWindow::PriorPageButtonClick() {
    if (m_preview && m_preview->currentPage() > 1)
        m_preview->setCurrentPage(m_preview->currentPage() - 1);
    updateControls();
}

void PrintPreviewWindow::NextPageButtonClick() {
    if (m_preview && m_preview->currentPage() < m_preview->pageCount())
        m_preview->setCurrentPage(m_preview->currentPage() + 1);
    updateControls();
}

void PrintPreviewWindow::StopButtonClick() {
    // Only a request: painting ends when the painter next asks whether to go on.
    m_stopRequested = true;
}

void PrintPreviewWindow::closeEvent(QCloseEvent* event) {
    if (m_building) {
        // Pages are still being painted from this window's data; finish that first.
        m_stopRequested = m_closeRequested = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape reaches a dialog here without a close event, so the same postponement is needed as in
// closeEvent().
void PrintPreviewWindow::reject() {
    if (m_building) {
        m_stopRequested = m_closeRequested = true;
        return;
    }
    QDialog::reject();
}

} // namespace sd
