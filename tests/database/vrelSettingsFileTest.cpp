// The settings file vrel<year>.ini through the public routines of its reader and
// writer: what each routine writes is read back as the file's text, and what it
// reads comes from files written here as text.

#include "database/vrelsettingsCore.h"

#include "foundation/AesDcpCryptWrapper.h"
#include "foundation/qzLoggedUser.h"
#include "platform/rtl/rtlCodePage1250.h"
#include "platform/rtl/rtlFormat.h"
#include "tests/foundation/zvTestFiles.h"
#include "tests/support/zvQtPrinters.h"

#include <QFile>
#include <QFileInfo>

#include <functional>

namespace {

// Tests how the vrel2026.ini settings file is read and written through TConnectionSettings,
// TConfiguration and TQuenlorIniSettings. The file is written as CP1250 bytes and decoded back, so
// each check compares the whole decoded text or its parsed values. The fixture sets up the program
// folder, writes a zorvant.ini with a CredentialCipher section, and installs user ANNA as
// LoggedUser. Invariant format settings hold for the fixture's life. Cases that switch the global
// UserSpecificIniKeys rely on TearDown to reset it and to restore the saved user, so later tests
// see neither change.
class VrelSettingsFileTest : public TProgramFolderTest
{
protected:
    // The base SetUp runs first because Path() and WriteFileBytes work inside the folder it
    // provides. LoggedUser is saved before it is replaced so that TearDown can restore it. ANNA is
    // the prefix that the user-key cases expect, as in ANNA_LastFirm.
    void SetUp() override
    {
        TProgramFolderTest::SetUp();
        WriteFileBytes(Path(QStringLiteral("zorvant.ini")),
                       "[CredentialCipher]\r\nKeyConstant=0123456789abcdef0123456789abcdef\r\n");
        fSavedLoggedUser = LoggedUser;
        fUser.SetLoggedUserName(QStringLiteral("ANNA"));
        LoggedUser = &fUser;
    }
    // Tears down in the reverse order of SetUp, ending with the base class.
    void TearDown() override
    {
        UserSpecificIniKeys = false;
        LoggedUser = fSavedLoggedUser;
        TProgramFolderTest::TearDown();
    }

    QString File() const { return Path(QStringLiteral("vrel2026.ini")); }
    // Encodes the text as CP1250, so "Cég" is stored with é as a single byte. Text() decodes the
    // bytes the same way, so its comparisons work on characters rather than bytes.
    void Put(const QString &text) const { WriteFileBytes(File(), StringToCp1250(text)); }
    QString Text() const { return Cp1250ToString(FileBytes(File())); }

