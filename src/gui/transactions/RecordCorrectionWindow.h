#pragma once

#include "core/transactions/RecordCorrection.h"
#include "gui/ui/DBGrid.h"

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace sd {

class EnterChain;
class Query;
class QueryModel;
class RecordEditDialog;

// What the sales and repair correction windows share: exact lookups that list the records
// stored under the typed customer data, the column search into the shared pick list, the
// record list with its edit dialog, and deletion. The two windows differ in their table,
// record list, columns and the names of some buttons.
class RecordCorrectionWindow : public QWidget {
    Q_OBJECT
public:
    QGroupBox* GroupBox1;  // 输入检索条件
    QLineEdit* Edit4;      // 客户编号
    QLineEdit* Edit1;      // 客户名称
    QLineEdit* Edit3;      // 电话
    QLineEdit* Edit6;      // 手机
    QLineEdit* Edit2;      // 地址
    QPushButton* BitBtn11; // lookup by 手机
    QGroupBox* GroupBox4;  // 模糊查找
    QComboBox* ComboBox1;
    QLabel* Label8; // 包含
    QLineEdit* Edit5;
    QPushButton* BitBtn4;    // 显示全部…记录
    QPushButton* BitBtn10;   // 刷新
    QPushButton* BitBtn2;    // 退出
    QPushButton* BtnReceipt; // 打印单据 of the current record
    QGroupBox* GroupBox3;
    DBGrid* DBGridEh1;
    QGroupBox* GroupBox5;
    DBGrid* DBGridEh4;
    QPushButton* BitBtn8; // 隐藏

public slots:
    void FormShow();
    void BitBtn4Click();
    void BitBtn10Click();
    void BitBtn11Click();
    void BitBtn8Click();
    void BitBtn2Click();
    void BtnReceiptClick();
    void DBGridEh1DblClick();
    void DBGridEh4DblClick();

protected:
    struct Setup {
        RecordKind kind;
        QueryModel* records; // the record list's data source
        // Buttons by role.
        const char* numberButton;
        const char* nameButton;
        const char* phoneButton;
        const char* addressButton;
        const char* searchButton;
        const char* deleteButton;
        QString showAllCaption;
        QString listCaption;
        QList<GridColumn> columns;
        RecordEditDialog* (*dialog)(); // the edit dialog created at start
    };
    RecordCorrectionWindow(const char* objectName, const Setup& setup, QWidget* parent);

    QPushButton* button(const char* name) const;

    // Exact lookup in 客户信息 by `column` with the text of `edit`, then the records stored
    // under that value.
    void lookup(const QString& column, QLineEdit* edit);
    // Column search into the shared pick list.
    void search();
    // Deletes the current record and its account entry after the question.
    void deleteRecord();

private:
    QPushButton* makeButton(const char* name, const QString& caption);
    // Nothing is listed for a lookup column the records lack.
    void listRecords(const std::optional<TableQuery>& records);
    void placePickList();

    Setup m_setup;
    QWidget* m_top;
    QWidget* m_right;
};

} // namespace sd
