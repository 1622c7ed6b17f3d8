#pragma once

#include "core/transactions/ArrearsStore.h"

#include <QAbstractTableModel>
#include <QWidget>
#include <functional>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace sd {

class DBGrid;
class OwedLabel;

// The arrears list: one row per listed entry with a tick box on its id. Rows hold the values
// read when the list was filled; collecting works from them, not from a new read.
class ArrearsListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setEntries(std::vector<ArrearsEntry> entries); // all unticked
    void clear();
    void setAllTicked(bool ticked);
    void toggleTick(int row);
    bool isTicked(int row) const;
    const ArrearsEntry& entry(int row) const { return m_entries[static_cast<size_t>(row)]; }
    std::vector<ArrearsEntry> tickedEntries() const; // in list order
    std::optional<Money> tickedSum() const;          // nothing when it leaves the range of Money
    CustomerOwed listed() const;                     // the count and sum of every listed entry
    // The entries read again: those still listed keep their ticks.
    void replaceEntries(std::vector<ArrearsEntry> entries);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Tells whether a text is cut in its column, so that such a cell shows it whole as tooltip.
    void setCutTest(std::function<bool(int column, const QString& text)> isCut) {
        m_isCut = std::move(isCut);
    }

private:
    QString text(const ArrearsEntry& e, int column) const;

    std::vector<ArrearsEntry> m_entries;
    std::vector<char> m_ticked;
    std::function<bool(int, const QString&)> m_isCut;
};

// Arrears collection (caption "补收欠款"): finds a customer's unpaid entries and settles the
// ticked ones in full.
class Tbushou : public QWidget {
    Q_OBJECT
public:
    explicit Tbushou(QWidget* parent = nullptr);

    QGroupBox* GroupBox1; // 检索条件
    QLineEdit* Edit5;     // 客户编号
    QPushButton* BitBtn1;
    QLineEdit* Edit1; // 客户名称
    QPushButton* BitBtn9;
    QLineEdit* Edit3; // 电话
    QPushButton* BitBtn10;
    QLineEdit* Edit7; // 手机
    QPushButton* BitBtn13;
    QLineEdit* Edit2; // 地址
    QPushButton* BitBtn11;
    OwedLabel* LabelOwed;
    QGroupBox* GroupBox4; // 模糊查找
    QComboBox* ComboBox1;
    QLabel* Label8;
    QLineEdit* Edit6;
    QPushButton* BitBtn12;
    QGroupBox* GroupBox3; // the pick list
    DBGrid* DBGridEh2;
    QPushButton* BitBtn8;
    QPushButton* BitBtn7; // 计算选中欠款总数
    QLineEdit* Edit4;     // the sum
    QPushButton* BitBtn2; // 显示全部欠款
    QPushButton* BitBtn3; // 补收选中欠款
    QPushButton* BitBtn4; // 退出
    QGroupBox* GroupBox2; // 欠款列表
    QTableView* ListView1;
    QPushButton* BitBtn5; // 全选
    QPushButton* BitBtn6; // 全清

    ArrearsListModel* arrears() const { return m_model; }

public slots:
    void FormShow();
    void BitBtn1Click();
    void BitBtn9Click();
    void BitBtn10Click();
    void BitBtn13Click();
    void BitBtn11Click();
    void BitBtn2Click();
    void BitBtn12Click();
    void DBGridEh2DblClick();
    void BitBtn8Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void BitBtn7Click();
    void BitBtn3Click();
    void BitBtn4Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* makeButton(const char* name, const QString& caption);
    void searchBy(const QString& column, QLineEdit* edit);
    // Fills the list by `read` and keeps it as the way to read the list again.
    void fillList(std::function<bool(std::vector<ArrearsEntry>*, QString*)> read);
    // The list read again by its last search, e.g. when the window is come back to after
    // another window collected or deleted entries.
    void rereadList();
    void showListedOwed();
    // Titles, ids, numbers and amounts whole; names, addresses and remarks give way.
    void fitListColumns();
    int listCellRoom(int column) const; // beside the text: margins, and the tick box of the id
    void placePickList();

    ArrearsListModel* m_model;
    std::function<bool(std::vector<ArrearsEntry>*, QString*)> m_read;
    bool m_watchingActivation = false;
    QWidget* m_top;
    QWidget* m_right;
};

} // namespace sd
