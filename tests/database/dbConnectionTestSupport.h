#pragma once
// Connections to throw-away test databases through the business system's
// connect hooks: the server settings point both Firebird generations at the
// test server, and the host name "dbhost" resolves to loopback.

#include "database/qzDatabase.h"
#include "database/qzSql.h"
#include "foundation/qzFBQuenlorServerSpecificConnectSettings.h"
#include "foundation/qzFirebirdServerType.h"
#include "foundation/qzNoDBServerSettings.h"
#include "platform/gui/guiMessages.h"
#include "platform/net/netHostResolver.h"
#include "platform/rtl/rtlExceptions.h"
#include "tests/support/fbTestDatabase.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

class TLoopbackResolver : public THostResolver
{
public:
    QString ResolveHostIPv4(const QString &host) override
    {
        if (host == QLatin1String("dbhost"))
            return QStringLiteral("127.0.0.1");
        throw EResolverError(QStringLiteral("Could not resolve host \"%1\"").arg(host));
    }
};

class TRecordingSink : public TGuiMessageSink
{
public:
    void ShowMessage(const QString &text, TMsgDlgType type) override
    {
        Messages << text;
        Types << type;
    }
    QStringList Messages;
    QList<TMsgDlgType> Types;
};

// A connection whose LOCKUSER computer name and ids can be pinned.
class TTestDatabase : public TqzDatabase
{
public:
    using TqzDatabase::TqzDatabase;
    QString PinnedComputerName;
    // Ids for the next registration tries, in order; random ones after them.
    std::deque<int> PinnedLockUserIds;
    // Replaces the query of GetDatabaseVersions when set.
    QString PinnedDatabaseVersionsSql;

protected:
    QString LockUserComputerName() const override
    {
        return PinnedComputerName.isEmpty() ? TqzDatabase::LockUserComputerName() : PinnedComputerName;
    }
    QString DatabaseVersionsSql() const override
    {
        return PinnedDatabaseVersionsSql.isEmpty() ? TqzDatabase::DatabaseVersionsSql() : PinnedDatabaseVersionsSql;
    }
    int DrawLockUserId() override
    {
        if (PinnedLockUserIds.empty())
            return TqzDatabase::DrawLockUserId();
        const int id = PinnedLockUserIds.front();
        PinnedLockUserIds.pop_front();
        return id;
    }
};

// Server settings for the test server: both generations on its port; 2.5 with
// the server's own credentials, 4.0 with a user whose password is the derived one.
inline std::unique_ptr<TqzDbServerSettings> TestServerSettings(const TFbTestServer &server,
                                                               const QString &user40 = QString(),
                                                               const QString &password40 = QString())
{
    auto settings = std::make_unique<TqzDbServerSettings>();
    settings->SetServerName(QStringLiteral("dbhost"));
    settings->SetFb25port(server.Port);
    settings->SetFb40Port(server.Port);
    settings->SetUsername(server.User);
    settings->SetPassWord(server.Password);
    settings->SetUsernamefb40(user40.isEmpty() ? server.User : user40);
    settings->SetPasswordfb40(password40.isEmpty() ? server.Password : password40);
    return settings;
}

// Configures `db` the way the wizard does, through the hooks.
inline void InitThroughHooks(TqzConnection &db, const TFbTestDatabase &database, TqzDbServerSettings &settings)
{
    db.initConnection(QzDbFirebird, QStringLiteral("dbhost:") + database.FilePath(), QStringLiteral("user"),
                      QStringLiteral("pw"), QStringLiteral("WIN1250"), QzTrReadCommitted,
                      std::make_unique<TqzQuenlorDefaultFBServerSpecificConnectSettings>(&settings, 2026));
}

// A fresh user on the test server (dropped by the destructor).
class TTestServerUser
{
public:
    TTestServerUser(TFbTestDatabase &database, const QString &password)
        : fDatabase(database),
          Name(QStringLiteral("ZVT%1").arg(QRandomGenerator::global()->bounded(100000000))),
          Password(password)
    {
        fDatabase.Execute({QStringLiteral("CREATE USER %1 PASSWORD '%2' USING PLUGIN Srp").arg(Name, Password)});
    }
    ~TTestServerUser()
    {
        try {
            fDatabase.Execute({QStringLiteral("DROP USER %1 USING PLUGIN Srp").arg(Name)});
        } catch (...) {
        }
    }
    void Grant(const QString &rights, const QString &table) const
    {
        fDatabase.Execute({QStringLiteral("GRANT %1 ON %2 TO USER %3").arg(rights, table, Name)});
    }

private:
    TFbTestDatabase &fDatabase;

public:
    QString Name;
    QString Password;
};

// Rows of a query on a separate plain attachment, as text lines "a|b|c".
inline QStringList ReadRows(const TFbTestDatabase &database, const QString &sql)
{
    TFbAttachment att;
    att.Attach(database.ConnectionParams());
    TFbTransaction tr(att);
    tr.Options().ReadOnly = true;
    tr.Start();
    QStringList rows;
    {
        TFbStatement st(att);
        st.SetSql(sql);
        st.Open(tr);
        while (!st.Eof()) {
            QStringList cells;
            for (int i = 0; i < st.Fields().Count(); ++i)
                cells << (st.Fields().Field(i)->IsNull() ? QStringLiteral("<null>") : st.Fields().Field(i)->AsString());
            rows << cells.join(QLatin1Char('|'));
            st.Next();
        }
    }
    tr.Commit();
    return rows;
}

// A test with a throw-away database (year folder 2022) reached through the
// connect hooks, connected before each test and disconnected after it. The
// derived fixture names the database and creates what its tests need.
template <typename Database = TTestDatabase>
class TConnectedDatabaseTest : public ::testing::Test
{
protected:
    virtual QString DatabaseName() const = 0;
    virtual void PrepareDatabase(TFbTestDatabase &) {}

    void SetUp() override
    {
        ZV_REQUIRE_FIREBIRD();
        database = std::make_unique<TFbTestDatabase>(DatabaseName(), 2022);
        PrepareDatabase(*database);
        settings = TestServerSettings(database->Server());
        InitThroughHooks(db, *database, *settings);
        db.SetConnected(true);
    }
    void TearDown() override
    {
        if (db.Connected())
            db.SetConnected(false);
    }

    TLoopbackResolver resolver;
    THostResolverGuard resolverGuard{&resolver};
    std::unique_ptr<TFbTestDatabase> database;
    std::unique_ptr<TqzDbServerSettings> settings;
    Database db;
};
