#pragma once

#include "core/security/Permission.h"

#include <QString>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace sd {

// The seventeen permission check boxes shared by the operator windows: CheckBox N shows
// column N of 操作员.
struct PermissionChecks {
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QCheckBox* CheckBox5 = nullptr;
    QCheckBox* CheckBox6 = nullptr;
    QCheckBox* CheckBox7 = nullptr;
    QCheckBox* CheckBox8 = nullptr;
    QCheckBox* CheckBox9 = nullptr;
    QCheckBox* CheckBox10 = nullptr;
    QCheckBox* CheckBox11 = nullptr;
    QCheckBox* CheckBox12 = nullptr;
    QCheckBox* CheckBox13 = nullptr;
    QCheckBox* CheckBox14 = nullptr;
    QCheckBox* CheckBox15 = nullptr;
    QCheckBox* CheckBox16 = nullptr;
    QCheckBox* CheckBox17 = nullptr;

    QCheckBox* checkBox(int flag) const; // 1..17
    // Creates the boxes with their captions inside `box`; the caller lays them out.
    void createChecks(QGroupBox* box);
    void setAllChecked(bool on);
    void showPermissions(const Permissions& permissions);
    Permissions permissions() const;
};

// The controls of the add-operator window and the edit-operator dialog, built the same way.
struct OperatorEditorControls : PermissionChecks {
    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn3 = nullptr;

    void createEditor(QWidget* form);
    // "全选" ticks every box and becomes "全清"; "全清" clears them and becomes "全选".
    void toggleAll();
};

} // namespace sd
