#pragma once

#include "gui/print/Slip.h"

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;
class QTextLayout;

namespace sd {

// A slip laid out for one paint device at a given width, in the device's pixels. Everything follows
// the width: long values wrap (at word boundaries, else anywhere), so a narrow receipt page and A4
// take the same slip. The slip is a column of pieces; a page may end between any two of them.
class SlipLayout {
public:
    SlipLayout(const Slip& slip, QPaintDevice* device, qreal width);
    ~SlipLayout();
    SlipLayout(const SlipLayout&) = delete;
    SlipLayout& operator=(const SlipLayout&) = delete;

    qreal width() const { return m_width; }
    qreal height() const;
    int pieceCount() const { return static_cast<int>(m_pieces.size()); }
    // Top and height of piece `i`, from the slip's top.
    qreal pieceTop(int i) const { return m_pieces[i].top; }
    qreal pieceHeight(int i) const { return m_pieces[i].height; }

    // Paints pieces [first, end) with the slip's top at `origin`.
    void paint(QPainter& painter, const QPointF& origin, int first = 0, int end = -1) const;

    // Millimetres in the device's pixels.
    qreal mm(qreal millimetres) const;

private:
    struct Piece {
        qreal top = 0;
        qreal height = 0;
        std::function<void(QPainter&, const QPointF&)> paint; // at the piece's top left
    };

    // A text wrapped to `width`, laid out once; height() is its lines'.
    QTextLayout* text(const QString& text, const QFont& font, qreal width, Qt::Alignment alignment);
    static qreal heightOf(const QTextLayout* layout);
    void add(qreal height, std::function<void(QPainter&, const QPointF&)> paint);
    void addGap(qreal height);
    void addRule();
    void addTitleBlock(const Slip& slip);
    void addLines(const QList<SlipLine>& lines, const QFont& labelFont, const QFont& valueFont,
                  bool valueRight);
    void addRunOnLines(const QList<SlipLine>& lines);
    void addSignature(const QString& label);

    QPaintDevice* m_device;
    qreal m_width;
    QFont m_bodyFont;
    QFont m_boldFont;
    std::vector<std::unique_ptr<QTextLayout>> m_texts;
    std::vector<Piece> m_pieces;
    qreal m_bottom = 0;
};

} // namespace sd
