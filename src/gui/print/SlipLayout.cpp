/*
 * Lays a slip out as a column of measured pieces that can be painted later, in whole or in part.
 * The constructor adds the parts from top to bottom, and each add() stores a height and a paint
 * function and moves m_bottom down. Wrapped texts are owned by m_texts while the paint functions
 * hold plain pointers to them, so painting needs the SlipLayout alive. The other values are
 * captured by copy, so the Slip itself may go after construction. Sizes are measured for one
 * device, and painting should go to that same device.
 */
#include "gui/print/SlipLayout.h"

#include "gui/reports/PrintLayout.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace sd {

namespace {

QFont slipFont(qreal points, bool bold = false) {
    QFont f(PrintLayout::availableFamily(QStringLiteral("宋体")));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

} // namespace

SlipLayout::SlipLayout(const Slip& slip, QPaintDevice* device, qreal width)
    : m_device(device), m_width(width), m_bodyFont(slipFont(10)), m_boldFont(slipFont(11, true)) {
    // The order of these calls is the printed order, because each piece is placed at the current
    // bottom.
    addTitleBlock(slip);
    if (!slip.rows.isEmpty()) {
        addRule();
        if (slip.alignedValues)
            addLines(slip.rows, m_bodyFont, m_bodyFont, false);
        else
            addRunOnLines(slip.rows);
    }
    if (!slip.amounts.isEmpty()) {
        addRule();
        addLines(slip.amounts, m_boldFont, m_boldFont, true);
    }
    if (!slip.signatures.isEmpty()) {
        addGap(mm(2));
        for (const QString& label : slip.signatures)
            addSignature(label);
    }
    if (!slip.footer.isEmpty()) {
        addGap(mm(3));
        QTextLayout* footer = text(slip.footer, slipFont(9), m_width, Qt::AlignHCenter);
        add(heightOf(footer), [footer](QPainter& p, const QPointF& at) { footer->draw(&p, at); });
    }
}

// Defaulted here and not in the header, where QTextLayout is only forward-declared: unique_ptr
// needs the complete type to delete it.
SlipLayout::~SlipLayout() = default;

// Scales by the device's dots per inch: at 300 dpi, 25.4 mm gives 300 pixels and 3 mm about 35.
qreal SlipLayout::mm(qreal millimetres) const {
    return millimetres * m_device->logicalDpiY() / 25.4;
}

qreal SlipLayout::height() const {
    return m_bottom;
}

QTextLayout* SlipLayout::text(const QString& s, const QFont& font, qreal width, Qt::Alignment alignment) {
    QString shown = s;
    // QTextLayout does not start a new line at a newline character; it does at a line separator.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    auto layout = std::make_unique<QTextLayout>(shown, font, m_device);
    QTextOption option(alignment);
    // A serial number or a long name has no blank to break at: then anywhere, never past the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->beginLayout();
    qreal y = 0;
    // createLine returns an invalid line once the text is used up, which ends the loop. Each line
    // is placed under the one before by adding up the heights.
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(std::max<qreal>(width, 1));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    // The returned pointer stays good as m_texts grows, since only the unique_ptrs move and not
    // the layouts they own.
    m_texts.push_back(std::move(layout));
    return m_texts.back().get();
}

qreal SlipLayout::heightOf(const QTextLayout* layout) {
    return layout->lineCount() == 0 ? 0 : layout->boundingRect().height();
}

void SlipLayout::add(qreal height, std::function<void(QPainter&, const QPointF&)> paint) {
    m_pieces.push_back({m_bottom, height, std::move(paint)});
    m_bottom += height;
}

// A gap is a piece like the others, so it counts in pieceCount() and a page may end beside it.
void SlipLayout::addGap(qreal height) {
    add(height, [](QPainter&, const QPointF&) {});
}

void SlipLayout::addRule() {
    const qreal height = mm(3);
    const qreal pen = mm(0.2);
    const qreal width = m_width;
    add(height, [=](QPainter& p, const QPointF& at) {
        p.save();
        p.setPen(QPen(Qt::black, pen));
        p.drawLine(QPointF(at.x(), at.y() + height / 2), QPointF(at.x() + width, at.y() + height / 2));
        p.restore();
    });
}

void SlipLayout::addTitleBlock(const Slip& slip) {
    // On a text width of 74 mm with a share of 0.3 the code gets 22.2 mm, leaving 49.8 mm for the
    // text after the 2 mm gap. At 180 mm the share would be 54 mm, so the 24 mm limit applies.
    const qreal codeSide = slip.code.isNull() ? 0 : std::min(mm(24), m_width * slip.codeWidthShare);
    const qreal textWidth = codeSide > 0 ? m_width - codeSide - mm(2) : m_width;
    std::vector<QTextLayout*> lines;
    if (!slip.shopName.isEmpty())
        lines.push_back(text(slip.shopName, slipFont(15, true), textWidth, Qt::AlignHCenter));
    if (!slip.slogan.isEmpty())
        lines.push_back(text(slip.slogan, slipFont(9), textWidth, Qt::AlignHCenter));
    if (!slip.title.isEmpty())
        lines.push_back(text(slip.title, slipFont(13, true), textWidth, Qt::AlignHCenter));
    const qreal gap = mm(1);
    qreal textHeight = 0;
    for (QTextLayout* l : lines)
        textHeight += heightOf(l) + gap;
    // The taller of text and code sets the height, and the other is centred against it when
    // painted.
    const qreal height = std::max(textHeight, codeSide);
    if (height <= 0)
        return;
    const QImage code = slip.code;
    const qreal width = m_width;
    add(height, [=](QPainter& p, const QPointF& at) {
        qreal y = (height - textHeight) / 2;
        for (QTextLayout* l : lines) {
            l->draw(&p, at + QPointF(0, y));
            y += heightOf(l) + gap;
        }
        if (codeSide > 0) {
            p.save();
            // Module edges stay sharp: a blurred code does not scan.
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            p.drawImage(
                QRectF(at.x() + width - codeSide, at.y() + (height - codeSide) / 2, codeSide, codeSide),
                code);
            p.restore();
        }
    });
}

void SlipLayout::addLines(const QList<SlipLine>& lines, const QFont& labelFont, const QFont& valueFont,
                          bool valueRight) {
    const QFontMetricsF labelMetrics(labelFont, m_device);
    qreal labelWidth = 0;
    for (const SlipLine& line : lines)
        labelWidth = std::max(labelWidth, labelMetrics.horizontalAdvance(line.label + QStringLiteral("：")));
    // The widest label sets one column for the whole group, capped at 45% so that values keep
    // room. On 74 mm the cap is 33.3 mm, and a longer label wraps inside its column.
    labelWidth = std::min(labelWidth + mm(1), m_width * 0.45);
    const qreal valueWidth = m_width - labelWidth;
    const qreal spacing = mm(1);
    for (const SlipLine& line : lines) {
        QTextLayout* label = text(line.label + QStringLiteral("："), labelFont, labelWidth, Qt::AlignLeft);
        QTextLayout* value =
            text(line.value, valueFont, valueWidth, valueRight ? Qt::AlignRight : Qt::AlignLeft);
        // Either side may wrap, so the taller one decides where the next row begins.
        const qreal height = std::max(heightOf(label), heightOf(value)) + spacing;
        add(height, [=](QPainter& p, const QPointF& at) {
            label->draw(&p, at);
            value->draw(&p, at + QPointF(labelWidth, 0));
        });
    }
}

void SlipLayout::addRunOnLines(const QList<SlipLine>& lines) {
    const qreal spacing = mm(1);
    for (const SlipLine& line : lines) {
        // Label and value form a single text, so a wrapped value continues from the left edge
        // under its label.
        QTextLayout* row =
            text(line.label + QStringLiteral("：") + line.value, m_bodyFont, m_width, Qt::AlignLeft);
        add(heightOf(row) + spacing, [row](QPainter& p, const QPointF& at) { row->draw(&p, at); });
    }
}

void SlipLayout::addSignature(const QString& label) {
    QTextLayout* caption = text(label + QStringLiteral("："), m_bodyFont, m_width * 0.45, Qt::AlignLeft);
    const qreal lineHeight = heightOf(caption);
    // The caption takes the lowest line height and 1.2 more stay blank above it: with lines of 40
    // pixels the piece is 88 high and the caption starts at 48.
    const qreal height = lineHeight * 2.2;
    const qreal start = caption->lineCount() > 0 ? caption->lineAt(0).naturalTextWidth() + mm(1) : 0;
    const qreal width = m_width;
    const qreal pen = mm(0.2);
    add(height, [=](QPainter& p, const QPointF& at) {
        // Written on: the caption and the line stand at the bottom of the room left for the hand.
        const qreal top = at.y() + height - lineHeight;
        caption->draw(&p, QPointF(at.x(), top));
        p.save();
        p.setPen(QPen(Qt::black, pen));
        p.drawLine(QPointF(at.x() + start, top + lineHeight), QPointF(at.x() + width, top + lineHeight));
        p.restore();
    });
}

void SlipLayout::paint(QPainter& painter, const QPointF& origin, int first, int end) const {
    // A negative end, the default, or one past the last piece means up to the last piece.
    if (end < 0 || end > pieceCount())
        end = pieceCount();
    if (first >= end)
        return;
    // The first painted piece lands on the origin, whatever its place in the slip. With tops at 0,
    // 50 and 80, painting from the second puts the third 30 below the origin, so a continued slip
    // starts at the top of its new page.
    const qreal shift = m_pieces[first].top;
    painter.save();
    painter.setPen(Qt::black);
    for (int i = first; i < end; ++i)
        m_pieces[i].paint(painter, origin + QPointF(0, m_pieces[i].top - shift));
    painter.restore();
}

} // namespace sd
