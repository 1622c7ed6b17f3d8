#pragma once

#include "reports/CustomerCriteria.h"
#include "reports/ReportQueries.h"
#include "reports/ReportWidgets.h"
#include "ui/Dialogs.h"

#include <functional>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace sd {

class DBGrid;

// Everything recorded for one customer: master data, sales, repairs and account entries.
class Tchaxun : public ReportWindow {
    Q_OBJECT
public:
    explicit Tchaxun(QWidget* parent = nullptr);
    ~Tchaxun() override;

    QGroupBox* GroupBox1;
    QLineEdit* Edit4;
    QLineEdit* Edit1;
    QLineEdit* Edit3;
    QLineEdit* Edit6;
    QLineEdit* Edit2;
    QPushButton* BitBtn1;
    QPushButton* BitBtn3;
    QPushButton* BitBtn4;
    QPushButton* BitBtn6;
    QPushButton* BitBtn5;
    QLineEdit* EditSerial;
    QPushButton* BtnSerial;
    QGroupBox* GroupBox6;
    QComboBox* ComboBox1;
    QLabel* Label5;
    QLineEdit* Edit5;
    QPushButton* BitBtn7;
    ReportRadioGroup* RadioGroup1;
    QPushButton* BitBtn2;
    QGroupBox* GroupBox3;
    DBGrid* DBGridEh1;
    QGroupBox* GroupBox4;
    DBGrid* DBGridEh2;
    QGroupBox* GroupBox2;
    DBGrid* DBGridEh3;
    QGroupBox* GroupBox5;
    DBGrid* DBGridEh4;
    QPushButton* BitBtn8;
    Dialogs::FileDialog SaveDialog1;

    // Reloads the three histories for the number in Edit4 with the invoice filter.
    void LoadHistoryByNumber();

public slots:
    void FormShow() override;
    void Edit4KeyPress();
    void Edit1KeyPress();
    void Edit3KeyPress();
    void Edit6KeyPress();
    void Edit2KeyPress();
    void BitBtn1Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn6Click();
    void BitBtn5Click();
    // Every sale, repair and account entry of the machine with the serial in EditSerial.
    void BtnSerialClick();
    void BitBtn7Click();
    void DBGridEh4DblClick();
    void BitBtn8Click();
    void DBGridEh1DblClick();
    void DBGridEh2DblClick();
    void DBGridEh3DblClick();
    void BitBtn2Click();

protected:
private:
    void exactSearch(CustomerCriteria::Field field);
    void closeHistories();
    // Opens the three history queries, repairs first; stops at the first failure, shown.
    void loadHistories(const std::function<std::optional<TableQuery>(RecordTable)>& statement);

    CustomerCriteria* m_criteria;
};

extern Tchaxun* chaxun;

} // namespace sd
