#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace sd {

// One label and its value on a printed slip.
struct SlipLine {
    QString label;
    QString value;
};

// What a slip handed over the counter shows, top to bottom: the title block (shop name, slogan,
// the slip's own title, and an optional code picture beside them), the label–value rows, the
// amount lines, a line to sign on for each signature, and a closing line. Empty parts are left out.
struct Slip {
    QString shopName;
    QString slogan;
    QString title;
    QImage code;                // e.g. a QR code a scanner reads back; printed square, sharp-edged
    qreal codeWidthShare = 0.3; // the most of the width the code takes (it is never over 24 mm)
    QList<SlipLine> rows;
    // Row values in one column after the longest label; else each right after its own label, wrapping
    // under it, as a filled-in form reads.
    bool alignedValues = true;
    QList<SlipLine> amounts;
    QStringList signatures;
    QString footer;
};

} // namespace sd
