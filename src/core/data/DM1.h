#pragma once

#include "core/data/Query.h"
#include "core/data/QueryModel.h"
#include "db/Database.h"

#include <QObject>
#include <array>
#include <functional>
#include <memory>

namespace sd {

// The decrypted pages the connection keeps, in KiB (SQLite's default is 2 MiB). Every page kept is
// memory for as long as the program runs, beside every large list a user has open; the year's
// summaries at twice the reference scale, run again, took twice as long with 32 MiB and as long
// with 40 MiB as with 64.
inline constexpr int kPageCacheKiB = 40960;

// The data module: the one connection of servicedesk and the query objects all windows share.
class TDM1 : public QObject {
    Q_OBJECT
public:
    explicit TDM1(QObject* parent = nullptr);
    ~TDM1() override;

    // Closes and opens the connection on the database of the settings: the file of the program
    // folder with the database password, or the server of [数据库] 类型=PostgreSQL. A missing file,
    // wrong key, an unreachable server, a database without the shop's tables, a settings file that
    // cannot be read or a 类型 the program does not know fails.
    bool connectDatabase(QString* error = nullptr);
    bool connectTo(const QString& path, const QString& key, QString* error = nullptr);
    // Connects to a PostgreSQL database; an empty one gets the shop's schema and initial rows.
    bool connectToServer(const ServerSettings& settings, QString* error = nullptr);
    void disconnectDatabase();

    Database ADOConnection1;
    Query* ADOall;
    Query* ADOQuery1;
    Query* ADOQuery2;
    Query* ADOQuery3;
    Query* ADOQuery4;
    Query* ADOQuery5;
    Query* ADOQuery6;
    Query* ADOQuery7;
    Query* ADOQuery8;
    Query* ADOQuery9;
    Query* ADOQuery10;
    Query* ADOQuery11;
    Query* ADOQuery12;
    Query* ADOQuery13;
    Query* ADOQuery14;
    Query* ADOQuery15;
    Query* ADOQuery16;
    Query* ADOQuery17;
    Query* ADOQuery18;

    QueryModel* DataSource1;
    QueryModel* DataSource2;
    QueryModel* DataSource3;
    QueryModel* DataSource4;
    QueryModel* DataSource5;
    QueryModel* DataSource6;
    QueryModel* DataSource7;
    QueryModel* DataSource8;
    QueryModel* DataSource9;
    QueryModel* DataSource10;
    QueryModel* DataSource11;
    QueryModel* DataSource12;
    QueryModel* DataSource13;
    QueryModel* DataSource14;
    QueryModel* DataSource15;
    QueryModel* DataSource16;
    QueryModel* DataSource17;
    QueryModel* DataSource18;

    // Called before long work at open (building the customer search index of an older database);
    // what it returns lives until the work is done. The program shows a busy dialog through it.
    std::function<std::shared_ptr<void>(const QString& text)> longWork;

    Query* query(int number) const;           // ADOQuery<number>
    QueryModel* dataSource(int number) const; // DataSource<number>

    // Closes every query (before the file under the connection is replaced).
    void closeAllQueries();

private:
    // Refuses a database of a newer program; upgrades an older one (after a safety copy) and adds what
    // a check finds missing, unless `readOnly`. A failed upgrade is logged and the database served as
    // it is.
    bool bringSchemaUpToDate(bool readOnly, QString* error);
    std::array<Query*, 19> m_queries{};
    std::array<QueryModel*, 19> m_sources{};
};

// The one instance, created first at start.
extern TDM1* DM1;

} // namespace sd
