#pragma once

#include "core/reports/ReportQueries.h"
#include "gui/reports/CustomerQueryWindow.h"

#include <QPointer>
#include <functional>
#include <optional>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace sd {

class DBGrid;
class Query;
class QueryModel;

// Everything recorded for one customer: master data, sales, repairs and account entries.
class Tchaxun : public CustomerQueryWindow {
    Q_OBJECT
public:
    explicit Tchaxun(QWidget* parent = nullptr);
    ~Tchaxun() override;

    QPushButton* BitBtn3;
    QPushButton* BitBtn4;
    QPushButton* BitBtn6;
    QPushButton* BitBtn5;
    QLineEdit* EditSerial;
    QPushButton* BtnSerial;
    QGroupBox* GroupBox6;
    ReportRadioGroup* RadioGroup1;
    QPushButton* BitBtn2;
    QPushButton* BtnReceipt; // 打印单据 of the sale or repair last chosen in a grid
    QGroupBox* GroupBox3;
    DBGrid* DBGridEh1;
    QGroupBox* GroupBox4;
    DBGrid* DBGridEh2;
    QGroupBox* GroupBox2;
    DBGrid* DBGridEh3;
    // The customer's intake tickets (or the machine's, after a serial search).
    QGroupBox* GroupTickets;
    DBGrid* GridTickets;
    Query* tickets() const { return m_tickets; }

    // Reloads the three histories for the number in Edit4 with the invoice filter.
    void LoadHistoryByNumber();

public slots:
    void FormShow() override;
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn6Click();
    void BitBtn5Click();
    // Every sale, repair and account entry of the machine with the serial in EditSerial.
    void BtnSerialClick();
    void DBGridEh1DblClick();
    void DBGridEh2DblClick();
    void DBGridEh3DblClick();
    void BitBtn2Click();
    void BtnReceiptClick();

protected:
    void loadCustomerNumber() override;
    void loadMatching(CustomerCriteria::Field field, const QString& text) override;
    void customerPicked() override;

private:
    // The tickets of the customer whose number Edit4 holds; none without one.
    void loadCustomerTickets();
    void closeHistories();
    // Opens the three history queries, repairs first; stops at the first failure, shown.
    void loadHistories(const std::function<std::optional<TableQuery>(RecordTable)>& statement);

    QPointer<DBGrid> m_receiptGrid; // the history grid the user was last in
    QMetaObject::Connection m_focusConnection;
    Query* m_tickets;
    QueryModel* m_ticketSource;
};

extern Tchaxun* chaxun;

} // namespace sd
