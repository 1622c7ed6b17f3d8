#pragma once

#include "gui/security/OperatorForms.h"

#include <QDialog>

namespace sd {

// The edit-operator dialog: lives for the whole run and is shown modally by the operators window.
class Txiugaicaozuoyuan : public QDialog, public OperatorEditorControls {
    Q_OBJECT
public:
    explicit Txiugaicaozuoyuan(QWidget* parent = nullptr);

    // The number of the operator to edit, handed over before the dialog is shown.
    QString editedNumber;

public slots:
    void FormShow();
    void Button1Click();
    void BitBtn1Click();
    void BitBtn3Click();

protected:
    void showEvent(QShowEvent* event) override;
};

extern Txiugaicaozuoyuan* xiugaicaozuoyuan;

} // namespace sd
