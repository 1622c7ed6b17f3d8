/*
 * Gives each test its own program folder and data module, on SQLite or PostgreSQL as the
 * environment selects. On SQLite each fixture creates a new database file; on the server the
 * fixtures of one process share a database that is emptied between them. The folder override and
 * DM1 are process-wide, so two fixtures must not live at once. A set-up step that fails ends the
 * process through qFatal.
 */
#include "support/DataSupport.h"

#include "common/IniFile.h"
#include "common/Logging.h"
#include "common/ProgramFolder.h"
#include "core/data/Schema.h"
#include "db/DatabasePassword.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <cstdlib>

namespace sdtest {

namespace {

// The test process's own database in the throwaway cluster: made at the first fixture, emptied
// for each later one, dropped when the process ends.
struct ServerDatabase {
    sd::ServerSettings settings;
    // Set after CREATE DATABASE has succeeded; until then the destructor has nothing to drop.
    bool made = false;

    // The same server and user, but connected to `postgres`: a database cannot be dropped from a
    // connection to itself, nor connected to before it exists.
    sd::ServerSettings maintenance() const {
        sd::ServerSettings s = settings;
        s.database = QStringLiteral("postgres");
        return s;
    }

    // Runs at normal process exit, since the object is a function static. FORCE ends sessions
    // still open on the database, which would otherwise make the drop fail.
    ~ServerDatabase() {
        if (!made)
            return;
        sd::Database admin;
        if (admin.openServer(maintenance()))
            admin.execScript(
                QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(settings.database));
    }
};

ServerDatabase& serverDatabase() {
    static ServerDatabase db;
    return db;
}

// Leaves an empty database for the program to set up at its first connect, and settings naming it.
void prepareServerDatabase() {
    ServerDatabase& server = serverDatabase();
    if (!server.made) {
        const QString host = qEnvironmentVariable("SD_TEST_PGHOST");
        const QString port = qEnvironmentVariable("SD_TEST_PGPORT", QStringLiteral("54329"));
        // A socket folder must hold the cluster's socket; an address (over TCP) is taken as given.
        const bool socketFolder = host.startsWith(QLatin1Char('/'));
        // With host /tmp/pg and port 54329 the file looked for is /tmp/pg/.s.PGSQL.54329.
        if (host.isEmpty() ||
            (socketFolder && !QFileInfo::exists(QDir(host).filePath(QStringLiteral(".s.PGSQL.") + port)))) {
            // Not a pass: CTest reports the run as skipped (SKIP_RETURN_CODE), with this reason.
            std::fprintf(stdout,
                         "SKIP: no PostgreSQL test cluster (SD_TEST_PGHOST=%s); is postgresql-15 "
                         "installed?\n",
                         qPrintable(host));
            // _Exit does not flush stdio, so the reason could be lost without this.
            std::fflush(stdout);
            std::_Exit(kSkipExitCode);
        }
        server.settings.host = host;
        server.settings.port = port;
        server.settings.user = qEnvironmentVariable("SD_TEST_PGUSER", QStringLiteral("servicedesk"));
        // The process id keeps test programs running side by side apart: process 4711 uses
        // sdtest_4711.
        server.settings.database = QStringLiteral("sdtest_%1").arg(QCoreApplication::applicationPid());
        sd::Database admin;
        QString error;
        const QString name = QLatin1Char('"') + server.settings.database + QLatin1Char('"');
        // Process ids come round again, so a killed run may have left a database of this name; it
        // is dropped first. template0 allows an encoding other than that of template1.
        if (!admin.openServer(server.maintenance(), &error) ||
            !admin.execScript(QStringLiteral("DROP DATABASE IF EXISTS ") + name, &error) ||
            !admin.execScript(QStringLiteral("CREATE DATABASE ") + name +
                                  QStringLiteral(" TEMPLATE template0 ENCODING 'UTF8'"),
                              &error))
            qFatal("cannot make the test database on the server: %s", qPrintable(error));
        server.made = true;
    } else {
        // Later fixtures keep the database and replace its public schema, which takes the tables,
        // triggers and functions in it along.
        sd::Database db;
        QString error;
        if (!db.openServer(server.settings, &error) ||
            !db.execScript(QStringLiteral("DROP SCHEMA public CASCADE; CREATE SCHEMA public"), &error))
            qFatal("cannot empty the test database on the server: %s", qPrintable(error));
    }
    // Written before the data module connects, because the settings file is what names the server
    // database.
    const sd::IniFile ini = sd::settingsFile();
    const std::pair<QString, QString> values[] = {{sd::kDatabaseTypeKey, sd::kServerDatabaseType},
                                                  {sd::kServerHostKey, server.settings.host},
                                                  {sd::kServerPortKey, server.settings.port},
                                                  {sd::kServerDatabaseKey, server.settings.database},
                                                  {sd::kServerUserKey, server.settings.user}};
    for (const auto& [key, value] : values) {
        if (!ini.writeString(sd::kDatabaseSection, key, value))
            qFatal("cannot write the test settings");
    }
}

} // namespace

// Asked of the environment at each call; an unset variable or another value means SQLite.
bool serverBackend() {
    return qEnvironmentVariable("SD_TEST_BACKEND")
               .compare(QStringLiteral("postgresql"), Qt::CaseInsensitive) == 0;
}

// The order matters: the folder override comes before anything asks for a path, the hook before
// the database, the database before the data module. With `connect` false the module exists and
// DM1 points to it, but the test must connect it.
ProgramFolderFixture::ProgramFolderFixture(bool connect) {
    QDir root(m_dir.path());
    root.mkpath(QStringLiteral("database"));
    root.mkpath(QStringLiteral("backup"));
    root.mkpath(QStringLiteral("image"));
    sd::setProgramFolderOverride(m_dir.path());
    // The log goes where the programs send it.
    sd::installLogHandler();
    if (onEachFolder())
        onEachFolder()();
    QString error;
    if (serverBackend())
        prepareServerDatabase();
    else if (!sd::createShopDatabase(sd::databasePath(), sd::kDefaultDatabasePassword, &error))
        qFatal("cannot create the test database: %s", qPrintable(error));
    m_dm = std::make_unique<sd::TDM1>();
    sd::DM1 = m_dm.get();
    if (connect && !m_dm->connectDatabase(&error))
        qFatal("cannot connect the test database: %s", qPrintable(error));
}

// A function static, so that another source file can assign the hook during its own static
// initialisation, whatever the order.
std::function<void()>& ProgramFolderFixture::onEachFolder() {
    static std::function<void()> hook;
    return hook;
}

// The module goes first, while DM1 and the folder override still hold. m_dir is destroyed after
// this body, so the folder is deleted once the module has let go of its files.
ProgramFolderFixture::~ProgramFolderFixture() {
    m_dm.reset();
    sd::DM1 = nullptr;
    sd::setProgramFolderOverride(QString());
}

QString ProgramFolderFixture::file(const QString& relative) const {
    return QDir(m_dir.path()).filePath(relative);
}

void ProgramFolderFixture::exec(const QString& sql, const QVariantList& params) {
    QString error;
    if (!db().exec(sql, params, &error))
        qFatal("statement failed: %s: %s", qPrintable(sql), qPrintable(error));
}

QVariant ProgramFolderFixture::scalar(const QString& sql, const QVariantList& params) {
    return db().scalar(sql, params);
}

// The arguments go into the SQL text as they are: `message` may hold no single quote and, on the
// server, no percent sign, which RAISE reads as a placeholder. The trigger name is fixed, so on
// SQLite one refusal can exist at a time.
void ProgramFolderFixture::refuse(const QString& table, const QString& operation, const QString& message,
                                  const QString& condition) {
    QString error;
    // The condition new.id=3 gives " when (new.id=3)"; the trigger texts rely on the leading
    // space.
    const QString when =
        condition.isEmpty() ? QString() : QStringLiteral(" when (") + condition + QLatin1Char(')');
    const QString sql =
        serverBackend()
            ? QStringLiteral(
                  "create or replace function refuse() returns trigger language plpgsql as "
                  "$$begin raise exception '%1'; end$$; "
                  "create trigger refuse before %2 on \"%3\" for each row%4 execute function refuse()")
                  .arg(message, operation, table, when)
            : QStringLiteral(
                  "create trigger refuse before %1 on \"%2\"%3 begin select raise(abort, '%4'); end")
                  .arg(operation, table, when, message);
    if (!db().execScript(sql, &error))
        qFatal("cannot make the refusing trigger: %s", qPrintable(error));
}

// PostgreSQL finds a trigger through its table, SQLite by name alone. The server's function
// refuse() stays until the next refuse() replaces it.
void ProgramFolderFixture::stopRefusing(const QString& table) {
    exec(serverBackend() ? QStringLiteral("drop trigger refuse on \"%1\"").arg(table)
                         : QStringLiteral("drop trigger refuse"));
}

QList<QVariantList> ProgramFolderFixture::rows(const QString& sql, const QVariantList& params) {
    sd::Statement st(db(), sql);
    st.bindAll(params);
    QList<QVariantList> out;
    while (st.next()) {
        QVariantList row;
        for (int i = 0; i < st.columnCount(); ++i)
            row << st.value(i);
        out << row;
    }
    // A failed select ends the loop just as an empty result does; this check tells them apart.
    if (st.hasError())
        qFatal("select failed: %s: %s", qPrintable(sql), qPrintable(st.error()));
    return out;
}

// Waits up to 60 seconds. After a failure it still returns what was printed, so the caller's
// comparison decides the test.
QString programOutput(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        qWarning("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The callback keeps the bare pointer, so `texts` must outlive the module's use of it.
void recordLongWork(sd::TDM1* dm, QStringList* texts) {
    dm->longWork = [texts](const QString& text) -> std::shared_ptr<void> {
        *texts << text;
        return nullptr;
    };
}

} // namespace sdtest
