#pragma once

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace sd {

class DBGrid;
class Query;
class QueryModel;

// 在修机器: the machines still in the shop, newest first, with the days they have waited; a
// ticket is found by its number (typed, or scanned from its slip), moved on to its next state or
// given to a technician, and finished into a repair record (修好取机).
class Tzaixiu : public QWidget {
    Q_OBJECT
public:
    explicit Tzaixiu(QWidget* parent = nullptr);
    ~Tzaixiu() override;

    QComboBox* ComboState; // the list's filter: every open state, or one
    QLineEdit* EditTicket;
    QPushButton* BtnRefresh;
    DBGrid* GridTickets;
    QGroupBox* GroupChange;
    QComboBox* ComboNewState;
    QLineEdit* EditTechnician;
    QPushButton* BtnChange;
    QPushButton* BtnFinish;
    QPushButton* BtnClose;

    Query* tickets() const { return m_query; }
    // The ticket of the list's current row; 0 when there is none.
    qint64 currentTicket() const;

public slots:
    void FormShow();
    // Reads the list again, keeping the current ticket where it is still listed.
    void reload();
    void EditTicketKeyPress();
    void BtnChangeClick();
    void BtnFinishClick();
    void BtnCloseClick();

signals:
    // 修好取机: the repair entry is to be filled from this ticket.
    void finishRequested(qint64 ticket);

private:
    bool selectTicket(qint64 number);
    void currentRowChanged();
    QString currentText(const QString& column) const;

    Query* m_query;
    QueryModel* m_source;
};

extern Tzaixiu* zaixiu;

} // namespace sd
