#pragma once

#include "core/transactions/RecordCorrection.h"
#include "gui/transactions/CustomerBlock.h"

#include <QWidget>
#include <optional>
#include <utility>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace sd {

class DBGrid;
class EnterChain;
class OwedLabel;

// The frame sales and repair entry share: FormShow() prepares an entry on the first show only (a
// window restored from minimised keeps what was typed), FormClose() runs when the window closes.
// It holds the customer block with the controls and handlers whose designer names both windows
// share; the number and mobile edits are named per window.
class EntryWindow : public QWidget {
    Q_OBJECT
public:
    // The window's object name and caption, its place in the work area, and the geometry of the
    // group box holding the fields.
    EntryWindow(const QString& name, const QString& caption, QPoint position, const QRect& fields,
                QWidget* parent);

    // The customer edits by what they hold: the designer names differ between the windows.
    const CustomerLookup::Edits& customerEdits() const { return m_customer->edits(); }

    QGroupBox* GroupBox1;
    QLineEdit* Edit1;  // 客户名称
    QLineEdit* Edit9;  // 联系人
    QLineEdit* Edit3;  // 电话
    QLineEdit* Edit2;  // 地址
    QLineEdit* Edit10; // 单位税号
    QLabel* Label18;
    QLabel* Label19;
    QLabel* Label20;
    QLabel* Label21;
    QPushButton* BitBtn1;
    QPushButton* BitBtn6;
    QPushButton* BitBtn7;
    QPushButton* BitBtn8;
    OwedLabel* LabelOwed;

    QGroupBox* GroupBox2;
    DBGrid* DBGridEh2;
    QPushButton* BitBtn4;
    QPushButton* BitBtn5;
    QPushButton* BtnReceipt; // 打印单据: the receipt of the record just saved

public slots:
    virtual void FormShow() = 0;
    virtual void FormClose() = 0;
    void Edit1KeyPress();
    void Edit3KeyPress();
    void BitBtn1Click();
    void BitBtn7Click();
    void BitBtn8Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void DBGridEh2DblClick();
    void BtnReceiptClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // BtnReceipt at `geometry`, usable from a save until `saveButton` is enabled for the next record.
    void buildReceiptButton(const QRect& geometry, QPushButton* saveButton);
    // The record just saved, whose receipt BtnReceipt prints.
    void receiptReady(RecordKind kind, qint64 number);
    void forgetReceipt();

    // Rows 0 to 6 of `box`, with the marks, buttons and owed label beside them.
    void buildCustomerBlock(QGroupBox* box, const CustomerBlock::Layout& layout);
    // The pick list over the rows and the lookup; Enter in the name and phone edits looks up.
    void attachCustomerBlock(const CustomerBlock::Lookup& lookup, EnterChain* enter);

    CustomerBlock* m_customer = nullptr;

private:
    QPushButton* m_saveButton = nullptr;
    std::optional<std::pair<RecordKind, qint64>> m_receipt;
};

} // namespace sd
