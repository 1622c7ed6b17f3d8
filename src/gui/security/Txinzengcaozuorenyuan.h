/*
 * Declares the window that adds operators; its input controls are inherited, and clearWindow
 * serves both the first show and a finished add.
 */
#pragma once

#include "gui/security/OperatorForms.h"

#include <QWidget>

namespace sd {

// The add-operator window.
class Txinzengcaozuorenyuan : public QWidget, public OperatorEditorControls {
    Q_OBJECT
public:
    explicit Txinzengcaozuorenyuan(QWidget* parent = nullptr);

public slots:
    void FormShow();
    void Button1Click();
    void BitBtn1Click();
    void BitBtn3Click();

private:
    void clearWindow();
};

} // namespace sd
