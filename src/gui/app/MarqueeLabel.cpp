/*
 * Scrolls one line of text: a timer lowers the offset and asks for a repaint, and paintEvent draws
 * the text there.
 */
#include "gui/app/MarqueeLabel.h"

#include <QPainter>
#include <QTimer>

namespace sd {

MarqueeLabel::MarqueeLabel(QWidget* parent) : QWidget(parent), m_timer(new QTimer(this)) {
    m_timer->setInterval(20);
    connect(m_timer, &QTimer::timeout, this, &MarqueeLabel::step);
    m_timer->start();
}

void MarqueeLabel::setText(const QString& text) {
    m_text = text;
    m_offset = width();
    update();
}

void MarqueeLabel::step() {
    if (m_text.isEmpty())
        return;
    int textWidth = fontMetrics().horizontalAdvance(m_text);
    // With a pane 432 wide and a text of 100, the offset falls from 432 to -100; the next step
    // restarts at 432.
    if (--m_offset < -textWidth)
        m_offset = width();
    update();
}

void MarqueeLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QColor(Qt::red));
    p.drawText(QRect(m_offset, 0, fontMetrics().horizontalAdvance(m_text) + 4, height()),
               Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

} // namespace sd
