#pragma once

#include <QWidget>

class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace sd {

class CustomerBlock;
class EnterChain;

// 接修登记: a machine taken in for repair, for a customer found as in the repair entry; the
// saved ticket's slip and label go through the print preview.
class Tjiexiu : public QWidget {
    Q_OBJECT
public:
    explicit Tjiexiu(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QLineEdit* EditCustomer; // 客户编号
    QLineEdit* EditName;     // 客户名称
    QLineEdit* EditPhone;
    QLineEdit* EditMobile;
    QLineEdit* EditAddress;
    QLineEdit* EditModel;
    QLineEdit* EditSerial;
    QLineEdit* EditFault;
    QLineEdit* EditAccessories;
    QDateEdit* DatePromised;
    QLineEdit* EditEstimate; // 预计费用
    QLineEdit* EditRemark;
    QPushButton* BtnSave;
    QPushButton* BtnPrint;
    QPushButton* BtnLabel;
    QPushButton* BtnClose;

    // The ticket the print buttons print: the last one saved here.
    qint64 savedTicket() const { return m_saved; }

public slots:
    void FormShow();
    void BtnSaveClick();
    void BtnPrintClick();
    void BtnLabelClick();
    void BtnCloseClick();

private:
    void clearEntry();

    CustomerBlock* m_customer;
    EnterChain* m_enter;
    qint64 m_saved = 0;
};

} // namespace sd
