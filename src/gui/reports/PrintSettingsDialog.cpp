/*
 * Turns a set of print settings into a form and reads the form back as a new set. The constructor
 * copies each setting into a widget, and settings() later collects the widget values; the set
 * passed in is never written to, so the caller has to fetch the result itself once the dialog is
 * accepted. Orientation has no widget and travels through m_orientation instead. The printer's
 * page setup works on the QPrinter itself, not on a copy, and its outcome is then carried into the
 * margin boxes and m_orientation so that both sides agree.
 */
#include "gui/reports/PrintSettingsDialog.h"
#include "widgets/DialogFrame.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace sd {

namespace {

// Holds one margin in centimetres. The range and decimals are set before the value because
// setValue() fits the value to them: 12.5 is held at 10 and 1.234 becomes 1.23, so settings() can
// return a slightly different margin from the one passed in.
QDoubleSpinBox* marginBox(const QString& name, qreal value, QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setRange(0, 10);
    box->setDecimals(2);
    box->setSingleStep(0.1);
    box->setSuffix(QStringLiteral(" 厘米"));
    box->setValue(value);
    return box;
}

} // namespace

// The printer may be null, in which case the printer setup button does nothing. It is kept as a
// plain pointer and not owned, so it has to stay valid while the dialog is in use.
PrintSettingsDialog::PrintSettingsDialog(const PrintDBGridEh::Settings& settings, QPrinter* printer,
                                         QWidget* parent)
    : QDialog(parent), m_printer(printer), m_orientation(settings.orientation) {
    setObjectName(QStringLiteral("PrintSettingsDialog"));
    setWindowTitle(QStringLiteral("打印设置"));
    setDialogFrame(this, TitleButtons::Close);

    GroupBoxMargins = new QGroupBox(QStringLiteral("页边距(&M)"), this);
    GroupBoxMargins->setObjectName(QStringLiteral("GroupBoxMargins"));
    TopMargin = marginBox(QStringLiteral("TopMargin"), settings.marginsCm.top(), GroupBoxMargins);
    BottomMargin = marginBox(QStringLiteral("BottomMargin"), settings.marginsCm.bottom(), GroupBoxMargins);
    LeftMargin = marginBox(QStringLiteral("LeftMargin"), settings.marginsCm.left(), GroupBoxMargins);
    RightMargin = marginBox(QStringLiteral("RightMargin"), settings.marginsCm.right(), GroupBoxMargins);
    auto* margins = new QGridLayout(GroupBoxMargins);
    const std::pair<QString, QDoubleSpinBox*> boxes[] = {{QStringLiteral("上(&T)"), TopMargin},
                                                         {QStringLiteral("下(&B)"), BottomMargin},
                                                         {QStringLiteral("左(&L)"), LeftMargin},
                                                         {QStringLiteral("右(&R)"), RightMargin}};
    // Two label and box pairs go in each row. For i = 3 (right margin) the row is 3 / 2 = 1, the
    // label column (3 % 2) * 2 = 2 and the box column 3. The buddy makes the label's shortcut
    // letter move the focus to its box.
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(boxes[i].first, GroupBoxMargins);
        label->setBuddy(boxes[i].second);
        margins->addWidget(label, i / 2, (i % 2) * 2);
        margins->addWidget(boxes[i].second, i / 2, (i % 2) * 2 + 1);
    }

    FitToPageWidth = new QGroupBox(QStringLiteral("调整宽度以适合页宽"), this);
    FitToPageWidth->setObjectName(QStringLiteral("FitToPageWidth"));
    // Unchecking the group disables the two radio buttons inside but leaves their choice alone, so
    // the fit mode is still returned by settings() and is there again when fitting is switched
    // back on.
    FitToPageWidth->setCheckable(true);
    FitToPageWidth->setChecked(settings.fitToPageWidth);
    // Both radio buttons share the group box as parent, which makes them exclude each other;
    // checking the one that matches the fit mode is enough. A mode other than ScaleTable selects
    // ChangeColumnWidths.
    ScaleTable = new QRadioButton(QStringLiteral("缩放整个表格"), FitToPageWidth);
    ScaleTable->setObjectName(QStringLiteral("ScaleTable"));
    ChangeColumnWidths = new QRadioButton(QStringLiteral("改变列宽度"), FitToPageWidth);
    ChangeColumnWidths->setObjectName(QStringLiteral("ChangeColumnWidths"));
    (settings.fitMode == PrintDBGridEh::FitMode::ScaleTable ? ScaleTable : ChangeColumnWidths)
        ->setChecked(true);
    auto* fit = new QVBoxLayout(FitToPageWidth);
    fit->addWidget(ScaleTable);
    fit->addWidget(ChangeColumnWidths);

    OptimalColumnWidths = new QCheckBox(QStringLiteral("最佳列宽"), this);
    OptimalColumnWidths->setObjectName(QStringLiteral("OptimalColumnWidths"));
    OptimalColumnWidths->setChecked(settings.optimalColumnWidths);
    StretchRows = new QCheckBox(QStringLiteral("拉伸长线"), this);
    StretchRows->setObjectName(QStringLiteral("StretchRows"));
    StretchRows->setChecked(settings.stretchRows);
    Color = new QCheckBox(QStringLiteral("彩色的"), this);
    Color->setObjectName(QStringLiteral("Color"));
    Color->setChecked(settings.color);

    FontName = new QLineEdit(settings.fontName, this);
    FontName->setObjectName(QStringLiteral("FontName"));
    FontButton = new QToolButton(this);
    FontButton->setObjectName(QStringLiteral("FontButton"));
    FontButton->setText(QStringLiteral("..."));
    auto* fontLabel = new QLabel(QStringLiteral("字体"), this);
    fontLabel->setBuddy(FontName);
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(fontLabel);
    fontRow->addWidget(FontName, 1);
    fontRow->addWidget(FontButton);

    PrinterSetup = new QPushButton(QStringLiteral("打印机设置(&P)"), this);
    PrinterSetup->setObjectName(QStringLiteral("PrinterSetup"));
    OkButton = new QPushButton(QStringLiteral("确定(&O)"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("取消(&C)"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));

    auto* options = new QVBoxLayout;
    options->addWidget(OptimalColumnWidths);
    options->addWidget(StretchRows);
    options->addWidget(Color);
    options->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(GroupBoxMargins);
    top->addWidget(FitToPageWidth);
    top->addLayout(options);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(PrinterSetup);
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(fontRow);
    layout->addLayout(buttons);
    // Ties the dialog to the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Accepting only closes the dialog with a result code; no value is stored anywhere at this
    // point.
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(FontButton, &QToolButton::clicked, this, &PrintSettingsDialog::FontButtonClick);
    connect(PrinterSetup, &QPushButton::clicked, this, &PrintSettingsDialog::PrinterSetupClick);
}

