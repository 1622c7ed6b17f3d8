#pragma once

// Helpers shared by the arrears and record correction tests.

#include "data/Money.h"
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QKeyEvent>

namespace sdtest {

// Types any text, Chinese included, key by key into the focused widget.
inline void typeText(QWidget* widget, const QString& text, bool clearFirst = true) {
    widget->setFocus();
    if (clearFirst) {
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            edit->clear();
    }
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

inline void addCustomer(ProgramFolderFixture& fx, qint64 number, const QString& name,
                        const QString& phone = {}) {
    fx.exec(
        QStringLiteral("insert into 客户信息 (客户编号,客户名称,电话,手机,地址) values (?,?,?,'139','城关')"),
        {number, name, phone});
}

inline QVariant money(const char* yuan) {
    return sd::Money::parse(QString::fromLatin1(yuan))->toVariant();
}

} // namespace sdtest
