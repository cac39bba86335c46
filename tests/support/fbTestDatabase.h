#pragma once
// Throw-away Firebird databases for tests, on the server that
// scripts/firebird-test-server.sh starts (its env file exports ZV_FB_HOST,
// ZV_FB_PORT, ZV_FB_USER and ZV_FB_PASSWORD).

#include "platform/fb/fbClient.h"

#include <QString>
#include <QStringList>

struct TFbTestServer
{
    QString Host;
    QString Port;
    QString User;
    QString Password;

    // Reads the ZV_FB_* variables; Available() is false when none is set.
    static TFbTestServer FromEnvironment();
    bool Available() const { return !Host.isEmpty(); }
    // Why the database tests are skipped.
    static QString SkipMessage();
};

// A new database with DEFAULT CHARACTER SET WIN1250 in a private folder of its own
// ("<work folder>/fbtest-XXXXXX/[<folder>/]<year>/<name>.fdb"); dropped and its
// folder removed when the object goes.
class TFbTestDatabase
{
public:
    explicit TFbTestDatabase(const QString &name = QStringLiteral("test"), int year = 2026,
                             const QString &folder = QString());
    ~TFbTestDatabase();
    TFbTestDatabase(const TFbTestDatabase &) = delete;
    TFbTestDatabase &operator=(const TFbTestDatabase &) = delete;

    const TFbTestServer &Server() const { return fServer; }
    const QString &FilePath() const { return fFilePath; }
    // "host/port:path", the form the connection writes.
    QString DatabaseName() const;
    // The name=value list for TFbAttachment::Attach.
    QStringList ConnectionParams(const QString &characterSet = QStringLiteral("WIN1250")) const;

    // Runs statements one by one, each committed.
    void Execute(const QStringList &statements);
    // Creates ARFOLYAM, DEVIZA, VHELY, CNFKOZOS and LOCKEVENT, with seed rows when asked.
    void LoadBusinessTables(bool withSeedRows = true);
    // A server user (Srp) with the given password, dropped with the database. The
    // user may read and write every table that exists now and create tables.
    void CreateUser(const QString &name, const QString &password);

private:
    TFbTestServer fServer;
    QString fFolder;
    QString fFilePath;
    QStringList fUsers;
};

// A loopback port that takes connections and never answers them (the kernel
// completes the handshake; nothing reads or writes).
class TNeverAnsweringServer
{
public:
    TNeverAnsweringServer();
    ~TNeverAnsweringServer();
    TNeverAnsweringServer(const TNeverAnsweringServer &) = delete;
    TNeverAnsweringServer &operator=(const TNeverAnsweringServer &) = delete;
    quint16 Port() const { return fPort; }

private:
    int fSocket = -1;
    quint16 fPort = 0;
};

// Runs statements one by one on the database of the connection parameters, each committed.
void ExecuteStatements(const QStringList &connectionParams, const QStringList &statements);
// A server user (Srp) with the given password who may read and write every table
// that exists now in that database and create tables.
void CreateServerUser(const QStringList &connectionParams, const QString &name, const QString &password);

// The business system's tables as the tests and the demo database use them, one statement per item.
QStringList BusinessTablesDdl();
QStringList BusinessTablesSeedRows();

// For GoogleTest suites: skips the current test when no server is configured.
#define ZV_REQUIRE_FIREBIRD()                                                        \
    do {                                                                             \
        if (!TFbTestServer::FromEnvironment().Available())                           \
            GTEST_SKIP() << TFbTestServer::SkipMessage().toStdString();              \
    } while (0)
