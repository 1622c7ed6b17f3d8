#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace sd {

// The about box; closing only hides it.
class Tguanyu : public QDialog {
    Q_OBJECT
public:
    explicit Tguanyu(QWidget* parent = nullptr);

    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label2;
    QPushButton* bitbtn1;
};

extern Tguanyu* guanyu;

} // namespace sd
