#pragma once

#include "gui/reports/ReportWidgets.h"
#include "gui/ui/Dialogs.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QPushButton;

namespace sd {

class DBGrid;

// The audit log, read only: what was corrected, deleted, collected, restored, initialised or
// purged, by whom and when, newest first.
class Tcaozuorizhi : public ReportWindow {
    Q_OBJECT
public:
    explicit Tcaozuorizhi(QWidget* parent = nullptr);
    ~Tcaozuorizhi() override;

    QGroupBox* GroupBox1;
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QPushButton* BitBtn1;
    QPushButton* BitBtn3;
    QPushButton* BitBtn2;
    QGroupBox* GroupBox2;
    DBGrid* DBGridEh1;
    Dialogs::FileDialog SaveDialog1;

public slots:
    void FormShow() override;
    void BitBtn1Click();
    void BitBtn3Click();
    void BitBtn2Click();

private:
    void fillChoices(QComboBox* combo, const QString& column);
};

extern Tcaozuorizhi* caozuorizhi;

} // namespace sd
