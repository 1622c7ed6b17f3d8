#pragma once

#include "core/security/OperatorStore.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace sd {

// The login dialog: fixes the current operator and switches the main window's guarded commands.
class Tloginform : public QDialog {
    Q_OBJECT
public:
    explicit Tloginform(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QComboBox* cbusername;
    QLineEdit* Edit1;
    QLineEdit* edtpassword;
    QLabel* Label3;
    QPushButton* button1;
    QPushButton* button2;

    int wrongPasswordCount() const { return m_wrong; }

public slots:
    void FormShow();
    void cbusernameChange();
    void cbusernameExit();
    void cbusernamePick();
    void cbusernameEnter();
    void Button1Click();
    void Button2Click();

signals:
    // A password was proven: the operator and the rights its commands follow.
    void loggedIn(const QString& number, const Permissions& permissions);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int selectedEntry() const;
    void showOperatorName();
    void refuseUnknownUser();

    QList<Operator> m_operators; // the entries of cbusername
    int m_wrong = 0;
    bool m_loading = false;
};

extern Tloginform* loginform;

} // namespace sd
