#include "gui/transactions/OwedLabel.h"

#include "core/data/CustomerSearch.h"
#include "core/data/DM1.h"
#include "core/transactions/ArrearsStore.h"
#include "gui/ui/Dialogs.h"

namespace sd {

OwedLabel::OwedLabel(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("LabelOwed"));
    setStyleSheet(QStringLiteral("color: red;"));
}

void OwedLabel::showCustomer(const QString& number) {
    if (number.isEmpty() || !customerNumberError(number).isEmpty()) {
        forget();
        return;
    }
    m_number = number.toLongLong();
    refresh();
}

void OwedLabel::refresh() {
    clear();
    if (!m_number)
        return;
    CustomerOwed owed;
    QString error;
    if (!customerOwed(DM1->ADOConnection1, *m_number, &owed, &error)) {
        Dialogs::standardError(window(), error);
        return;
    }
    showText(owedText(owed));
}

void OwedLabel::showOwed(const CustomerOwed& owed) {
    m_number.reset();
    showText(owedText(owed));
}

void OwedLabel::showText(const QString& shown) {
    setText(shown);
    // A large total keeps every digit: the text gets smaller rather than cut at the label's edge.
    QFont f = parentWidget() ? parentWidget()->font() : font();
    setFont(f);
    const bool inPixels = f.pointSizeF() <= 0;
    for (int size = inPixels ? f.pixelSize() : f.pointSize();
         fontMetrics().horizontalAdvance(text()) > contentsRect().width() && size > 7; --size) {
        if (inPixels)
            f.setPixelSize(size - 1);
        else
            f.setPointSize(size - 1);
        setFont(f);
    }
}

void OwedLabel::forget() {
    m_number.reset();
    clear();
}

} // namespace sd
