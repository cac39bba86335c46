/*
 * Checks two things: how a connection fits parameters to described columns, and how marker files
 * next to the program path switch on operation logging. Column builds one described column;
 * validateParameters reads it to retype, cut or convert the parameter of the same name, and a
 * parameter without a column is left as it is. The log fixture needs a Firebird server and points
 * the program path into a private temporary folder, so marker and log files land there. It also
 * installs a loopback resolver for the fixture's lifetime and starts the activation listener in
 * SetUp. TearDown stops the listener before restoring the program path.
 */
#include "database/qzSqlObjects.h"
#include "foundation/activationListenerToList.h"
#include "platform/rtl/rtlFolders.h"
#include "platform/rtl/rtlProgram.h"
#include "tests/database/dbConnectionTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Every column built here has DbFieldExists set. Base and sub type are given as the type names and
// sub type digits that validateParameters reads, and the list takes ownership once the column is
// pushed.
std::unique_ptr<TParamData> Column(const char *param, const char *base, const char *sub, int length)
{
    auto d = std::make_unique<TParamData>();
    d->paramname = QString::fromLatin1(param);
    d->DbFieldBaseType = QString::fromLatin1(base);
    d->DbFieldSubType = QString::fromLatin1(sub);
    d->DbFieldFieldLength = length;
    d->DbFieldExists = true;
    return d;
}

TEST(ConnectionValidation, ParametersFollowTheirColumns)
{
    TqzConnection db;
    TqzParamDataList datas;
    datas.push_back(Column("V", "VARYING", "0", 10));
    datas.push_back(Column("KEEP", "VARYING", "0", 10));
    datas.push_back(Column("BIG", "INT64", "0", 8));
    datas.push_back(Column("DEC", "INT64", "1", 8));
    datas.push_back(Column("L", "LONG", "0", 4));
    datas.push_back(Column("S", "SHORT", "0", 2));
    datas.push_back(Column("D", "DATE", "", 4));
    datas.push_back(Column("M", "BLOB", "1", 8));
    TParams params;
    params.Add(QStringLiteral("V"))->SetAsString(QStringLiteral("123456789012"));
    params.Add(QStringLiteral("KEEP"))->SetAsString(QStringLiteral("123456789012"));
    params.Add(QStringLiteral("BIG"))->SetAsInteger(5);
    params.Add(QStringLiteral("DEC"))->SetAsString(QStringLiteral("1.5"));
    params.Add(QStringLiteral("L"))->SetAsString(QStringLiteral(" 42 "));
    params.Add(QStringLiteral("S"))->SetAsBoolean(true);
    params.Add(QStringLiteral("D"))->SetAsDate(EncodeDate(2026, 8, 5));
    params.Add(QStringLiteral("M"))->SetAsString(QStringLiteral("hosszú szöveg"));
    params.Add(QStringLiteral("OTHER"))->SetAsString(QStringLiteral("untouched"));
    // The command names one parameter whose validation is skipped. Blanks around the name and the
    // "=" are trimmed, and the name matches without case, so KEEP keeps all twelve characters
    // while V is cut to its column length of 10.
    const QStringList commands{QStringLiteral(" skip_paramvalidation_byname = keep ")};
    db.validateParameters(params, &datas, &commands);

    EXPECT_EQ(params.ParamByName(QStringLiteral("V"))->AsString(), QStringLiteral("1234567890"));
    EXPECT_EQ(params.ParamByName(QStringLiteral("KEEP"))->AsString(), QStringLiteral("123456789012"));
    EXPECT_EQ(params.ParamByName(QStringLiteral("BIG"))->DataType(), ftInteger);  // numeric: kept
    // An INT64 column with sub type 1 turns the parameter into a float, so "1.5" fits. LONG and
    // SHORT convert text with blanks, and a boolean, to integer types; DATE becomes date-time; a
    // BLOB with sub type 1 becomes a memo that keeps its text.
    EXPECT_EQ(params.ParamByName(QStringLiteral("DEC"))->DataType(), ftFloat);
    EXPECT_EQ(params.ParamByName(QStringLiteral("L"))->DataType(), ftInteger);
    EXPECT_EQ(params.ParamByName(QStringLiteral("L"))->AsInteger(), 42);
    EXPECT_EQ(params.ParamByName(QStringLiteral("S"))->DataType(), ftSmallint);
    EXPECT_EQ(params.ParamByName(QStringLiteral("S"))->AsInteger(), 1);
    EXPECT_EQ(params.ParamByName(QStringLiteral("D"))->DataType(), ftDateTime);
    EXPECT_EQ(params.ParamByName(QStringLiteral("M"))->DataType(), ftMemo);
    EXPECT_EQ(params.ParamByName(QStringLiteral("M"))->AsString(), QStringLiteral("hosszú szöveg"));
    // OTHER has no column in the list, so it keeps its string type.
    EXPECT_EQ(params.ParamByName(QStringLiteral("OTHER"))->DataType(), ftString);
}

