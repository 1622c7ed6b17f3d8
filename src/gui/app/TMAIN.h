#pragma once

#include "core/security/Permission.h"
#include "gui/ui/Dialogs.h"

#include <QHash>
#include <QMainWindow>
#include <functional>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMenuBar;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;

namespace sd {

class MarqueeLabel;
class Tloginform;

// The frame of servicedesk: menus, toolbar, status bar, background and the child windows.
class TMAIN : public QMainWindow {
    Q_OBJECT
public:
    explicit TMAIN(QWidget* parent = nullptr);
    ~TMAIN() override;

    // Connection, settings, caption, background and the modal login. False: the program ends.
    bool FormCreate();

    // Brings the child window with exactly this caption to the front; false when none is open.
    bool ActivateChildByCaption(const QString& caption);
    // A child window command: the open one comes forward, otherwise `create` makes a new one
    // that gets `caption` and is shown inside the work area.
    QWidget* openChild(const QString& caption, const std::function<QWidget*()>& create);
    QMdiArea* mdiArea() const { return m_mdi; }

    // Guarded commands (flags 1..17): the menu item and its toolbar button, if any.
    void setGuardedEnabled(Permission p, bool enabled);
    QAction* guardedAction(Permission p) const;
    QToolButton* guardedButton(Permission p) const;
    // A login fixed the operator: the status bar names it and each guarded command follows its right.
    void applyLogin(const QString& number, const Permissions& permissions);
    // The login dialog reports to this window.
    void connectLogin(Tloginform* form);

    // Shop name into the caption and the title label; slogan into the marquee.
    void applyShopName(const QString& shopName);
    void applySlogan(const QString& slogan);
    // Both at once, as the shop settings window saves them.
    void applyShopSettings(const QString& shopName, const QString& slogan);
    // Loads the background picture; on any failure Image1 stays hidden, silently.
    void loadBackground(const QString& path);

    QMenuBar* MainMenu1;
    QMenu* N1;
    QAction* N2;
    QAction* N11;
    QAction* N7;
    QAction* N3;
    QAction* N12;
    QAction* N6;
    QAction* N4;
    // The audit log window; open to operators holding the operators right (flag 1).
    QAction* NLog;
    QAction* N8;
    QMenu* N31;
    QAction* N32;
    QAction* N33;
    QAction* N41;
    QMenu* N9;
    QAction* N10;
    QAction* N38;
    QAction* N26;
    QAction* N39;
    QAction* N27;
    QAction* N28;
    // The counter: intake and the workshop list, open to operators holding the repair-entry right.
    QAction* NJiexiu;
    QAction* NZaixiu;
    QMenu* N29;
    QAction* N30;
    QAction* N34;
    QAction* N5;
    QAction* N40;
    QMenu* N35;
    QAction* N36;
    QAction* N37;

    QToolBar* RzToolbar1;
    QToolButton* RzToolButton1;
    QToolButton* RzToolButton2;
    QToolButton* RzToolButton3;
    QToolButton* RzToolButton4;
    QToolButton* RzToolButton5;
    QToolButton* RzToolButton6;
    QToolButton* RzToolButton7;
    QToolButton* RzToolButton8;
    QToolButton* RzToolButton9;

    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label2;

    QStatusBar* RzStatusBar1;
    QLabel* RzStatusPane1;
    MarqueeLabel* RzMarqueeStatus1;
    QLabel* RzClockStatus1;

    // The manual backup's save dialog; its default name is today's date.
    Dialogs::FileDialog SaveDialog1;

    // Child window factories by caption, filled by registerChildWindows().
    void registerChild(const QString& caption, std::function<QWidget*()> create);

public slots:
    void N2Click();
    void N11Click();
    void N7Click();
    void N3Click();
    void N12Click();
    void N6Click();
    void N4Click();
    void NLogClick();
    void N8Click();
    void N32Click();
    void N33Click();
    void N41Click();
    void N10Click();
    void N38Click();
    void N26Click();
    void N39Click();
    void N28Click();
    void NJiexiuClick();
    void NZaixiuClick();
    void N30Click();
    void N34Click();
    void N5Click();
    void N40Click();
    void N36Click();
    void N37Click();
    void RzToolButton7Click();
    void RzToolButton8Click();
    void RzToolButton9Click();
    void FormResize();

    // Close request and close; public so that tests can drive them.
    bool FormCloseQuery();
    void FormClose();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* addCommand(QMenu* menu, const char* name, const QString& caption, void (TMAIN::*slot)());
    QToolButton* addToolButton(const char* name, const QString& caption, const QString& hint, QAction* runs,
                               void (TMAIN::*slot)() = nullptr);
    void openRegistered(const QString& caption);
    void layoutBackground();

    QMdiArea* m_mdi;
    QTimer* m_clock;
    QHash<QString, std::function<QWidget*()>> m_factories;
};

extern TMAIN* MAIN;

// Adds every working window's factory to the main window (one place for all of them).
void registerChildWindows(TMAIN* main);

} // namespace sd
