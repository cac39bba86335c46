// zorvant-demo-setup: prepares the local demo of scripts/run.sh.
//
//   zorvant-demo-setup <program folder> <database file>
//
// On the Firebird server that the environment names (ZV_FB_HOST, ZV_FB_PORT,
// ZV_FB_USER, ZV_FB_PASSWORD, as firebird-test-server.sh writes them) it creates
// the database with the business system's tables and a few currencies when it
// does not exist yet, and a server user for the program. It then writes
// vrel<year>.ini into the program folder with that user's credentials
// enciphered under the program's key (read from zorvant.ini there), the way the
// business system leaves the file. Nothing secret is printed.

#include "database/qzDatabase.h"
#include "database/vrelsettingsCore.h"
#include "foundation/qzFBQuenlorServerSpecificConnectSettings.h"
#include "foundation/qzNoDBServerSettings.h"
#include "foundation/AesDcpCryptWrapper.h"
#include "foundation/qzFirebirdServerType.h"
#include "foundation/qzNoDbGlobals.h"
#include "platform/ini/iniFile.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlProgram.h"
#include "tests/support/fbTestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cstdio>

namespace {
const QString DemoUser = QStringLiteral("ZORVANT_DEMO");

void Say(const QString &text)
{
    std::fprintf(stderr, "zorvant-demo-setup: %s\n", qPrintable(text));
}

QString RandomPassword()
{
    static const char letters[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString text;
    for (int i = 0; i < 20; ++i)
        text += QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))]);
    return text;
}

QStringList ServerParams(const TFbTestServer &server, const QString &file, const QString &user, const QString &password)
{
    return {QStringLiteral("Database=") + server.Host + QLatin1Char('/') + server.Port + QLatin1Char(':') + file,
            QStringLiteral("User_Name=") + user, QStringLiteral("Password=") + password,
            QStringLiteral("SQLDialect=3"), QStringLiteral("CharacterSet=WIN1250")};
}

void PrepareDatabase(const TFbTestServer &server, const QString &file)
{
    const QStringList params = ServerParams(server, file, server.User, server.Password);
    if (QFileInfo::exists(file)) {
        Say(QStringLiteral("using the database %1").arg(file));
        return;
    }
    QDir().mkpath(QFileInfo(file).path());
    TFbAttachment att;
    att.CreateDatabase(params, QStringLiteral("WIN1250"));
    att.Detach();
    ExecuteStatements(params, BusinessTablesDdl());
    ExecuteStatements(params, BusinessTablesSeedRows());
    ExecuteStatements(params, {QStringLiteral("INSERT INTO DEVIZA (KOD, NEV, TIZ, NINCSLEKERDEZES) "
                                              "VALUES ('JPY', 'Japán jen', 2, 0)"),
                               QStringLiteral("INSERT INTO DEVIZA (KOD, NEV, TIZ, NINCSLEKERDEZES) "
                                              "VALUES ('CZK', 'Cseh korona', 2, 0)"),
                               QStringLiteral("INSERT INTO DEVIZA (KOD, NEV, TIZ, NINCSLEKERDEZES) "
                                              "VALUES ('PLN', 'Lengyel zloty', 2, 0)")});
    Say(QStringLiteral("created the database %1 with the business tables").arg(file));
}

// The program's user: the Firebird 4.0 route sends the derived password.
QString PrepareUser(const TFbTestServer &server, const QString &file)
{
    const QString stored = RandomPassword();
    CreateServerUser(ServerParams(server, file, server.User, server.Password), DemoUser, DeriveFb40Password(stored));
    return stored;
}

void WriteVrelIni(const TFbTestServer &server, const QString &fileName, const QString &database,
                  const QString &password)
{
    QFile::remove(fileName);
    TConnectionSettings local;
    local.Setlocal(true);
    local.Setuse(true);
    local.SetPath(database);
    local.SetUserName(DemoUser);
    local.Setpassword(password);
    local.SetUserNamefb40(DemoUser);
    local.Setpasswordfb40(password);
    local.SetPortfb40(server.Port);
    local.Setfbprior(nfb40);
    local.WriteToIni(fileName);
    // The reader takes the Firebird 4.0 credentials from keys of its own.
    TIniFile ini(fileName);
    ini.SetOwnerOnly(true);
    const QString key = GetSettingsCryptKey();
    ini.WriteString(QStringLiteral("Local InterBase"), QStringLiteral("UserName40"), EncryptWithSaltedKey(key, DemoUser));
    ini.WriteString(QStringLiteral("Local InterBase"), QStringLiteral("PassWord40"), EncryptWithSaltedKey(key, password));
    Say(QStringLiteral("wrote %1").arg(fileName));
}
// Connects the way the program does: server settings from the file, credentials
// from the connect hooks, the database from the command line's /d.
void CheckProgramConnect(const QString &vrelFile, const QString &database)
{
    std::unique_ptr<TqzDbServerSettings> settings;
    GetQuenlorDefaultFirebirdServerSpecificConnectionSettingsByVrelIniFn(vrelFile, QString(), AppVersion->CoProgYear(),
                                                                         settings, true);
    TqzDatabase db;
    db.initConnection(QzDbFirebird, QStringLiteral(":") + database, QStringLiteral("SYSDBA"), QString(),
                      QStringLiteral("WIN1250"), QzTrReadCommitted,
                      std::make_unique<TqzQuenlorDefaultFBServerSpecificConnectSettings>(settings.get(),
                                                                                         AppVersion->CoProgYear()));
    db.SetConnected(true);
    const QString currencies = db.getString(QStringLiteral("SELECT COUNT(*) FROM DEVIZA"), QString());
    db.SetConnected(false);
    Say(QStringLiteral("the program's connection works: %1 currencies in DEVIZA").arg(currencies));
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        Say(QStringLiteral("usage: zorvant-demo-setup <program folder> <database file>"));
        return 2;
    }
    try {
        const QString programDir = QDir(args[1]).absolutePath() + QLatin1Char('/');
        const QString database = QFileInfo(args[2]).absoluteFilePath();
        // Key material and the program year come from the program's own settings.
        SetProgramFilePath(programDir + QStringLiteral("zorvant"));
        InitNoDbGlobals();
        const TFbTestServer server = TFbTestServer::FromEnvironment();
        if (!server.Available())
            throw Exception(TFbTestServer::SkipMessage());
        PrepareDatabase(server, database);
        const QString password = PrepareUser(server, database);
        const QString vrelFile = programDir + QStringLiteral("vrel") + AppVersion->Progyear() + QStringLiteral(".ini");
        WriteVrelIni(server, vrelFile, database, password);
        CheckProgramConnect(vrelFile, database);
        DoneNoDbGlobals();
        return 0;
    } catch (const std::exception &e) {
        Say(ExceptionMessage(e));
        return 1;
    }
}