TEST(ConnectionValidation, TimestampColumnsTakeASerialNumberOrTheParametersOwnTime)
{
    TqzConnection db;
    TqzParamDataList datas;
    const TDateTime morning = EncodeDateTime(2026, 8, 5, 10, 20, 30, 0);
    struct
    {
        const char *name;
        std::function<void(TParam &)> set;
        bool null;
        TDateTime want;
    } cases[] = {
        {"DOT", [](TParam &p) { p.SetAsString(QStringLiteral("46239.5")); }, false, 46239.5},
        {"COMMA", [](TParam &p) { p.SetAsString(QStringLiteral("46239,25")); }, false, 46239.25},
        {"WHOLE", [](TParam &p) { p.SetAsInteger(46239); }, false, 46239},
        {"OWN", [&](TParam &p) { p.SetAsDateTime(morning); }, false, morning},
        {"DAY", [](TParam &p) { p.SetAsDate(EncodeDate(2026, 8, 5)); }, false, EncodeDate(2026, 8, 5)},
        {"NONE", [](TParam &p) { p.SetDataType(ftString); }, true, 0},
    };
    // Each case adds a TIMESTAMP column and a parameter of the same name, set by its lambda.
    TParams params;
    for (const auto &c : cases) {
        datas.push_back(Column(c.name, "TIMESTAMP", "", 8));
        c.set(*params.Add(QString::fromLatin1(c.name)));
    }
    // Text with a dot or a comma as decimal separator, and a whole number, are read as serial day
    // numbers. Date and date-time values keep their own time, and the valueless string stays null.
    // All of them end as ftTimeStamp.
    db.validateParameters(params, &datas, nullptr);
    for (const auto &c : cases) {
        const TParam *p = params.ParamByName(QString::fromLatin1(c.name));
        EXPECT_EQ(p->DataType(), ftTimeStamp) << c.name;
        EXPECT_EQ(p->IsNull(), c.null) << c.name;
        if (!c.null) {
            EXPECT_DOUBLE_EQ(p->AsDateTime(), c.want) << c.name;
        }
    }

    // A text that is neither a number nor a time stamp: the conversion error comes through.
    TParams bad;
    bad.Add(QStringLiteral("DOT"))->SetAsString(QStringLiteral("tegnap"));
    // Of all the columns, only DOT has a parameter in bad, and its text raises EConvertError out
    // of validateParameters.
    EXPECT_THROW(db.validateParameters(bad, &datas, nullptr), EConvertError);
}

class ConnectionLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZV_REQUIRE_FIREBIRD();
        ASSERT_TRUE(dir.isValid());
        // Marker and log file names derive from the program path, so it is saved and then pointed
        // at dir/prog; TearDown puts it back.
        savedProgram = ProgramFilePath();
        SetProgramFilePath(dir.path() + QStringLiteral("/prog"));
        // The listener is started only after the program path has moved into the temporary folder.
        InitDbActivationListener();
    }
    void TearDown() override
    {
        DoneDbActivationListener();
        SetProgramFilePath(savedProgram);
    }
    void Touch(const QString &name)
    {
        // Creates an empty file in the fixture folder; only its existence matters.
        QFile f(dir.path() + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    // The folder is created under PrivateTempDir, and QTemporaryDir replaces XXXXXX with a unique
    // suffix.
    QTemporaryDir dir{PrivateTempDir() + QStringLiteral("dblog-XXXXXX")};
    QString savedProgram;
    TLoopbackResolver resolver;
    // The guard installs the resolver for the fixture's lifetime. Members are destroyed in reverse
    // order, so the guard goes before the resolver it points to.
    THostResolverGuard resolverGuard{&resolver};
};

TEST_F(ConnectionLogTest, MarkerFilesSwitchNamedConnectionsToTheirLogs)
{
    TFbTestDatabase database(QStringLiteral("logs"), 2022);
    auto settings = TestServerSettings(database.Server());
    // Both markers are present, and together they give a named connection qzDlmSqlDebug.
    Touch(QStringLiteral("prog.dbLog"));
    Touch(QStringLiteral("prog.dbLogDebug"));

    TTestDatabase unnamed;
    InitThroughHooks(unnamed, database, *settings);
    // A name of blanks only counts as no name, so no logging is chosen even with both markers
    // present.
    unnamed.setObjectName(QStringLiteral("   "));
    unnamed.SetConnected(true);
    EXPECT_EQ(unnamed.LogOperations(), qzDlmNone);
    unnamed.SetConnected(false);

    TTestDatabase db;
    db.setObjectName(QStringLiteral("Db1"));
    InitThroughHooks(db, database, *settings);
    db.SetConnected(true);
    EXPECT_EQ(db.LogOperations(), qzDlmSqlDebug);
    const QString logFile = db.GetLogFileName();
    // The log name starts with the program path, then an underscore and the connection name, and
    // ends with .log.
    EXPECT_TRUE(logFile.startsWith(dir.path() + QStringLiteral("/prog_Db1"))) << logFile.toStdString();
    EXPECT_TRUE(logFile.endsWith(QStringLiteral(".log")));
    // The statement binds a parameter named Password. The log keeps the SQL text but not the
    // value.
    TqzSQL q(nullptr, &db, QStringLiteral("UPDATE LOCKUSER SET PELKORUSERNAME = :Password WHERE USERID = -1"));
    q.ParamByName(QStringLiteral("Password"))->SetAsString(QStringLiteral("s3cret"));
    q.ExecSQL();
    db.SetConnected(false);

    // The file is read only after the disconnect.
    QFile log(logFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("<logItem date=\""));
    EXPECT_TRUE(text.contains("UPDATE LOCKUSER SET PELKORUSERNAME"));
    EXPECT_FALSE(text.contains("s3cret"));
    // The listener's dump carries the log's name with .dbActivationListener in place of .log.
    const QString dump = logFile.left(logFile.size() - 4) + QStringLiteral(".dbActivationListener");
    EXPECT_TRUE(QFileInfo::exists(dump)) << dump.toStdString();
}

} // namespace
