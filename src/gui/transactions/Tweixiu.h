#pragma once

#include "gui/transactions/EntryWindow.h"
#include <QPointer>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace sd {

class EnterChain;
class PaymentRadioGroup;

// Repair entry: one repair with its ticked repair items for a customer found by the lookup,
// written with its account entry and, when paid, its payment.
class Tweixiu : public EntryWindow {
    Q_OBJECT
public:
    explicit Tweixiu(QWidget* parent = nullptr);
    ~Tweixiu() override;

    QLineEdit* Edit6; // 客户编号
    QLineEdit* Edit7; // 手机
    QLineEdit* Edit4; // 主机序列号 (suggested)
    QLineEdit* Edit8; // the serial number stored
    QLineEdit* Edit5; // 维修费
    QDateEdit* DateTimePicker1;
    QPlainTextEdit* Memo1;
    QLineEdit* Edit11; // 发票号码
    QLineEdit* Edit12; // 利润
    PaymentRadioGroup* RzRadioGroup2;
    QGroupBox* GroupBox3;
    QTreeWidget* ListView1;
    QPushButton* BitBtn2;    // 保存
    QPushButton* BitBtn3;    // 退出
    QLineEdit* EditReplaced; // the serial of the machine this repair replaced, if it did
    QLabel* LabelTicket;     // the intake ticket this repair finishes

    // Fills the entry from intake ticket `number`: its customer (looked up), serial and fault; the
    // save then closes the ticket.
    void fillFromTicket(qint64 number);
    qint64 ticket() const { return m_ticket; }

public slots:
    void FormShow() override;
    void FormClose() override;
    void BitBtn2Click();
    void BitBtn3Click();
    void Edit4Enter();
    void Edit4Change();
    void Edit6KeyPress();
    void Edit7KeyPress();

signals:
    // A save closed this intake ticket.
    void ticketClosed(qint64 ticket);

private:
    void clearEntry();
    void loadRepairItems();
    QStringList tickedItems() const;
    void focusChanged(QWidget* now);

    EnterChain* m_enter;
    QMetaObject::Connection m_focusConnection;
    QPointer<QWidget> m_lastFocus; // the last field of this window that had the focus
    qint64 m_ticket = 0;
};

} // namespace sd