    // Invariant settings: dates as "yyyy-MM-dd hh:nn:ss".
    TFormatSettingsGuard fFormat{TFormatSettings::Invariant()};
    // Must live as long as the fixture, because LoggedUser points at it until TearDown.
    TqzLoggedUser fUser;
    TqzLoggedUser *fSavedLoggedUser = nullptr;
};

// Decodes source literals as UTF-8, so "Cég" yields the character é. QString::fromLatin1 would
// give two wrong characters; ASCII-only literals use fromLatin1 elsewhere.
QString S(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The connection whose section a case is about.
enum TWhich { wLocal, wRemote, wListed };

// Picks the section the object works on. local selects [Local InterBase], FromSection with server
// srvX selects [srvX], and with both false [Remote InterBase] is used, as the expected texts below
// show.
void Prepare(TConnectionSettings &c, TWhich which)
{
    c.Setlocal(which == wLocal);
    c.SetFromSection(which == wListed);
    if (which == wListed)
        c.SetServer(QStringLiteral("srvX"));
}

// One section of each kind, each with a Path line, so each case can show that the write lands in
// one section and leaves the other two unchanged.
const char *const ThreeSections = "[Local InterBase]\r\nPath=L\r\n[Remote InterBase]\r\nPath=R\r\n[srvX]\r\nServer=srvX\r\nPath=X\r\n";

} // namespace

TEST_F(VrelSettingsFileTest, LastInAndLastOutGoToTheirOwnSectionAndComeBack)
{
    const TDateTime in = EncodeDateTime(2026, 3, 4, 5, 6, 7, 0);
    const TDateTime out = EncodeDateTime(2026, 3, 5, 18, 0, 1, 0);
    struct
    {
        TWhich which;
        const char *text;
    } cases[] = {
        {wLocal, "[Local InterBase]\r\nPath=L\r\nLastIn=2026-03-04 05:06:07\r\nLastOut=2026-03-05 18:00:01\r\n"
                 "[Remote InterBase]\r\nPath=R\r\n[srvX]\r\nServer=srvX\r\nPath=X\r\n"},
        {wRemote, "[Local InterBase]\r\nPath=L\r\n[Remote InterBase]\r\nPath=R\r\nLastIn=2026-03-04 05:06:07\r\n"
                  "LastOut=2026-03-05 18:00:01\r\n[srvX]\r\nServer=srvX\r\nPath=X\r\n"},
        {wListed, "[Local InterBase]\r\nPath=L\r\n[Remote InterBase]\r\nPath=R\r\n[srvX]\r\nServer=srvX\r\nPath=X\r\n"
                  "LastIn=2026-03-04 05:06:07\r\nLastOut=2026-03-05 18:00:01\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.which);
        Put(QString::fromLatin1(ThreeSections));
        TConnectionSettings writer;
        Prepare(writer, c.which);
        // Both stores the dates in the object and appends LastIn and LastOut at the end of the
        // chosen section, in that order, written in the invariant "yyyy-MM-dd hh:nn:ss" form.
        writer.writeOnlyLastInLastOut(File(), in, out);
        EXPECT_EQ(writer.lastIn(), in);
        EXPECT_EQ(writer.lastOut(), out);
        EXPECT_EQ(Text(), QString::fromLatin1(c.text));

        // Read back by a new object, alone and as part of the whole section.
        TConnectionSettings reader;
        // Two fresh objects check that both ReadUserData and the full readFromIni find the dates
        // in the chosen section.
        Prepare(reader, c.which);
        reader.ReadUserData(File());
        EXPECT_EQ(reader.lastIn(), in);
        EXPECT_EQ(reader.lastOut(), out);
        TConnectionSettings full;
        Prepare(full, c.which);
        full.readFromIni(File());
        EXPECT_EQ(full.lastIn(), in);
        EXPECT_EQ(full.lastOut(), out);
    }

    // Missing or unreadable dates read as 0.
    Put(QStringLiteral("[Local InterBase]\r\nLastIn=yesterday\r\n"));
    TConnectionSettings local;
    local.Setlocal(true);
    // Both dates are preset to 1 so that a result of 0 shows the read overwrote them. LastIn is
    // unparseable and LastOut is missing, and each still becomes 0.
    local.SetlastIn(1);
    local.SetlastOut(1);
    local.ReadUserData(File());
    EXPECT_EQ(local.lastIn(), 0);
    EXPECT_EQ(local.lastOut(), 0);
}

TEST_F(VrelSettingsFileTest, UserDataKeysAreReadPlainOrUnderTheUsersName)
{
    const char *const plain = "LastFirm=Cég Kft\r\nElotars=3\r\nTelephely=7\r\n";
    const char *const anna = "ANNA_LastFirm=Anna Bt\r\nANNA_Elotars=4\r\nANNA_Telephely=5\r\n";
    struct
    {
        const char *name;
        bool userKeys;
        TWhich which;
        QString content;
        const char *firm;
        int elotars, telephely;
    } cases[] = {
        {"plain keys, local", false, wLocal, S("[Local InterBase]\r\n") + S(anna) + S(plain), "Cég Kft", 3, 7},
        {"plain keys, remote", false, wRemote,
         S("[Local InterBase]\r\nElotars=9\r\n[Remote InterBase]\r\n") + S(plain), "Cég Kft", 3, 7},
        {"plain keys, listed server", false, wListed,
         S("[Remote InterBase]\r\nTelephely=9\r\n[srvX]\r\nServer=srvX\r\n") + S(plain), "Cég Kft", 3, 7},
        {"user keys", true, wLocal, S("[Local InterBase]\r\n") + S(plain) + S(anna), "Anna Bt", 4, 5},
        {"user keys in any case", true, wRemote,
         S("[Remote InterBase]\r\nanna_lastfirm=x\r\nANNA_ELOTARS=6\r\nanna_telephely=8\r\n"), "x", 6, 8},
        {"user keys only with the firm key", true, wLocal,
         S("[Local InterBase]\r\n") + S(plain) + S("ANNA_Elotars=4\r\nANNA_Telephely=5\r\n"), "kept", 11, 12},
        {"missing keys give the defaults", false, wLocal, S("[Local InterBase]\r\nPath=L\r\n"), "", 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A global flag set per case; TearDown resets it after the last case.
        UserSpecificIniKeys = c.userKeys;
        Put(c.content);
        // Each case is read twice with fresh objects, once through ReadUserData and once through
        // readFromIni, and both must agree.
        for (const bool whole : {false, true}) {
            TConnectionSettings reader;
            Prepare(reader, c.which);
            // Presets show which fields a read overwrites. With user keys on but no ANNA_LastFirm,
            // all three keep kept/11/12, so the other user keys and the plain keys are ignored.
            // With plain keys absent, all three reset to ""/0/0. Keys in other sections, such as
            // Elotars=9 in Local for a remote case, are never read.
            reader.userDatas()._LastFirm = QStringLiteral("kept");
            reader.userDatas()._Elotars = 11;
            reader.userDatas()._Telephely = 12;
            if (whole)
                reader.readFromIni(File());
            else
                reader.ReadUserData(File());
            // Streaming whole names which of the two reads failed.
            EXPECT_EQ(reader.userDatas()._LastFirm, S(c.firm)) << whole;
            EXPECT_EQ(reader.userDatas()._Elotars, c.elotars) << whole;
            EXPECT_EQ(reader.userDatas()._Telephely, c.telephely) << whole;
        }
    }
}

TEST_F(VrelSettingsFileTest, WriteUserDataWritesTheThreeKeysOfItsSection)
{
    struct
    {
        const char *name;
        bool userKeys;
        TWhich which;
        const char *before;  // nullptr: no file yet
        const char *after;
    } cases[] = {
        {"a missing file is made", false, wLocal, nullptr,
         "[Local InterBase]\r\nLastFirm=Cég Kft\r\nElotars=3\r\nTelephely=-7\r\n"},
        {"keys replaced in place, other sections kept", false, wRemote,
         "[Local InterBase]\r\nLastFirm=L\r\n[Remote InterBase]\r\nTelephely=1\r\nPath=R\r\nlastfirm=old\r\n",
         "[Local InterBase]\r\nLastFirm=L\r\n[Remote InterBase]\r\nTelephely=-7\r\nPath=R\r\nlastfirm=Cég Kft\r\n"
         "Elotars=3\r\n"},
        {"listed server", false, wListed, ThreeSections,
         "[Local InterBase]\r\nPath=L\r\n[Remote InterBase]\r\nPath=R\r\n[srvX]\r\nServer=srvX\r\nPath=X\r\nLastFirm=Cég Kft\r\n"
         "Elotars=3\r\nTelephely=-7\r\n"},
        {"user keys", true, wLocal, "[Local InterBase]\r\nLastFirm=plain\r\n",
         "[Local InterBase]\r\nLastFirm=plain\r\nANNA_LastFirm=Cég Kft\r\nANNA_Elotars=3\r\nANNA_Telephely=-7\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        UserSpecificIniKeys = c.userKeys;
        // Removed first so the nullptr case starts with no file and shows that WriteUserData
        // creates it.
        QFile::remove(File());
        if (c.before)
            Put(S(c.before));
        TConnectionSettings writer;
        Prepare(writer, c.which);
        writer.userDatas()._LastFirm = S("Cég Kft");
        writer.userDatas()._Elotars = 3;
        writer.userDatas()._Telephely = -7;
        // Keys already in the section are rewritten where they stand and keep their spelling
        // ("lastfirm" stays lowercase); missing ones are appended at the section's end. With user
        // keys on, the plain LastFirm stays and the ANNA_ keys are added.
        writer.WriteUserData(File());
        EXPECT_EQ(Text(), S(c.after));
        // After a write the file has no group-read or other-read permission bits.
        EXPECT_EQ(QFile::permissions(File()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                  QFileDevice::Permissions());

        TConnectionSettings reader;
        Prepare(reader, c.which);
        reader.ReadUserData(File());
        EXPECT_EQ(reader.userDatas()._LastFirm, S("Cég Kft"));
        EXPECT_EQ(reader.userDatas()._Elotars, 3);
        // -7 round-trips, so negative numbers survive the write and the read.
        EXPECT_EQ(reader.userDatas()._Telephely, -7);
    }
}

TEST_F(VrelSettingsFileTest, ConfigurationSection)
{
    TConfiguration written;
    written.SetLastSelected(2);
    written.SetLastServer(QStringLiteral("srvA"));
    Put(QStringLiteral("[Information]\r\nPass=1\r\n"));
    // The [Configuration] section is appended after the existing [Information], which is kept as
    // it was.
    written.writeConfiguration(File());
    EXPECT_EQ(Text(), QStringLiteral("[Information]\r\nPass=1\r\n[Configuration]\r\nLastSelected=2\r\nLastServer=srvA\r\n"));

    struct
    {
        const char *name;
        const char *content;
        int selected;
        const char *server;
    } cases[] = {
        {"as written", "[Information]\r\nPass=1\r\n[Configuration]\r\nLastSelected=2\r\nLastServer=srvA\r\n", 2, "srvA"},
        {"names in any case", "[configuration]\r\nlastserver= srvB \r\nLASTSELECTED=5\r\n", 5, "srvB"},
        {"only its own section", "[Information]\r\nLastSelected=7\r\nLastServer=srvC\r\n", 0, ""},
        {"not a number", "[Configuration]\r\nLastSelected=x\r\n", 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Put(QString::fromLatin1(c.content));
        TConfiguration read;
        // Presets of -1 and "before" show the read always resets both values. A section found in
        // the wrong place, or a non-number, gives 0 and "". Section and key names match in any
        // case, and " srvB " is trimmed.
        read.SetLastSelected(-1);
        read.SetLastServer(QStringLiteral("before"));
        read.readConfiguration(File());
        EXPECT_EQ(read.LastSelected(), c.selected);
        EXPECT_EQ(read.LastServer(), QString::fromLatin1(c.server));
    }
}

namespace {
// The lines of each section of an ini text, in file order.
QList<QPair<QString, QStringList>> Sections(const QString &text)
{
    // Splits on CRLF, skipping empty lines. For a header, mid(1, size-2) drops the brackets, so
    // "[srv1]" gives "srv1". Lines before the first header are dropped.
    QList<QPair<QString, QStringList>> sections;
    for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1Char('[')))
            sections.append({line.mid(1, line.size() - 2), {}});
        else if (!sections.isEmpty())
            sections.last().second << line;
    }
    return sections;
}

// Matches "key=" at the start of the line with case intact. The "<missing>" marker makes an absent
// key fail the comparison rather than compare equal to an empty value.
QString ValueOf(const QStringList &lines, const QString &key)
{
    for (const QString &line : lines)
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    return QStringLiteral("<missing>");
}
} // namespace

TEST_F(VrelSettingsFileTest, WriteAllRemoteConnectionListsEachServerWithItsSection)
{
    TQuenlorIniSettings ini;
    const char *const servers[] = {"srv1", "srv2"};
    for (const char *server : servers) {
        auto c = std::make_unique<TConnectionSettings>();
        Prepare(*c, wListed);
        c->SetServer(QString::fromLatin1(server));
        c->SetPath(QStringLiteral("E:\\%1\\F.FDB").arg(QString::fromLatin1(server)));
        c->SetUserName(QStringLiteral("U-%1").arg(QString::fromLatin1(server)));
        c->SetSharedFolder(QStringLiteral("\\\\%1\\share").arg(QString::fromLatin1(server)));
        c->Setuse(true);
        ini.RemoteConnections.push_back(std::move(c));
    }
    Put(QStringLiteral("[Recent IBServers]\r\nCount=5\r\nItem4=old\r\n"));
    // Count=5 is rewritten to 2 and the stale Item4 stays, while Item0 and Item1 are appended.
    // Each server gets its own section, and an [Information] section holding Pass=1 appears
    // between srv1 and srv2.
    ini.WriteAllRemoteConnection(File());

    const auto sections = Sections(Text());
    QStringList names;
    for (const auto &s : sections)
        names << s.first;
    EXPECT_EQ(names, (QStringList{QStringLiteral("Recent IBServers"), QStringLiteral("srv1"),
                                  QStringLiteral("Information"), QStringLiteral("srv2")}));
    EXPECT_EQ(sections.value(0).second, (QStringList{QStringLiteral("Count=2"), QStringLiteral("Item4=old"),
                                                     QStringLiteral("Item0=srv1"), QStringLiteral("Item1=srv2")}));
    for (int i : {1, 3}) {
        const QString server = QString::fromLatin1(servers[i == 1 ? 0 : 1]);
        const QStringList &lines = sections.value(i).second;
        EXPECT_EQ(ValueOf(lines, QStringLiteral("Server")), server);
        EXPECT_EQ(ValueOf(lines, QStringLiteral("Path")), QStringLiteral("E:\\%1\\F.FDB").arg(server));
        EXPECT_EQ(ValueOf(lines, QStringLiteral("SharedFolder")), QStringLiteral("\\\\%1\\share").arg(server));
        EXPECT_EQ(ValueOf(lines, QStringLiteral("Use")), QStringLiteral("1"));
        // UserName is stored encrypted, so it is compared after decrypting with the settings key.
        // The other keys are stored as plain text.
        EXPECT_EQ(DecryptWithSaltedKey(GetSettingsCryptKey(), ValueOf(lines, QStringLiteral("UserName"))),
                  QStringLiteral("U-") + server);
    }
    EXPECT_EQ(sections.value(2).second, QStringList{QStringLiteral("Pass=1")});

    // Read back by a new object.
    TQuenlorIniSettings back;
    // Loading must restore the servers in list order, with UserName decrypted and the use flag
    // set.
    back.LoadAllRemoteConnection(File());
    ASSERT_EQ(back.RemoteConnections.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(back.RemoteConnections[i]->Server(), QString::fromLatin1(servers[i]));
        EXPECT_EQ(back.RemoteConnections[i]->UserName(), QStringLiteral("U-") + QString::fromLatin1(servers[i]));
        EXPECT_TRUE(back.RemoteConnections[i]->use());
    }

    // No listed server: the count only.
    TQuenlorIniSettings none;
    // An empty file: with no connections, only the count is written, as 0.
    Put(QString());
    none.WriteAllRemoteConnection(File());
    EXPECT_EQ(Text(), QStringLiteral("[Recent IBServers]\r\nCount=0\r\n"));
}

// Settings count as present only when [Local InterBase] or [Remote InterBase] has a non-empty Path
// and one of those two has a non-zero Use. The two may sit in different sections, names match in
// any case, and Use=2 counts. A listed server or [Information] does not count.
TEST_F(VrelSettingsFileTest, IsSettingsEmptyNeedsAPathAndAUsedSection)
{
    struct
    {
        const char *content;  // nullptr: no file
        bool empty;
    } cases[] = {
        {nullptr, true},
        {"", true},
        {"[Local InterBase]\r\nPath=C:\\L.FDB\r\nUse=1\r\n", false},
        {"[Remote InterBase]\r\nPath=R\r\nUse=1\r\n", false},
        {"[Local InterBase]\r\nPath=L\r\nUse=0\r\n[Remote InterBase]\r\nUse=0\r\n", true},
        {"[Local InterBase]\r\nPath=L\r\n[Remote InterBase]\r\nUse=1\r\n", false},
        {"[Remote InterBase]\r\nPath=R\r\n[Local InterBase]\r\nUse=1\r\n", false},
        {"[Local InterBase]\r\nPath=\r\nUse=1\r\n[Remote InterBase]\r\nUse=1\r\n", true},
        {"[srv1]\r\nPath=S\r\nUse=1\r\n", true},
        {"[Local InterBase]\r\nPath=L\r\n[Information]\r\nUse=1\r\n", true},
        {"[local interbase]\r\npath=L\r\nuse=2\r\n", false},
    };
    for (const auto &c : cases) {
        QFile::remove(File());
        if (c.content)
            Put(QString::fromLatin1(c.content));
        // The message shows the content of the failing case, or "<no file>".
        EXPECT_EQ(TQuenlorIniSettings::IsSettingsEmpty(File()), c.empty) << (c.content ? c.content : "<no file>");
    }
}
