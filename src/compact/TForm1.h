/*
 * Declares a window whose two buttons each lead to a slot; the widgets have Qt parents that delete
 * them, so the class needs no destructor.
 */
#pragma once

#include <QWidget>

class QGroupBox;
class QLabel;
class QPushButton;

namespace sd {

// The compaction tool's only window.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    static const QString kTitle;

public slots:
    void BitBtn1Click();
    void BitBtn2Click();
};

} // namespace sd
