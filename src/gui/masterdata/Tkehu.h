#pragma once

#include "gui/ui/Dialogs.h"

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class QToolButton;

namespace sd {

class DBGrid;

// The customer list: every customer in a sortable grid, a contains-search on one of four
// columns, add, edit, delete and export.
class Tkehu : public QWidget {
    Q_OBJECT
public:
    explicit Tkehu(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QToolBar* RzToolbar1;
    QToolButton* BtnNew;
    QToolButton* BtnEdit;
    QToolButton* BtnDelete;
    QToolButton* BtnRefresh;
    QToolButton* BtnExit;
    QGroupBox* RzGroupBox1;
    QComboBox* ComboBox1;
    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QGroupBox* GroupBox2;
    DBGrid* DBGridEh1;
    Dialogs::FileDialog SaveDialog1;

public slots:
    void FormShow();
    void BtnNewClick();
    void BtnEditClick();
    void BtnDeleteClick();
    void BtnRefreshClick();
    void BtnExitClick();
    void BitBtn1Click();
    void BitBtn2Click();

private:
    void openAll();
    bool hasRows() const;
};

} // namespace sd