// Starts from a default Settings, not from the set given to the constructor. A field added to that
// struct therefore has to be read back here as well, or it falls to its default after each edit.
PrintDBGridEh::Settings PrintSettingsDialog::settings() const {
    PrintDBGridEh::Settings s;
    // QMarginsF takes left, top, right, bottom, which differs from the order in which the boxes
    // are created and laid out.
    s.marginsCm =
        QMarginsF(LeftMargin->value(), TopMargin->value(), RightMargin->value(), BottomMargin->value());
    s.fitToPageWidth = FitToPageWidth->isChecked();
    s.fitMode = ScaleTable->isChecked() ? PrintDBGridEh::FitMode::ScaleTable
                                        : PrintDBGridEh::FitMode::ChangeColumnWidths;
    s.optimalColumnWidths = OptimalColumnWidths->isChecked();
    s.stretchRows = StretchRows->isChecked();
    s.color = Color->isChecked();
    // A name made of blanks only comes back as an empty string.
    s.fontName = FontName->text().trimmed();
    // The value given at construction, unless a confirmed page setup has replaced it.
    s.orientation = m_orientation;
    return s;
}

// Only the family of the chosen font is kept; size and style picked in the font dialog are
// dropped. On cancel the text stays as typed.
void PrintSettingsDialog::FontButtonClick() {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, QFont(FontName->text()), this, QStringLiteral("字体"));
    if (ok)
        FontName->setText(font.family());
}

void PrintSettingsDialog::PrinterSetupClick() {
    if (!m_printer)
        return;
    QPageSetupDialog dialog(m_printer, this);
    setDialogFrame(&dialog, TitleButtons::Close);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Set on confirmation only and not reset afterwards, so printerChanged() stays true whether
    // this dialog then ends with OK or Cancel.
    m_printerChanged = true;
    m_orientation = m_printer->pageLayout().orientation();
    // The page setup has margins of its own; show what the printer now has.
    const QMarginsF mm = m_printer->pageLayout().margins(QPageLayout::Millimeter);
    // Millimetres to centimetres: 25.4 mm is shown as 2.54. The boxes still apply their limit, so
    // 120 mm would show as 10, not 12.
    TopMargin->setValue(mm.top() / 10);
    BottomMargin->setValue(mm.bottom() / 10);
    LeftMargin->setValue(mm.left() / 10);
    RightMargin->setValue(mm.right() / 10);
}

} // namespace sd
