#pragma once

// Customers and window helpers shared by the sales, repair and lookup tests.

#include "gui/ui/Dialogs.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace entrytest {

struct Customer {
    qint64 number;
    QString name;
    QString contact; // 身份证号
    QString phone;
    QString mobile;
    QString address;
    QString taxNumber; // 出生年
};

inline const Customer kZhang{7,
                             QStringLiteral("张三"),
                             QStringLiteral("李联系"),
                             QStringLiteral("0551-6601"),
                             QStringLiteral("13900000007"),
                             QStringLiteral("城关镇东街"),
                             QStringLiteral("91340000X")};
// Saved without a mobile number.
inline const Customer kZhao{9,         QStringLiteral("赵六"),   QString(), QStringLiteral("0551-6609"),
                            QString(), QStringLiteral("北关村"), QString()};

inline void addCustomer(sdtest::ProgramFolderFixture& fx, const Customer& c) {
    fx.exec(QStringLiteral("insert into 客户信息 (客户编号, 客户名称, 身份证号, 电话, 手机, 地址, 出生年) "
                           "values (?, ?, ?, ?, ?, ?, ?)"),
            {c.number, c.name, c.contact, c.phone, c.mobile, c.address, c.taxNumber});
}

// Shows the window as the active one, so that focus moves as it does for a user.
inline bool showActive(QWidget* window) {
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

inline QLineEdit* edit(QWidget* window, const char* name) {
    return sdtest::find<QLineEdit>(window, QString::fromLatin1(name));
}

// Types as the keyboard would, Chinese characters included; the edit is emptied first.
inline void typeText(QWidget* widget, const QString& text) {
    widget->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        line->clear();
    for (QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Enter where the focus is, as the keyboard delivers it.
inline void enterAtFocus() {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

inline int count(sdtest::ProgramFolderFixture& fx, const QString& table) {
    return fx.scalar(QStringLiteral("select count(*) from ") + table).toInt();
}

inline sd::Dialogs::Shown lastShown() {
    const QList<sd::Dialogs::Shown> all = sd::Dialogs::shown();
    return all.isEmpty() ? sd::Dialogs::Shown{} : all.last();
}

} // namespace entrytest
