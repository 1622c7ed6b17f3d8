#pragma once

// Rows the arrears, record correction and audit log tests start from; no window needed.

#include "core/data/Money.h"
#include "support/DataSupport.h"

namespace sdtest {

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
