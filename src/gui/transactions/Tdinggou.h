#pragma once

#include "gui/transactions/EntryWindow.h"

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace sd {

class EnterChain;
class PaymentRadioGroup;

// Sales entry: one sale to a customer found by the lookup, written with its account entry and,
// when paid, its payment.
class Tdinggou : public EntryWindow {
    Q_OBJECT
public:
    explicit Tdinggou(QWidget* parent = nullptr);
    ~Tdinggou() override;

    QLineEdit* Edit7; // 客户编号
    QLineEdit* Edit8; // 手机
    QLineEdit* Edit4; // 订购型号
    QLineEdit* Edit5; // 主机序列号
    QLineEdit* Edit6; // 价格
    QDateEdit* DateTimePicker1;
    QLineEdit* Edit11; // 客服人员
    QPlainTextEdit* Memo1;
    QLineEdit* Edit12; // 发票号码
    QLineEdit* Edit13; // 利润
    PaymentRadioGroup* RzRadioGroup2;
    QPushButton* BitBtn2; // 保存
    QPushButton* BitBtn3; // 退出

public slots:
    void FormShow() override;
    void FormClose() override;
    void BitBtn2Click();
    void BitBtn3Click();
    void Edit7KeyPress();
    void Edit8KeyPress();

private:
    void clearEntry();

    EnterChain* m_enter;
};

} // namespace sd
