/*
 * Shows the operation log for a date range, optionally narrowed to one operator and one kind of
 * operation, and exports the rows. The constructor only builds the controls; FormShow() sets the
 * dates and loads the choices at the first showing, and no rows are fetched until the query button
 * is pressed. The query runs on the data module's shared ADOQuery2, while the grid displays
 * DataSource2 of the same module.
 */
#include "gui/reports/Tcaozuorizhi.h"

#include "core/data/AuditLog.h"
#include "core/data/DM1.h"
#include "core/reports/ReportQueries.h"
#include "gui/reports/ExportGridToFile.h"
#include "gui/ui/ChildWindow.h"
#include "gui/ui/DBGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sd {

// The current window, or null. The constructor sets it and the destructor clears it.
Tcaozuorizhi* caozuorizhi = nullptr;

namespace {

// Both the first entry of each choice box and the marker that chosen() tests for, so the two
// places must keep using this one constant.
const QString kAll = QStringLiteral("全部");

QComboBox* choiceBox(const QString& name, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setMinimumWidth(100);
    return combo;
}

// Turns the "全部" entry into an empty string, which is handed to auditLogQuery() in place of a
// value.
QString chosen(const QComboBox* combo) {
    return combo->currentText() == kAll ? QString() : combo->currentText();
}

} // namespace

Tcaozuorizhi::Tcaozuorizhi(QWidget* parent)
    : ReportWindow(QStringLiteral("caozuorizhi"), QStringLiteral("操作日志查询"), QSize(907, 605),
                   QPoint(60, 0), parent),
      SaveDialog1(makeExportSaveDialog()) {
    caozuorizhi = this;
    using F = GridColumn::Footer;

    GroupBox1 = new QGroupBox(QStringLiteral("查询条件"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    DateTimePicker1 = makeReportDatePicker(QStringLiteral("DateTimePicker1"), GroupBox1);
    DateTimePicker2 = makeReportDatePicker(QStringLiteral("DateTimePicker2"), GroupBox1);
    ComboBox1 = choiceBox(QStringLiteral("ComboBox1"), GroupBox1);
    ComboBox2 = choiceBox(QStringLiteral("ComboBox2"), GroupBox1);
    BitBtn1 = makeReportButton(QStringLiteral("BitBtn1"), QStringLiteral("查询"), GroupBox1);
    BitBtn3 = makeReportButton(QStringLiteral("BitBtn3"), QStringLiteral("导出"), GroupBox1);
    BitBtn2 = makeReportButton(QStringLiteral("BitBtn2"), QStringLiteral("退出"), GroupBox1);
    auto* criteria = new QGridLayout(GroupBox1);
    criteria->addWidget(new QLabel(QStringLiteral("起始日期"), GroupBox1), 0, 0);
    criteria->addWidget(DateTimePicker1, 0, 1);
    criteria->addWidget(new QLabel(QStringLiteral("终止日期"), GroupBox1), 0, 2);
    criteria->addWidget(DateTimePicker2, 0, 3);
    criteria->addWidget(new QLabel(QStringLiteral("操作员"), GroupBox1), 1, 0);
    criteria->addWidget(ComboBox1, 1, 1);
    criteria->addWidget(new QLabel(QStringLiteral("操作"), GroupBox1), 1, 2);
    criteria->addWidget(ComboBox2, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn3);
    buttons->addWidget(BitBtn2);
    // The buttons span both criteria rows in column 4. Column 5 holds nothing and takes the spare
    // width, which keeps the controls together on the left.
    criteria->addLayout(buttons, 0, 4, 2, 1);
    criteria->setColumnStretch(5, 1);

    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSource(DM1->DataSource2);
    // The footer reads across two columns: the first shows the fixed text "合计条数" and the second
    // the count that belongs to it.
    DBGridEh1->setColumns(
        {reportColumn(QStringLiteral("时间"), 140, F::Text, QStringLiteral("合计条数")),
         reportColumn(QStringLiteral("操作员"), 60, F::Count), reportColumn(QStringLiteral("操作"), 50),
         reportColumn(QStringLiteral("表名"), 70), reportColumn(QStringLiteral("编号"), 80),
         reportColumn(QStringLiteral("原值"), 260), reportColumn(QStringLiteral("新值"), 260)});
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setAutoFitColWidths(true);
    GroupBox2 = new QGroupBox(QStringLiteral("操作日志（双击表格导出到EXCEL）"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* gridBox = new QVBoxLayout(GroupBox2);
    gridBox->setContentsMargins(2, 2, 2, 2);
    gridBox->addWidget(DBGridEh1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2, 1);

    connect(BitBtn1, &QPushButton::clicked, this, &Tcaozuorizhi::BitBtn1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tcaozuorizhi::BitBtn3Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tcaozuorizhi::BitBtn2Click);
    // A double click on the grid runs the same handler as the export button.
    connect(DBGridEh1, &DBGrid::doubleClicked, this, &Tcaozuorizhi::BitBtn3Click);
}

// The comparison matters when a second window has been created meanwhile: the pointer then belongs
// to the newer one, and destroying the older must not clear it.
Tcaozuorizhi::~Tcaozuorizhi() {
    if (caozuorizhi == this)
        caozuorizhi = nullptr;
}

// If reading the values fails, the error is shown and the box is still rebuilt with "全部", so a
// query without this filter can be made. Refilling the emptied box selects its first entry, "全部".
void Tcaozuorizhi::fillChoices(QComboBox* combo, const QString& column) {
    QStringList values;
    QString error;
    if (!auditLogValues(DM1->ADOConnection1, column, &values, &error))
        Dialogs::standardError(this, error);
    combo->clear();
    combo->addItem(kAll);
    combo->addItems(values);
}

void Tcaozuorizhi::FormShow() {
    // Closes the shared query so that the window does not start with a result left open by an
    // earlier use.
    DM1->ADOQuery2->close();
    const QDate today = QDate::currentDate();
    // The default range is one month up to today. addMonths() falls back to the last day of a
    // shorter month, so 31 March starts at the end of February.
    DateTimePicker1->setDate(today.addMonths(-1));
    DateTimePicker2->setDate(today);
    fillChoices(ComboBox1, QStringLiteral("操作员"));
    fillChoices(ComboBox2, QStringLiteral("操作"));
}

void Tcaozuorizhi::BitBtn1Click() {
    QString error;
    // Rows written before the log named tables as the shop knows them still say "dinggou".
    DM1->ADOQuery2->setShownText(QStringLiteral("表名"),
                                 {{QStringLiteral("dinggou"), auditTableName(QStringLiteral("dinggou"))}});
    // On failure the reason is shown, and the dates and choices stay as they are for another try.
    if (!openReport(DM1->ADOQuery2,
                    auditLogQuery(DateTimePicker1->date(), DateTimePicker2->date(), chosen(ComboBox1),
                                  chosen(ComboBox2)),
                    &error))
        Dialogs::standardError(this, error);
}

// Passes the query along with the grid, where RecordGridOutputs passes null, and asks for message
// A instead of B.
void Tcaozuorizhi::BitBtn3Click() {
    ExportGridToFile(DBGridEh1, SaveDialog1, QStringLiteral("file1"), DM1->ADOQuery2, ExportMessage::A, this);
}

// ReportWindow sets delete on close, so no member should be used after this call.
void Tcaozuorizhi::BitBtn2Click() {
    closeChildWindow(this);
}

} // namespace sd
