#pragma once

#include "core/masterdata/CustomerStore.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace sd {

class EnterChain;

// What the add and edit customer dialogs share: the fields, the Enter chain, and the township
// and village boxes that compose the address.
class CustomerDialog : public QDialog {
    Q_OBJECT
public:
    QGroupBox* GroupBox1;
    QLineEdit* Edit1;     // 客户编号, read-only
    QLineEdit* Edit2;     // 客户名称
    QLineEdit* Edit3;     // 地址
    QLineEdit* Edit4;     // 电话
    QLineEdit* Edit5;     // 手机
    QLineEdit* Edit6;     // 联系人 (身份证号)
    QLineEdit* Edit7;     // 单位税号 (出生年)
    QComboBox* ComboBox1; // 选择乡镇
    QComboBox* ComboBox2; // 选择村庄
    QDateEdit* DateTimePicker1;
    QPlainTextEdit* Memo1;
    QPushButton* BitBtn1; // 保存
    QPushButton* BitBtn2; // 退出

    // The fields as a record, and back.
    CustomerRecord record() const;
    void setRecord(const CustomerRecord& customer);

public slots:
    virtual void FormShow() = 0;
    void ComboBox1Select(int index);
    void ComboBox2Select(int index);
    void BitBtn2Click();

protected:
    CustomerDialog(const QString& objectName, const QString& caption, QWidget* parent);

    // The township list with its first entry selected, and that township's villages.
    void fillTownships();
    void fillVillages(const QString& township);
    // Adds the row of buttons below the group box, left to right.
    void addButtons(const QList<QPushButton*>& buttons);
    QPushButton* makeButton(const char* name, const QString& caption);
    // "信息不完整！" when the number or the name is missing.
    bool checkComplete();

    void showEvent(QShowEvent* event) override;

private:
    EnterChain* m_enter;
};

} // namespace sd
