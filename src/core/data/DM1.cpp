#include "core/data/DM1.h"

#include "db/DataGeneration.h"

#include "common/DatabaseFileCheck.h"
#include "common/DatabaseStamp.h"
#include "common/FailureText.h"
#include "common/ProgramFolder.h"
#include "core/data/AuditLog.h"
#include "core/data/LegacyImport.h"
#include "core/data/Schema.h"
#include "core/data/SchemaVersion.h"
#include "core/maintenance/Backup.h"
#include "db/CustomerSearchIndex.h"
#include "db/DatabaseIdentity.h"
#include "db/DatabasePassword.h"
#include "db/ShopSchema.h"

#include <QFileInfo>

namespace sd {

TDM1* DM1 = nullptr;

TDM1::TDM1(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("DM1"));
    ADOall = new Query(ADOConnection1, QStringLiteral("ADOall"), this);
    // Tables each query reads at start; windows replace them at run time.
    const std::array<TableQuery, 19> tables = {
        TableQuery{},
        TableQuery{QStringLiteral("操作员")},
        TableQuery{},
        TableQuery{QStringLiteral("客户信息")},
        TableQuery{QStringLiteral("维修项目")},
        TableQuery{QStringLiteral("客户信息")},
        TableQuery{QStringLiteral("维修记录")},
        TableQuery{QStringLiteral("dinggou")},
        TableQuery{QStringLiteral("帐款明细")},
        TableQuery{},
        TableQuery{QStringLiteral("dinggou")},
        TableQuery{QStringLiteral("维修记录")},
        TableQuery{QStringLiteral("dinggou")},
        TableQuery{QStringLiteral("维修记录")},
        TableQuery{QStringLiteral("帐款明细")},
        TableQuery{},
        TableQuery{},
        TableQuery{},
        TableQuery{QStringLiteral("乡镇"), {}, {}, QStringLiteral("乡镇")},
    };
    for (int i = 1; i <= 18; ++i) {
        m_queries[i] = new Query(ADOConnection1, QStringLiteral("ADOQuery%1").arg(i), this);
        if (!tables[i].table.isEmpty())
            m_queries[i]->setTable(tables[i]);
        m_sources[i] = new QueryModel(m_queries[i], this);
        m_sources[i]->setObjectName(QStringLiteral("DataSource%1").arg(i));
    }
    // Windows delete or edit rows of these through their grids.
    for (int i : {3, 4, 10, 11, 18})
        m_queries[i]->setEditable(true);

    Query** named[] = {&ADOQuery1,  &ADOQuery2,  &ADOQuery3,  &ADOQuery4,  &ADOQuery5,  &ADOQuery6,
                       &ADOQuery7,  &ADOQuery8,  &ADOQuery9,  &ADOQuery10, &ADOQuery11, &ADOQuery12,
                       &ADOQuery13, &ADOQuery14, &ADOQuery15, &ADOQuery16, &ADOQuery17, &ADOQuery18};
    QueryModel** sources[] = {&DataSource1,  &DataSource2,  &DataSource3,  &DataSource4,  &DataSource5,
                              &DataSource6,  &DataSource7,  &DataSource8,  &DataSource9,  &DataSource10,
                              &DataSource11, &DataSource12, &DataSource13, &DataSource14, &DataSource15,
                              &DataSource16, &DataSource17, &DataSource18};
    for (int i = 1; i <= 18; ++i) {
        *named[i - 1] = m_queries[i];
        *sources[i - 1] = m_sources[i];
    }
    if (!DM1)
        DM1 = this;
}

TDM1::~TDM1() {
    disconnectDatabase();
    if (DM1 == this)
        DM1 = nullptr;
}

bool TDM1::connectTo(const QString& path, const QString& key, QString* error) {
    disconnectDatabase();
    // A file this program did not leave there (copied in, restored by hand) may be crafted to crash
    // SQLite: a child reads it first. The file the program last closed opens at once.
    if (!databaseStampMatches(path) && !checkShopDatabaseFileIsolated(path, key, error, IsolatedCheck::Open))
        return false;
    if (!ADOConnection1.open(path, key, error))
        return false;
    // Only pages actually read take memory.
    ADOConnection1.execScript(QStringLiteral("PRAGMA cache_size = -%1").arg(kPageCacheKiB));
    // The same test as every file that is to replace the database passes, so that none can pass one
    // and fail the other.
    if (!checkShopStructure(ADOConnection1, error)) {
        ADOConnection1.close();
        return false;
    }
    // A database an earlier version made is brought up to this one where the file can be written; a
    // read-only database (or a full disk) still opens and serves reads as it is.
    const bool readOnly =
        ADOConnection1.isReadOnly() || !QFileInfo(QFileInfo(path).absolutePath()).isWritable();
    if (!bringSchemaUpToDate(readOnly, error)) {
        ADOConnection1.close();
        return false;
    }
    // A read-only database goes without an identity; its automatic backups then never replace one.
    QString identityError;
    if (!readOnly && !ensureDatabaseIdentity(ADOConnection1, &identityError))
        logFailure(QStringLiteral("添加数据库标识"), identityError);
    rememberDataGeneration(ADOConnection1);
    return true;
}

