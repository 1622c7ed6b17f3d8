#pragma once

#include "gui/security/OperatorForms.h"

#include <QWidget>

class QTableWidget;

namespace sd {

// The operators window: the list of operators, the flags of the selected one, add, edit, delete.
class Tcaozuorenyuan : public QWidget, public PermissionChecks {
    Q_OBJECT
public:
    explicit Tcaozuorenyuan(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QTableWidget* AdvStringGrid1;
    QGroupBox* GroupBox2;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QPushButton* BitBtn4;

public slots:
    // Fills the list afresh, selects the first operator and shows its flags.
    void FormPaint();
    void AdvStringGrid1DblClick();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();

signals:
    // 新增 opens the add-operator window in the work area.
    void addOperatorRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString selectedCell(int column) const;
    void showSelectedFlags();

    bool m_watchingFrame = false;
};

} // namespace sd
