#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace sd {

class Database;

// The version of the schema this program makes and knows. A file keeps its version in
// PRAGMA user_version, a server in the one row of 数据结构版本; 0 means made before versions were
// kept (the schema of version 1, less what that database lacks of it). Version 2 adds the index
// of every payment's date and amount, version 3 the counter's tables.
inline constexpr int kSchemaVersion = 3;
inline const QString kSchemaVersionTable = QStringLiteral("数据结构版本");
// The label of the safety copy kept before a database is upgraded.
inline const QString kBeforeUpgrade = QStringLiteral("升级前");

// One step of the way from an older schema to this one. A step with a check is also taken at any
// later open where the check finds it needed: what it adds may be left out by a backup (the customer
// search index) or dropped by hand. A step without one runs once, on a database below its version.
struct UpgradeStep {
    int version;
    QString name;   // for the log
    QString notice; // shown while it runs; empty: none (it is quick)
    bool (*needed)(Database& db);
    bool (*apply)(Database& db, QString* error);
};
const QList<UpgradeStep>& upgradeSteps();

// The version `db` is at; none with `error` when it cannot be read.
std::optional<int> schemaVersion(Database& db, QString* error = nullptr);
// Records `version` inside the caller's transaction.
bool setSchemaVersion(Database& db, int version, QString* error = nullptr);
// The steps a database at `version` needs now, in order.
QList<UpgradeStep> pendingUpgradeSteps(Database& db, int version);

// The refusal of a database made by a newer program, naming both versions.
QString newerSchemaMessage(int found);

// Takes `steps` and records this version, all in one transaction, with one row in the audit log
// naming the steps when the version changes. `notice` (if set) is called before each step that has
// one; what it returns is held while the step runs.
// `ran` gets the names of the steps taken.
bool runUpgradeSteps(Database& db, const QList<UpgradeStep>& steps,
                     const std::function<std::shared_ptr<void>(const QString&)>& notice,
                     QStringList* ran = nullptr, QString* error = nullptr);

} // namespace sd
