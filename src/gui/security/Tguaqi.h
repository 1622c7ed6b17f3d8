#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace sd {

// The lock screen: blocks the program until the login password is typed again.
class Tguaqi : public QDialog {
    Q_OBJECT
public:
    explicit Tguaqi(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn3;
    QPushButton* BitBtn2;

    bool isLocked() const { return m_locked; }

public slots:
    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    // Escape and the window system's close act as "取消": refused once locked.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool passwordMatches() const;

    bool m_locked = false;
};

} // namespace sd
