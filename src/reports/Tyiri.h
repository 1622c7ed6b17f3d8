/*
 * Declares a report window built around three record grids, each grid having its own group box,
 * print object and double-click slot. FormShow overrides the ReportWindow hook, while the other
 * slots take the buttons, the menu actions and the double clicks. The global pointer yiri gives
 * other code access to a window.
 */
#pragma once

#include "reports/ReportWidgets.h"
#include "ui/Dialogs.h"

class QAction;
class QDateEdit;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace sd {

class DBGrid;
class PrintDBGridEh;
class RecordGridOutputs;

// One day's sales, repairs and account entries at a glance.
class Tyiri : public ReportWindow {
    Q_OBJECT
public:
    explicit Tyiri(QWidget* parent = nullptr);
    ~Tyiri() override;

    QGroupBox* GroupBox4;
    QLabel* Label1;
    QDateEdit* DateTimePicker1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QToolButton* RzMenuButton1;
    QMenu* PopupMenu1;
    QAction* N1;
    QAction* N2;
    QAction* N3;
    QGroupBox* GroupBox1;
    DBGrid* DBGridEh1;
    QGroupBox* GroupBox2;
    DBGrid* DBGridEh2;
    QGroupBox* GroupBox3;
    DBGrid* DBGridEh3;
    // Held by value, so the header needs the full type from Dialogs.h; the forward-declared
    // classes above appear only as pointers.
    Dialogs::FileDialog SaveDialog2;
    PrintDBGridEh* PrintDBGridEh1;
    PrintDBGridEh* PrintDBGridEh2;
    PrintDBGridEh* PrintDBGridEh3;

public slots:
    void FormShow() override;
    void BitBtn1Click();
    void DBGridEh1DblClick();
    void DBGridEh2DblClick();
    void DBGridEh3DblClick();
    void N1Click();
    void N2Click();
    void N3Click();
    void BitBtn2Click();

private:
    RecordGridOutputs* m_outputs;
};

extern Tyiri* yiri;

} // namespace sd
