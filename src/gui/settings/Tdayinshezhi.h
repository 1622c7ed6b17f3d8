#pragma once

#include "gui/ui/Dialogs.h"

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace sd {

// The shop settings window: shop name, slogan and background picture of the main window,
// with the receipt port and footer carried along unseen.
class Tdayinshezhi : public QWidget {
    Q_OBJECT
public:
    explicit Tdayinshezhi(QWidget* parent = nullptr);
    ~Tdayinshezhi() override;

    QGroupBox* GroupBox1;
    QLabel* Label2;
    QLineEdit* Edit1;
    QLabel* Label5;
    QLineEdit* Edit4;
    QPushButton* Button1;
    QLabel* Label3;
    QLineEdit* Edit2;
    // The intake slip's paper: two copies on A4, or one on the receipt printer.
    QLabel* LabelSlipPaper;
    QComboBox* ComboSlipPaper;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QLabel* Label1;
    QComboBox* ComboBox1;
    QPlainTextEdit* Memo1;
    Dialogs::FileDialog OpenDialog2;

public slots:
    void FormShow();
    void Button1Click();
    void BitBtn1Click();
    void BitBtn2Click();

signals:
    // The main window shows the picture and the names at once.
    void backgroundChosen(const QString& path);
    void settingsSaved(const QString& shopName, const QString& slogan);
};

extern Tdayinshezhi* dayinshezhi;

} // namespace sd
