#pragma once

#include "core/data/Query.h"
#include "core/transactions/RecordCorrection.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace sd {

// What the sales and repair record dialogs share: the fields top to bottom, the Enter chain,
// filling from a record list, and the save. The id of the record opened is kept, never shown.
class RecordEditDialog : public QDialog {
    Q_OBJECT
public:
    QLineEdit* Edit7;  // 客户编号
    QLineEdit* Edit1;  // 客户名称
    QLineEdit* Edit9;  // 联系人 (身份证号)
    QLineEdit* Edit3;  // 电话
    QLineEdit* Edit8;  // 手机
    QLineEdit* Edit2;  // 地址
    QLineEdit* Edit10; // 单位税号 (出生年)
    QLineEdit* Edit4;
    QLineEdit* Edit5;
    QLineEdit* Edit6;
    QDateEdit* DateTimePicker1;
    QPlainTextEdit* Memo1;
    QLineEdit* Edit11;    // 发票号码
    QLineEdit* Edit12;    // 利润
    QPushButton* BitBtn1; // 保存
    QPushButton* BitBtn2; // 退出

    // Fills the fields from the current row of `records` and keeps its id. A row whose date
    // cannot be read is refused with the standard error box; false then.
    bool openRecord(Query* records);
    qint64 recordId() const { return m_id; }

public slots:
    virtual void BitBtn1Click() = 0;
    void BitBtn2Click();

protected:
    struct Row {
        QString caption;
        const char* name; // Edit4, Edit5 or Edit6
        QString column;   // filled from this column of the record
        QString unit;     // shown after the field, e.g. "元"
    };
    // `middle` names the three fields between the customer block and the date (Edit4 to Edit6)
    // in their order on screen.
    RecordEditDialog(const char* objectName, const QString& caption, RecordKind kind,
                     const QList<Row>& middle, const QString& dateCaption, QWidget* parent);

    // The typed texts; the three middle fields as the dialog uses them.
    RecordTexts texts(QLineEdit* model, QLineEdit* serial, QLineEdit* amount,
                      const QString& amountLabel) const;
    // Converts and saves; on success the dialog closes and `success` is shown, otherwise the
    // error is shown and the dialog stays open with what was typed.
    void save(const RecordTexts& texts, const QString& success);

private:
    QLineEdit* makeEdit(const char* name);

    RecordKind m_kind;
    qint64 m_id = 0;
    ShownRow m_shown; // the record as the list showed it; saved only while it is still stored so
    QList<QPair<QLineEdit*, QString>> m_middleColumns; // Edit4 to Edit6 and their columns
};

} // namespace sd
