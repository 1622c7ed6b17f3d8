#pragma once

#include <QWidget>

class QTimer;

namespace sd {

// A status pane whose text scrolls from right to left, one pixel every 20 ms.
class MarqueeLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    explicit MarqueeLabel(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    int offset() const { return m_offset; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void step();

    QString m_text;
    int m_offset = 0;
    QTimer* m_timer;
};

} // namespace sd
