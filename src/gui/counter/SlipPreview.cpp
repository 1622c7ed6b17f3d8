/*
 * Previews pages drawn by a caller's function and prints them from the same window. One QPrinter,
 * owned by the window, serves the preview, the print dialog and the printing itself, so the page
 * set at construction and the choices made in the dialog apply to the same object. The paint
 * function is run again for each of these uses.
 */
#include "gui/counter/SlipPreview.h"

#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace sd {

SlipPreview::SlipPreview(std::function<void(QPrinter*)> setPage, std::function<bool(QPrinter*)> paint,
                         QWidget* parent)
    : QDialog(parent, Qt::Window), m_paint(std::move(paint)),
      m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setObjectName(QStringLiteral("SlipPreview"));
    setWindowTitle(QStringLiteral("打印预览"));
    // Runs before the preview widget gets the printer, so its pages are laid out on the right
    // paper from the start.
    setPage(m_printer.get());

    auto* bar = new QToolBar(this);
    PrintButton = new QToolButton(bar);
    PrintButton->setObjectName(QStringLiteral("PrintButton"));
    PrintButton->setText(QStringLiteral("打印"));
    bar->addWidget(PrintButton);
    CloseButton = new QToolButton(bar);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CloseButton->setText(QStringLiteral("关闭"));
    bar->addWidget(CloseButton);

    m_preview = new QPrintPreviewWidget(m_printer.get(), this);
    m_preview->setObjectName(QStringLiteral("PreviewWidget"));
    m_preview->fitToWidth();
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* printer) { m_paint(printer); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_preview, 1);
    // A page's height, but never past a laptop's screen, where the toolbar would be out of reach.
    QSize size(720, 820);
    // On a screen with 1366x768 available, nine tenths is 1229x691, so the window opens at
    // 720x691.
    if (QScreen* screen = (parent ? parent->screen() : QGuiApplication::primaryScreen()))
        size = size.boundedTo(screen->availableSize() * 0.9);
    resize(size);

    connect(PrintButton, &QToolButton::clicked, this, &SlipPreview::PrintButtonClick);
    connect(CloseButton, &QToolButton::clicked, this, &QDialog::close);
}

// Defined here, where QPrinter is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
SlipPreview::~SlipPreview() = default;

SlipPreview* SlipPreview::open(std::function<void(QPrinter*)> setPage, std::function<bool(QPrinter*)> paint,
                               QWidget* parent) {
    // open returns while the window is still up, so both functions are moved into it. Whatever
    // paint captures must live as long as the window, and the returned pointer is dead once it
    // closes.
    auto* window = new SlipPreview(std::move(setPage), std::move(paint), parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    return window;
}

bool SlipPreview::printNow() {
    return m_paint(m_printer.get());
}

void SlipPreview::PrintButtonClick() {
    // An accepted dialog leaves its choices on m_printer, which printNow then uses; cancelling
    // prints nothing and returns to the preview.
    QPrintDialog dialog(m_printer.get(), this);
    if (dialog.exec() == QDialog::Accepted)
        printNow();
}

} // namespace sd
