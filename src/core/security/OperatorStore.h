#pragma once

#include "core/security/Permission.h"

#include <QList>
#include <QString>
#include <optional>

namespace sd {

class Database;

struct Operator {
    QString number;         // 操作员
    QString name;           // 姓名
    QString storedPassword; // 密码: the hash form, or plain text left by old data
    Permissions permissions;
};

struct OperatorResult {
    bool ok = false;
    QString error; // the database's text on failure
};

// Reads and writes 操作员. Passwords are stored only through HashOperatorPassword.
namespace OperatorStore {

// Every operator in table order; nothing on error.
std::optional<QList<Operator>> all(Database& db, QString* error = nullptr);
// The operator of that number; an empty optional inside when there is none. Nothing on error.
std::optional<std::optional<Operator>> find(Database& db, const QString& number, QString* error = nullptr);
// True when a number differing at most in letter case is taken.
std::optional<bool> numberTaken(Database& db, const QString& number, QString* error = nullptr);

// Inserts a new operator with the hash of `password` (also when empty). One transaction.
OperatorResult add(Database& db, const Operator& op, const QString& password);
// Rewrites the operator `number` (the number itself may change); `newPassword` unset keeps the
// stored password. One transaction.
OperatorResult update(Database& db, const QString& number, const Operator& op,
                      const std::optional<QString>& newPassword);
// The administrator "0001" named 系统管理员 is never deleted; that refusal is the caller's text.
bool isProtectedAdministrator(const QString& number, const QString& name);
OperatorResult remove(Database& db, const QString& number);

// Stores the hash of `password`. Fails with an empty error when no such operator exists.
OperatorResult changePassword(Database& db, const QString& number, const QString& password);
// After a login proved a password still stored as typed: replaces it by its hash, unless it
// changed meanwhile.
OperatorResult upgradePlainPassword(Database& db, const QString& number, const QString& plain);

} // namespace OperatorStore
} // namespace sd
