/*
 * Gives tests a throw-away Firebird database on the server named by the ZV_FB_* environment
 * variables, along with helpers to run statements and create users, and a loopback port that never
 * answers. TFbTestDatabase creates its database file under a private temporary folder in its
 * constructor. Its destructor drops the users made through CreateUser, then the database, then the
 * folder, and reports failures on standard error instead of throwing. Every statement runs through
 * ExecuteStatements, which opens its own attachment on each call, so no connection is held between
 * calls. LoadBusinessTables applies BusinessTablesDdl, then optionally BusinessTablesSeedRows.
 */
#include "tests/support/fbTestDatabase.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

TFbTestServer TFbTestServer::FromEnvironment()
{
    TFbTestServer s;
    s.Host = qEnvironmentVariable("ZV_FB_HOST");
    s.Port = qEnvironmentVariable("ZV_FB_PORT");
    // The user name falls back to SYSDBA when the variable is unset, while the password stays
    // empty.
    s.User = qEnvironmentVariable("ZV_FB_USER", QStringLiteral("SYSDBA"));
    s.Password = qEnvironmentVariable("ZV_FB_PASSWORD");
    return s;
}

QString TFbTestServer::SkipMessage()
{
    return QStringLiteral("No Firebird test server: ZV_FB_HOST is not set. Start one with "
                          "scripts/firebird-test-server.sh start and source the file that "
                          "scripts/firebird-test-server.sh env-file names.");
}

TFbTestDatabase::TFbTestDatabase(const QString &name, int year, const QString &folder)
    : fServer(TFbTestServer::FromEnvironment())
{
    // Throws the skip message, so a test can report why it did not run instead of failing on a
    // connection error.
    if (!fServer.Available())
        throw Exception(TFbTestServer::SkipMessage());
    // A private folder per database; the year sits in the path as in the business system's layout.
    QTemporaryDir dir(PrivateTempDir() + QStringLiteral("fbtest-XXXXXX"));
    if (!dir.isValid())
        throw Exception(QStringLiteral("Cannot create a folder for the test database"));
    // The folder must outlive this QTemporaryDir, because it holds the database. The destructor
    // removes it instead.
    dir.setAutoRemove(false);
    fFolder = dir.path();
    QFile::setPermissions(fFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // For example, name "ceg", year 2026 and folder "x" give <temporary folder>/x/2026/ceg.fdb.
    // With an empty folder the year sits directly under the temporary folder.
    const QString yearFolder =
        fFolder + QStringLiteral("/") + (folder.isEmpty() ? QString() : folder + QStringLiteral("/")) + QString::number(year);
    QDir().mkpath(yearFolder);
    fFilePath = yearFolder + QStringLiteral("/") + name + QStringLiteral(".fdb");

    TFbAttachment att;
    // The database is created with the WIN1250 character set and detached at once. Later work
    // attaches afresh through ConnectionParams.
    att.CreateDatabase(ConnectionParams(), QStringLiteral("WIN1250"));
    att.Detach();
}

TFbTestDatabase::~TFbTestDatabase()
{
    // Users are dropped one at a time, so a failure on one still lets the others and the database
    // be dropped.
    for (const QString &user : std::as_const(fUsers)) {
        try {
            Execute({QStringLiteral("DROP USER %1 USING PLUGIN Srp").arg(user)});
        } catch (const std::exception &e) {
            std::fprintf(stderr, "test user %s not dropped: %s\n", qPrintable(user), qPrintable(ExceptionMessage(e)));
        }
    }
    try {
        TFbAttachment att;
        att.Attach(ConnectionParams());
        att.DropDatabase();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "test database %s not dropped: %s\n", qPrintable(fFilePath),
                     qPrintable(ExceptionMessage(e)));
    }
    if (!fFolder.isEmpty())
        QDir(fFolder).removeRecursively();
}

QString TFbTestDatabase::DatabaseName() const
{
    // Host, slash, port, colon, file path: host "db" and port "3050" give
    // "db/3050:/tmp/fbtest-…/2026/ceg.fdb".
    return fServer.Host + QStringLiteral("/") + fServer.Port + QStringLiteral(":") + fFilePath;
}

QStringList TFbTestDatabase::ConnectionParams(const QString &characterSet) const
{
    QStringList p{QStringLiteral("Database=") + DatabaseName(), QStringLiteral("User_Name=") + fServer.User,
                  QStringLiteral("Password=") + fServer.Password, QStringLiteral("SQLDialect=3")};
    // The character set is added only when one is given. Without it, the connection settings are
    // left to the attachment.
    if (!characterSet.isEmpty())
        p << QStringLiteral("CharacterSet=") + characterSet;
    return p;
}

void TFbTestDatabase::Execute(const QStringList &statements)
{
    // Runs the statements with the default connection parameters, each in its own transaction.
    ExecuteStatements(ConnectionParams(), statements);
}

void TFbTestDatabase::LoadBusinessTables(bool withSeedRows)
{
    Execute(BusinessTablesDdl());
    if (withSeedRows)
        Execute(BusinessTablesSeedRows());
}

void TFbTestDatabase::CreateUser(const QString &name, const QString &password)
{
    CreateServerUser(ConnectionParams(), name, password);
    // Remembered only after creation succeeds, so the destructor drops only users that exist.
    fUsers << name;
}