bool TDM1::bringSchemaUpToDate(bool readOnly, QString* error) {
    QString why;
    const std::optional<int> version = schemaVersion(ADOConnection1, &why);
    if (!version) {
        if (error)
            *error = why;
        return false;
    }
    // Nothing is written into a database of a newer program: it may hold what this one cannot keep.
    if (*version > kSchemaVersion) {
        if (error)
            *error = newerSchemaMessage(*version);
        return false;
    }
    if (readOnly)
        return true;
    const QList<UpgradeStep> steps = pendingUpgradeSteps(ADOConnection1, *version);
    if (steps.isEmpty() && *version == kSchemaVersion)
        return true;
    // A change of version is kept from first in a copy; what a check finds missing at a later open
    // (an index dropped by hand, the search index a backup leaves out) is only added.
    std::shared_ptr<void> busy;
    if (*version < kSchemaVersion) {
        // The copy of a large shop takes a while.
        if (longWork)
            busy = longWork(QStringLiteral("正在升级数据库，请稍候……"));
        QString kept;
        if (!keepSafetyCopy(ADOConnection1, kBeforeUpgrade, &kept, &why)) {
            logFailure(safetyCopyFailure(kBeforeUpgrade, QStringLiteral("数据库升级")), why);
            return true;
        }
        logFailure(QStringLiteral("升级数据库"), safetyCopyNotice(kBeforeUpgrade, kept));
    }
    QStringList ran;
    if (!runUpgradeSteps(ADOConnection1, steps, longWork, &ran, &why)) {
        // Refused under the write lock: another program made it newer meanwhile.
        const std::optional<int> now = schemaVersion(ADOConnection1);
        if (now && *now > kSchemaVersion) {
            if (error)
                *error = newerSchemaMessage(*now);
            return false;
        }
        logFailure(QStringLiteral("升级数据库"), why);
        return true;
    }
    if (*version < kSchemaVersion)
        logFailure(QStringLiteral("升级数据库"),
                   QStringLiteral("数据结构版本%1升级到版本%2，完成的步骤：%3")
                       .arg(*version)
                       .arg(kSchemaVersion)
                       .arg(ran.isEmpty() ? QStringLiteral("无") : ran.join(QStringLiteral("、"))));
    else
        logFailure(QStringLiteral("修补数据库"),
                   QStringLiteral("完成的步骤：") + ran.join(QStringLiteral("、")));
    return true;
}

bool TDM1::connectToServer(const ServerSettings& settings, QString* error) {
    disconnectDatabase();
    if (!ADOConnection1.openServer(settings, error)) {
        if (error)
            *error = explainServerConnectFailure(settings, *error);
        return false;
    }
    if (!prepareServerDatabase(ADOConnection1, error)) {
        ADOConnection1.close();
        return false;
    }
    if (!bringSchemaUpToDate(false, error)) {
        ADOConnection1.close();
        return false;
    }
    QString identityError;
    if (!ensureDatabaseIdentity(ADOConnection1, &identityError))
        logFailure(QStringLiteral("添加数据库标识"), identityError);
    rememberDataGeneration(ADOConnection1);
    return true;
}

bool TDM1::connectDatabase(QString* error) {
    const std::optional<DatabaseKind> kind = databaseKind(error);
    if (!kind) {
        disconnectDatabase();
        return false;
    }
    if (*kind == DatabaseKind::Server)
        return connectToServer(databaseServerSettings(), error);
    // A shop's old Jet 4.0 file is converted once, before its first open; the file must be free.
    disconnectDatabase();
    // Said in the shop's words before SQLite's "unable to open", with the way back from a backup.
    const QString problem = databaseFileProblem(databasePath());
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    if (convertLegacyDatabaseInPlace(databasePath(), databasePassword(), nullptr, error) ==
        LegacyConversion::Failed)
        return false;
    return connectTo(databasePath(), databasePassword(), error);
}

void TDM1::disconnectDatabase() {
    closeAllQueries();
    const QString file = ADOConnection1.databaseFile();
    ADOConnection1.close();
    if (!file.isEmpty())
        recordDatabaseStamp(file);
}

void TDM1::closeAllQueries() {
    ADOall->close();
    for (int i = 1; i <= 18; ++i)
        m_queries[i]->close();
}

Query* TDM1::query(int number) const {
    return number >= 1 && number <= 18 ? m_queries[number] : nullptr;
}

QueryModel* TDM1::dataSource(int number) const {
    return number >= 1 && number <= 18 ? m_sources[number] : nullptr;
}

} // namespace sd
