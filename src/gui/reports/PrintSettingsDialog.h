#pragma once

#include "gui/reports/PrintDBGridEh.h"

#include <QDialog>
#include <QPageLayout>
#include <optional>

class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace sd {

// "打印设置": edits a print component's settings; starts from them and gives them back on OK.
class PrintSettingsDialog : public QDialog {
    Q_OBJECT
public:
    PrintSettingsDialog(const PrintDBGridEh::Settings& settings, QPrinter* printer,
                        QWidget* parent = nullptr);

    PrintDBGridEh::Settings settings() const;
    // The printer setup was confirmed while the dialog was open.
    bool printerChanged() const { return m_printerChanged; }

    QGroupBox* GroupBoxMargins;
    QDoubleSpinBox* TopMargin;
    QDoubleSpinBox* BottomMargin;
    QDoubleSpinBox* LeftMargin;
    QDoubleSpinBox* RightMargin;
    QGroupBox* FitToPageWidth;
    QRadioButton* ScaleTable;
    QRadioButton* ChangeColumnWidths;
    QCheckBox* OptimalColumnWidths;
    QCheckBox* StretchRows;
    QCheckBox* Color;
    QLineEdit* FontName;
    QToolButton* FontButton;
    QPushButton* PrinterSetup;
    QPushButton* OkButton;
    QPushButton* CancelButton;

private slots:
    void FontButtonClick();
    void PrinterSetupClick();

private:
    QPrinter* m_printer;
    bool m_printerChanged = false;
    std::optional<QPageLayout::Orientation> m_orientation;
};

} // namespace sd