TNeverAnsweringServer::TNeverAnsweringServer()
{
    fSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays zero, so the system picks a free loopback port, and getsockname reads it
    // back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The socket listens but never accepts. Connections complete in the kernel's queue and then
    // get no answer, which lets a client's timeouts be tested.
    if (fSocket < 0 || ::bind(fSocket, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 ||
        ::listen(fSocket, 16) != 0 || ::getsockname(fSocket, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (fSocket >= 0)
            ::close(fSocket);
        throw std::runtime_error("cannot listen on a loopback port");
    }
    fPort = ntohs(address.sin_port);
}

TNeverAnsweringServer::~TNeverAnsweringServer()
{
    ::close(fSocket);
}

void ExecuteStatements(const QStringList &connectionParams, const QStringList &statements)
{
    TFbAttachment att;
    att.Attach(connectionParams);
    TFbTransaction tr(att);
    // Each statement commits on its own, so a failing statement rolls back only itself and the
    // ones before it stay. Detach is reached only when every statement succeeds.
    for (const QString &sql : statements) {
        tr.Start();
        try {
            tr.ExecuteImmediate(sql);
            tr.Commit();
        } catch (...) {
            tr.Rollback();
            throw;
        }
    }
    att.Detach();
}

void CreateServerUser(const QStringList &connectionParams, const QString &name, const QString &password)
{
    // Names are the callers' own identifiers; the password goes in as a quoted literal.
    QString quoted = password;
    // Doubling each single quote keeps the password one SQL string literal. The name goes in
    // unquoted.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    // The user is created and committed in its own call before the grants run on a fresh
    // attachment.
    ExecuteStatements(connectionParams,
                      {QStringLiteral("CREATE OR ALTER USER %1 PASSWORD '%2' USING PLUGIN Srp").arg(name, quoted)});
    ExecuteStatements(
        connectionParams,
        {QStringLiteral("GRANT CREATE TABLE TO USER %1").arg(name),
         QStringLiteral("EXECUTE BLOCK AS DECLARE T VARCHAR(63); BEGIN "
                        "FOR SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 INTO :T DO "
                        "EXECUTE STATEMENT 'GRANT ALL ON \"' || T || '\" TO USER %1'; END")
             .arg(name)});
}

QStringList BusinessTablesDdl()
{
    return {
        // Bank codes of up to five characters.
        QStringLiteral("CREATE TABLE VHELY (KOD VARCHAR(5) NOT NULL PRIMARY KEY, NEV VARCHAR(60))"),
        // Currencies; only three-letter codes are offered, so longer ones must fit too.
        QStringLiteral("CREATE TABLE DEVIZA (KOD VARCHAR(5) NOT NULL PRIMARY KEY, NEV VARCHAR(40), "
                       "TIZ SMALLINT, NINCSLEKERDEZES SMALLINT)"),
        // The firm's bookkeeping currency in the first row; CHAR, so blanks pad it.
        QStringLiteral("CREATE TABLE CNFKOZOS (KONYVDEV CHAR(3))"),
        // One rate per day, bank and currency pair; DAT keeps a time part.
        QStringLiteral("CREATE TABLE ARFOLYAM (DAT TIMESTAMP NOT NULL, BANK VARCHAR(5) NOT NULL, "
                       "DKOD VARCHAR(5) NOT NULL, DKKOD VARCHAR(5) NOT NULL, ELAD DOUBLE PRECISION, "
                       "VESZ DOUBLE PRECISION, KOZEP DOUBLE PRECISION, "
                       "CONSTRAINT PK_ARFOLYAM PRIMARY KEY (DAT, BANK, DKOD, DKKOD))"),
        QStringLiteral("CREATE TABLE LOCKEVENT (APPID SMALLINT, EVENTCOUNTER INTEGER, EVENTTYPE SMALLINT, "
                       "USERID INTEGER)"),
    };
}

QStringList BusinessTablesSeedRows()
{
    return {
        QStringLiteral("INSERT INTO VHELY (KOD, NEV) VALUES ('MNB', 'Magyar Nemzeti Bank')"),
        QStringLiteral("INSERT INTO VHELY (KOD, NEV) VALUES ('OTP', 'OTP Bank')"),
        QStringLiteral("INSERT INTO VHELY (KOD, NEV) VALUES ('K&H', 'K&H Bank')"),
        QStringLiteral("INSERT INTO DEVIZA (KOD, NEV, TIZ, NINCSLEKERDEZES) VALUES ('EUR', 'Euró', 2, 0)"),
        QStringLiteral("INSERT INTO DEVIZA (KOD, NEV, TIZ, NINCSLEKERDEZES) VALUES ('USD', 'Amerikai dollár', 2, NULL)"),
        QStringLiteral("INSERT INTO DEVIZA (KOD, NEV, TIZ, NINCSLEKERDEZES) VALUES ('GBP', 'Angol font', 2, 0)"),
        QStringLiteral("INSERT INTO DEVIZA (KOD, NEV, TIZ, NINCSLEKERDEZES) VALUES ('CHF', 'Svájci frank', 2, 1)"),
        QStringLiteral("INSERT INTO DEVIZA (KOD, NEV, TIZ, NINCSLEKERDEZES) VALUES ('ARANY', 'Arany', 2, 0)"),
        QStringLiteral("INSERT INTO CNFKOZOS (KONYVDEV) VALUES ('HUF')"),
        QStringLiteral("INSERT INTO ARFOLYAM (DAT, BANK, DKOD, DKKOD, ELAD, VESZ, KOZEP) "
                       "VALUES ('2026.08.05', 'MNB', 'EUR', 'HUF', 391.25, 391.25, 391.25)"),
        QStringLiteral("INSERT INTO LOCKEVENT (APPID, EVENTCOUNTER, EVENTTYPE, USERID) VALUES (0, 0, 0, 0)"),
    };
}
