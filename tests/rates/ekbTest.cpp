#include "rates/EKB.h"
#include "rates/RateSourceAddresses.h"
#include "rates/XMLTools.h"

#include "platform/net/netWebClient.h"

#include "tests/rates/hostileDocuments.h"
#include "tests/rates/ratesTestSupport.h"
#include "tests/support/httpStandIn.h"
#include "tests/support/testCoreApp.h"
#include "tests/support/webFixtures.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/resource.h>

namespace {

// ---- daily reference rates ----------------------------------------------------

QString DailyFile(const QString &cubes, const QString &time = QStringLiteral(" time='2026-01-05'"))
{
    // Builds a daily file around the given Cube lines. The time text is spliced verbatim into the
    // day container's tag, so an empty QString leaves the day attribute out.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<gesmes:Envelope xmlns:gesmes=\"http://www.gesmes.org/xml/2002-08-01\" "
               "xmlns=\"http://www.ecb.int/vocabulary/2002-08-01/eurofxref\">\n"
               "\t<gesmes:subject>Reference rates</gesmes:subject>\n"
               "\t<gesmes:Sender>\n\t\t<gesmes:name>European Central Bank</gesmes:name>\n\t</gesmes:Sender>\n"
               "\t<Cube>\n\t\t<Cube%1>\n%2\t\t</Cube>\n\t</Cube>\n</gesmes:Envelope>")
        .arg(time, cubes);
}

QString Rate(const char *code, const char *rate)
{
    // The code and rate go unescaped into single-quoted attributes, so a test can pass any text at
    // all.
    return QStringLiteral("\t\t\t<Cube currency='%1' rate='%2'/>\n").arg(QLatin1String(code), QLatin1String(rate));
}

struct DailyResult
{
    TEKBCurrencyRecordList records;
    QString text;
};

DailyResult ReadDaily(const QString &document)
{
    // Reads under the wizard's format settings, which are restored when the guard goes out of
    // scope, and returns both the records and the text the reader fills in.
    TFormatSettingsGuard guard(WizardFormat());
    DailyResult result;
    ReadECBDailyRates(SplitListText(document), result.records, result.text);
    return result;
}

// Linear search by code; returns nullptr when the code is absent.
const TEKBCurrencyRecord *Find(const TEKBCurrencyRecordList &records, const char *code)
{
    for (const auto &r : records)
        if (r->Code == QLatin1String(code))
            return r.get();
    return nullptr;
}

// Both recorded files must yield one record per listed currency, each dated the file's day, with
// unit 1 and no name. HUF itself never appears and EUR is priced at the forint rate. Any other
// currency costs the forint rate divided by its rate per euro, e.g. 390.20 / 1.0856 for the
// dollar.
TEST(ECBDailyTest, TheRecordedFilesGiveEveryCurrencyInForint)
{
    struct Case { const char *file; int count; TDateTime day; double forint; const char *code; double rate; };
    const Case cases[] = {
        {"rates/ecb-daily/eurofxref-daily_2024-02-27.xml", 30, EncodeDate(2024, 2, 27), 390.20, "USD", 1.0856},
        {"rates/ecb-daily/eurofxref-daily_2013-01-28.xml", 33, EncodeDate(2013, 1, 28), 298.40, "LTL", 3.4528},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const DailyResult result = ReadDaily(QString::fromUtf8(ReadFixtureFile(c.file)));
        ASSERT_EQ(static_cast<int>(result.records.size()), c.count);
        for (const auto &r : result.records) {
            EXPECT_EQ(r->DateTime, c.day);
            EXPECT_EQ(r->PriceQty, 1);
            EXPECT_EQ(r->Name, QString());
            EXPECT_EQ(r->Code.size(), 3);
            EXPECT_NE(r->Code, QStringLiteral("HUF"));
            EXPECT_GT(r->Price, 0);
        }
        ASSERT_NE(Find(result.records, "EUR"), nullptr);
        EXPECT_EQ(Find(result.records, "EUR")->Price, c.forint);
        ASSERT_NE(Find(result.records, c.code), nullptr);
        EXPECT_EQ(Find(result.records, c.code)->Price, c.forint / c.rate);
        EXPECT_TRUE(result.text.contains(QStringLiteral("<gesmes:name>European Central Bank</gesmes:name>")));
    }
    // Spot checks against the 2024 file's text.
    const DailyResult y2024 = ReadDaily(QString::fromUtf8(ReadFixtureFile(cases[0].file)));
    EXPECT_EQ(y2024.records[0]->Code, QStringLiteral("USD"));
    EXPECT_EQ(y2024.records[6]->Code, QStringLiteral("EUR"));  // HUF's place
    // Price is forints per unit of the currency: 390.20 forints per euro over 163.04 yen per euro.
    EXPECT_DOUBLE_EQ(Find(y2024.records, "JPY")->Price, 390.20 / 163.04);
    EXPECT_DOUBLE_EQ(Find(y2024.records, "IDR")->Price, 390.20 / 16976.12);
    EXPECT_DOUBLE_EQ(Find(y2024.records, "GBP")->Price, 390.20 / 0.85620);
}

TEST(ECBDailyTest, EdgeCases)
{
    {
        SCOPED_TRACE("forint 400, dollar 1.25");
        // HUF 400 and USD 1.25 per euro give 400 / 1.25 = 320 forints a dollar. The forint line
        // becomes the EUR record at 400, in its own position and dated by the container's day.
        const DailyResult r = ReadDaily(DailyFile(Rate("USD", "1.25") + Rate("HUF", "400")));
        ASSERT_EQ(r.records.size(), 2u);
        EXPECT_EQ(r.records[0]->Code, QStringLiteral("USD"));
        EXPECT_EQ(r.records[0]->Price, 320.0);
        EXPECT_EQ(r.records[1]->Code, QStringLiteral("EUR"));
        EXPECT_EQ(r.records[1]->Price, 400.0);
        EXPECT_EQ(r.records[1]->DateTime, EncodeDate(2026, 1, 5));
    }
    {
        // Without the forint nothing can be priced: no rates, and no error.
        SCOPED_TRACE("no forint");
        const DailyResult r = ReadDaily(DailyFile(Rate("USD", "1.25") + Rate("GBP", "0.85")));
        EXPECT_TRUE(r.records.empty());
        // The text is still filled in even when no record is made.
        EXPECT_TRUE(r.text.contains(QStringLiteral("GBP")));
    }
    {
        SCOPED_TRACE("no day container");
        TFormatSettingsGuard guard(WizardFormat());
        TEKBCurrencyRecordList records;
        QString text;
        // A Cube without a nested day container yields no records and raises no error.
        ReadECBDailyRates(SplitListText(QStringLiteral("<a><b/><c/><Cube><x/></Cube></a>")), records, text);
        EXPECT_TRUE(records.empty());
    }
    TFormatSettingsGuard guard(WizardFormat());
    TEKBCurrencyRecordList records;
    QString text;
    // With only two children under the root and no Cube the reader throws EListError, and an
    // unclosed document throws a parse error; neither call adds to the list.
    EXPECT_THROW(ReadECBDailyRates({QStringLiteral("<a><b/><c/></a>")}, records, text), EListError);
    EXPECT_THROW(ReadECBDailyRates({QStringLiteral("<a><b/><c/>")}, records, text), EDOMParseError);
    EXPECT_TRUE(records.empty());
}

TEST(ECBDailyTest, NumbersAreReadInTheFilesNotationWhateverTheProcessSettings)
{
    // The same file is read under the wizard's settings and under Hungarian settings with a
    // decimal comma and three kinds of thousands separator. All must give identical records, so
    // the reader never parses the numbers with the process settings.
    const QStringList lines = LinesOf(ReadFixtureFile("rates/ecb-daily/eurofxref-daily_2024-02-27.xml"));
    QString text;
    TEKBCurrencyRecordList wizard;
    {
        TFormatSettingsGuard guard(WizardFormat());
        ReadECBDailyRates(lines, wizard, text);
    }
    for (const QChar thousand : {QChar(), QChar(u'.'), QChar(u' ')}) {
        TFormatSettings hungarian = TFormatSettings::Hungarian();
        hungarian.DecimalSeparator = QLatin1Char(',');
        hungarian.ThousandSeparator = thousand;
        TFormatSettingsGuard guard(hungarian);
        TEKBCurrencyRecordList records;
        ReadECBDailyRates(lines, records, text);
        ASSERT_EQ(records.size(), wizard.size());
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i]->Code, wizard[i]->Code);
            EXPECT_EQ(records[i]->Price, wizard[i]->Price);
            EXPECT_EQ(records[i]->DateTime, wizard[i]->DateTime);
        }
        // Reading leaves the process's decimal separator as it found it.
        EXPECT_EQ(FormatSettings.DecimalSeparator, QLatin1Char(','));
    }
}

TEST(ECBDailyTest, HostileAndBadFilesRaiseAndAppendNothing)
{
    const QString huf = Rate("HUF", "400");
    struct Case { const char *name; QString document; const char *error; };
    // Each case names the expected message. The inputs cover non-numeric and empty rates and rates
    // of zero or below. They also cover cross rates that come out as inf (400 / 1e-308, 1e308 /
    // 0.5) or as 0 (1e-300 / 1e300), and missing or malformed days, including the zero day. The
    // rest are codes that are not three capital letters, nesting beyond 64 levels, a DOCTYPE and a
    // document over the size limit, for which only the message's opening words are given.
    const Case cases[] = {
        {"rate NaN", DailyFile(huf + Rate("USD", "NaN")), "A(z) USD árfolyama: 'NaN' is not a valid floating point value"},
        {"rate 1,2,3", DailyFile(huf + Rate("USD", "1,2,3")), "A(z) USD árfolyama: '1,2,3' is not a valid floating point value"},
        {"rate empty", DailyFile(huf + Rate("USD", "")), "A(z) USD árfolyama: '' is not a valid floating point value"},
        {"forint rate NaN", DailyFile(Rate("USD", "1.25") + Rate("HUF", "NaN")), "A(z) HUF árfolyama: 'NaN' is not a valid floating point value"},
        {"rate 0", DailyFile(huf + Rate("USD", "1.25") + Rate("XXX", "0")), "A(z) XXX árfolyama ('0') nem nagyobb nullánál."},
        {"rate below 0", DailyFile(huf + Rate("USD", "-1.25")), "A(z) USD árfolyama ('-1.25') nem nagyobb nullánál."},
        {"forint rate 0", DailyFile(Rate("HUF", "0") + Rate("USD", "1.25")), "A(z) HUF árfolyama ('0') nem nagyobb nullánál."},
        {"cross rate overflows", DailyFile(huf + Rate("USD", "1e-308")), "A(z) USD számított árfolyama (inf) nem érvényes érték."},
        {"forint rate overflows the cross rate", DailyFile(Rate("HUF", "1e308") + Rate("USD", "0.5")), "A(z) USD számított árfolyama (inf) nem érvényes érték."},
        {"cross rate underflows", DailyFile(Rate("HUF", "1e-300") + Rate("USD", "1e300")), "A(z) USD számított árfolyama (0) nem érvényes érték."},
        {"no day", DailyFile(huf, QString()), "'' is not a valid date"},
        {"day 0000-00-00", DailyFile(huf, QStringLiteral(" time='0000-00-00'")), "'0000-00-00' is not a valid date"},
        {"day without the year", DailyFile(huf, QStringLiteral(" time='01-05'")), "'01-05' is not a valid date"},
        {"the zero day", DailyFile(huf, QStringLiteral(" time='1899-12-30'")), "'1899-12-30' is not a valid date"},
        {"code in lower case", DailyFile(huf + Rate("usd", "1.25")), "'usd' nem érvényes devizakód"},
        {"code of four letters", DailyFile(huf + Rate("EURO", "1.25")), "'EURO' nem érvényes devizakód"},
        {"code with a replaced byte", DailyFile(huf + QStringLiteral("\t\t\t<Cube currency='U\uFFFDD' rate='1.25'/>\n")),
         "'U\uFFFDD' nem érvényes devizakód"},
        {"no code", DailyFile(huf + QStringLiteral("\t\t\t<Cube rate='1.25'/>\n")), "'' nem érvényes devizakód"},
        {"140,000 levels deep", Nested(QStringLiteral("<gesmes:Envelope><s/><t/><Cube><Cube time='2026-01-05'>") + huf, 140000,
                                       QStringLiteral("</Cube></Cube></gesmes:Envelope>")),
         "Hibás XML-dokumentum: Az elemek 64 szintnél mélyebben ágyazódnak egymásba."},
        {"entity referenced 100,000 times", ManyEntityReferences(QStringLiteral("gesmes:Envelope"), QStringLiteral("<s/><t/><Cube/>")),
         "Hibás XML-dokumentum: A dokumentum dokumentumtípus-deklarációt (DOCTYPE) tartalmaz"},
        {"over 1 MB", DailyFile(huf + QStringLiteral("<!--%1-->").arg(QString(1024 * 1024, QLatin1Char('x')))),
         "A letöltött dokumentum "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFormatSettingsGuard guard(WizardFormat());
        TEKBCurrencyRecordList records;
        records.push_back(std::make_unique<TEKBCurrencyRecord>());  // from an earlier file
        QString text;
        ExpectReaderError([&] { ReadECBDailyRates(SplitListText(c.document), records, text); }, c.error);
        // The earlier record is still the only one: nothing read before the error is kept.
        EXPECT_EQ(records.size(), 1u);
    }
}

// The address space the process has now, in bytes.
rlim_t AddressSpaceInUse()
{
    // Reads the VmSize line of the process status, which is given in kB; returns 0 when the file
    // cannot be opened or has no such line.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmSize:"))
                return static_cast<rlim_t>(line.mid(7).trimmed().split(' ').value(0).toLongLong()) * 1024;
    return 0;
}

// Reads with 20 MB of address space to spare and exits 0 on the readers' out-of-memory error.
[[noreturn]] void ReadWithLittleMemory(const QStringList &lines)
{
    // Soft limit of current use plus 20 MB, hard limit unlimited. This runs inside the death-test
    // child, so the parent process keeps its memory.
    const rlimit limit{AddressSpaceInUse() + 20 * 1024 * 1024, RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &limit);
    TEKBCurrencyRecordList records;
    QString text;
    try {
        ReadECBDailyRates(lines, records, text);
    } catch (const EDOMParseError &e) {
        // The exit code tells the parent what happened. It is 0 for the reader's out-of-memory
        // message with no records added, 2 for any other parse error or for added records, 3 for
        // any other exception and 4 for a read that succeeded. std::_Exit skips destructors and
        // atexit handlers.
        std::_Exit(e.Message() == QString::fromUtf8("Nincs elég memória a letöltött dokumentum feldolgozásához.") && records.empty() ? 0 : 2);
    } catch (...) {
        std::_Exit(3);
    }
    std::_Exit(4);
}

TEST(ECBDailyTest, RunningOutOfMemoryIsAReaderError)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves the address space that this test limits";
#endif
    // Just under the size limit: the document tree takes many times the text.
    const QString usd = Rate("USD", "1.25");
    // The count is the size limit over one line's length plus one, less 20 lines, which keeps the
    // text below ECBDailyMaxAnswerSize, as the next line asserts. Only memory can then stop the
    // read.
    const QStringList lines = SplitListText(DailyFile(Rate("HUF", "400") + usd.repeated(ECBDailyMaxAnswerSize / (usd.size() + 1) - 20)));
    ASSERT_NO_THROW(CheckXmlTextSize(JoinListText(lines).size(), ECBDailyMaxAnswerSize));
    // The threadsafe style re-runs the test binary for the child, so the lowered limit never
    // touches this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit code 0 means the reader raised its out-of-memory parse error and added nothing.
    EXPECT_EXIT(ReadWithLittleMemory(lines), ::testing::ExitedWithCode(0), "");
}

TEST(ECBDailyTest, DownloadedBytesAreDecodedStrictly)
{
    const QByteArray file = ReadFixtureFile("rates/ecb-daily/eurofxref-daily_2024-02-27.xml");
    // A valid UTF-8 file decodes to the same lines as LinesOf gives, and a leading byte order mark
    // is dropped.
    EXPECT_EQ(Utf8AnswerLines(file), LinesOf(file));
    EXPECT_EQ(Utf8AnswerLines("\xEF\xBB\xBF<a/>"), QStringList{QStringLiteral("<a/>")});
    QByteArray broken = file;
    // Breaks the dollar code with a byte that is not valid UTF-8 at that point.
    broken.replace("currency='USD'", "currency='U\xC3" "D'");
    // Not text in its encoding: said so, not taken for a document error.
    try {
        Utf8AnswerLines(broken);
        ADD_FAILURE() << "no error";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("A letöltött állomány nem érvényes UTF-8 kódolású szöveg."));
    }
    // Decoded leniently, the replaced byte still makes no currency code.
    TFormatSettingsGuard guard(WizardFormat());
    TEKBCurrencyRecordList records;
    QString text;
    // After lenient decoding the reader rejects the altered code with EConvertError and keeps the
    // list empty.
    EXPECT_THROW(ReadECBDailyRates(LinesOf(broken), records, text), EConvertError);
    EXPECT_TRUE(records.empty());
}

// ---- SDMX history ---------------------------------------------------------------

struct TSeries
{
    QString code;  // empty: a key without CURRENCY
    QList<QPair<QString, QString>> observations;  // date (empty: no dimension), value (empty: no value)
};

// Builds a generic data answer with one series per TSeries. seriesTag and keyValueTag let a test
// change element names, and passing false for dataSet leaves the DataSet element out while keeping
// the series.
QString SdmxAnswer(const QList<TSeries> &series, const QString &seriesTag = QStringLiteral("generic:Series"),
                   const QString &keyValueTag = QStringLiteral("generic:Value"), bool dataSet = true)
{
    QString text = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<message:GenericData xmlns:message=\"http://www.sdmx.org/resources/sdmxml/schemas/v2_1/message\" "
        "xmlns:common=\"http://www.sdmx.org/resources/sdmxml/schemas/v2_1/common\" "
        "xmlns:generic=\"http://www.sdmx.org/resources/sdmxml/schemas/v2_1/data/generic\">\n"
        "  <message:Header><message:ID>x</message:ID>"
        "<message:Structure structureID=\"ECB_EXR1\" dimensionAtObservation=\"TIME_PERIOD\"/></message:Header>\n");
    if (dataSet)
        text += QStringLiteral("  <message:DataSet action=\"Replace\" structureRef=\"ECB_EXR1\">\n");
    for (const TSeries &s : series) {
        // Every key has FREQ and CURRENCY_DENOM; CURRENCY is added only for a non-empty code.
        text += QStringLiteral("    <%1>\n      <generic:SeriesKey><%2 id=\"FREQ\" value=\"D\"/>").arg(seriesTag, keyValueTag);
        if (!s.code.isEmpty())
            text += QStringLiteral("<%1 id=\"CURRENCY\" value=\"%2\"/>").arg(keyValueTag, s.code);
        text += QStringLiteral("<%1 id=\"CURRENCY_DENOM\" value=\"EUR\"/></generic:SeriesKey>\n"
                               "      <generic:Attributes><generic:Value id=\"DECIMALS\" value=\"4\"/></generic:Attributes>\n")
                    .arg(keyValueTag);
        // An empty date or value drops the ObsDimension or ObsValue element from that observation.
        for (const auto &[date, value] : s.observations) {
            text += QStringLiteral("      <generic:Obs>");
            if (!date.isEmpty())
                text += QStringLiteral("<generic:ObsDimension value=\"%1\"/>").arg(date);
            if (!value.isEmpty())
                text += QStringLiteral("<generic:ObsValue value=\"%1\"/>").arg(value);
            text += QStringLiteral("<generic:Attributes><generic:Value id=\"OBS_STATUS\" value=\"A\"/></generic:Attributes></generic:Obs>\n");
        }
        text += QStringLiteral("    </%1>\n").arg(seriesTag);
    }
    if (dataSet)
        text += QStringLiteral("  </message:DataSet>\n");
    return text + QStringLiteral("</message:GenericData>\n");
}

// Three days of rates per euro; with Huf, the first day gives USD 400 / 1.25 = 320 and GBP 400 /
// 0.8 = 500.
const TSeries Huf{"HUF", {{"2026-01-05", "400"}, {"2026-01-06", "401"}, {"2026-01-07", "402"}}};
const TSeries Usd{"USD", {{"2026-01-05", "1.25"}, {"2026-01-06", "1.28"}, {"2026-01-07", "1.3"}}};
const TSeries Gbp{"GBP", {{"2026-01-05", "0.8"}, {"2026-01-06", "0.82"}, {"2026-01-07", "0.84"}}};

// One "CODE yyyy-mm-dd price" item per record, in list order, formatted with invariant settings so
// the text does not depend on the process.
QString Summary(const TEKBCurrencyHistoryRecordList &records)
{
    QStringList items;
    for (const auto &r : records)
        items << QStringLiteral("%1 %2 %3").arg(r->Code, FormatDateTime(QStringLiteral("yyyy-mm-dd"), r->Valid, TFormatSettings::Invariant()),
                                                FloatToStr(r->Price, TFormatSettings::Invariant()));
    return items.join(QStringLiteral("; "));
}

TEST(ECBHistoryTest, ForintSeriesPricesEveryCurrency)
{
    TEKBCurrencyHistoryRecordList records;
    // The forint series need not come first: GBP is read before it and is still priced. Records
    // follow series order, with the forint series giving the EUR records, and each observation is
    // divided by the forint rate of the same day.
    ReadECBHistoryRates(SplitListText(SdmxAnswer({Gbp, Huf, Usd})), records);
    ASSERT_EQ(records.size(), 9u);
    EXPECT_EQ(Summary(records),
              QStringLiteral("GBP 2026-01-05 500; GBP 2026-01-06 ") + FloatToStr(401 / 0.82, TFormatSettings::Invariant())
                  + QStringLiteral("; GBP 2026-01-07 ") + FloatToStr(402 / 0.84, TFormatSettings::Invariant())
                  + QStringLiteral("; EUR 2026-01-05 400; EUR 2026-01-06 401; EUR 2026-01-07 402; "
                                   "USD 2026-01-05 320; ")
                  + QStringLiteral("USD 2026-01-06 ") + FloatToStr(401 / 1.28, TFormatSettings::Invariant())
                  + QStringLiteral("; USD 2026-01-07 ") + FloatToStr(402 / 1.3, TFormatSettings::Invariant()));
    for (const auto &r : records) {
        EXPECT_EQ(r->PriceQty, 1);
        EXPECT_EQ(r->Name, QString());
    }

    // A second download into the same list converts only its own records: prices
    // already in forint are not divided again.
    const QString first = Summary(records);
    ReadECBHistoryRates(SplitListText(SdmxAnswer({Gbp, Huf, Usd})), records);
    ASSERT_EQ(records.size(), 18u);
    // The list now holds the first nine records twice, unchanged.
    EXPECT_EQ(Summary(records), first + QStringLiteral("; ") + first);
}

TEST(ECBHistoryTest, EditedAnswers)
{
    TSeries hufWithoutDay2 = Huf;
    hufWithoutDay2.observations.removeAt(1);
    TSeries usdMissingValue = Usd;
    usdMissingValue.observations[1].second.clear();
    TSeries hufWithOffset = Huf;
    hufWithOffset.observations[2].first = "2026-01-06T23:30:00-02:00";

    struct Case { const char *name; QString answer; QString expected; };
    // A day missing from the forint series is dropped for every currency, and a lower-case series
    // element is still read. An observation without a value is skipped, and without a forint
    // series the list stays empty. A time with an offset counts on its UTC day, so
    // 2026-01-06T23:30:00-02:00 is 01:30 on 2026-01-07 and keeps 402.
    const Case cases[] = {
        // A dollar figure per euro must never pass as forint per dollar: day 2 goes.
        {"forint series lacks day 2", SdmxAnswer({hufWithoutDay2, Usd}),
         "EUR 2026-01-05 400; EUR 2026-01-07 402; USD 2026-01-05 320; USD 2026-01-07 " + FloatToStr(402 / 1.3, TFormatSettings::Invariant())},
        {"lower-case series element", SdmxAnswer({Huf}, QStringLiteral("generic:series")),
         "EUR 2026-01-05 400; EUR 2026-01-06 401; EUR 2026-01-07 402"},
        {"observation without value", SdmxAnswer({Huf, usdMissingValue}),
         "EUR 2026-01-05 400; EUR 2026-01-06 401; EUR 2026-01-07 402; USD 2026-01-05 320; USD 2026-01-07 " + FloatToStr(402 / 1.3, TFormatSettings::Invariant())},
        {"no forint series at all", SdmxAnswer({Usd, Gbp}), ""},
        {"a time with an offset is read in UTC", SdmxAnswer({hufWithOffset}),
         "EUR 2026-01-05 400; EUR 2026-01-06 401; EUR 2026-01-07 402"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TEKBCurrencyHistoryRecordList records;
        ReadECBHistoryRates(SplitListText(c.answer), records);
        EXPECT_EQ(Summary(records), c.expected);
    }
}

TEST(ECBHistoryTest, BadAnswersRaiseAndLeaveNothingBehind)
{
    TSeries duplicate = Huf;
    duplicate.observations.append(qMakePair(QStringLiteral("2026-01-06"), QStringLiteral("405")));
    TSeries zero = Usd;
    zero.observations[2].second = "0";
    TSeries badDate = Usd;
    badDate.observations[1].first = "2026-13-01";
    TSeries nan = Usd;
    nan.observations[1].second = "NaN";
    TSeries trailingText = Usd;
    trailingText.observations[1].first = "2026-01-06 junk";

    // Builds a call that reads into a list holding one earlier record. On any exception it checks
    // that the list still has only that record, then rethrows so EXPECT_THROW can check the type.
    auto reading = [](const QString &answer) {
        return [answer] {
            TEKBCurrencyHistoryRecordList records;
            records.push_back(std::make_unique<TEKBCurrencyHistoryRecord>());  // from an earlier answer
            try {
                ReadECBHistoryRates(SplitListText(answer), records);
            } catch (...) {
                EXPECT_EQ(records.size(), 1u);
                throw;
            }
        };
    };
    // A second forint figure for 2026-01-06 raises EListError. A zero rate, month 13, NaN or text
    // after a date raise EConvertError, and a text that is not XML raises a parse error.
    EXPECT_THROW(reading(SdmxAnswer({Usd, duplicate}))(), EListError);
    EXPECT_THROW(reading(SdmxAnswer({Huf, zero}))(), EConvertError);
    EXPECT_THROW(reading(SdmxAnswer({Huf, badDate}))(), EConvertError);
    EXPECT_THROW(reading(SdmxAnswer({Huf, nan}))(), EConvertError);
    EXPECT_THROW(reading(SdmxAnswer({Huf, trailingText}))(), EConvertError);
    EXPECT_THROW(reading(QStringLiteral("No results found."))(), EDOMParseError);
    try {
        // Series with no DataSet element around them make the reader throw with this message.
        reading(SdmxAnswer({Huf}, QStringLiteral("generic:Series"), QStringLiteral("generic:Value"), false))();
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("DataSet node not found."));
    }
}

TEST(ECBHistoryTest, HostileAndBadAnswersRaiseAndLeaveNothingBehind)
{
    // Replaces the dollar's second observation and pairs the dollar series with the plain forint
    // series.
    auto withUsd = [](const char *date, const char *value) {
        TSeries usd = Usd;
        usd.observations[1] = qMakePair(QString::fromLatin1(date), QString::fromLatin1(value));
        return SdmxAnswer({Huf, usd});
    };
    TSeries hufOverflow = Huf;
    hufOverflow.observations[1].second = "1e308";
    TSeries usdHalf = Usd;
    usdHalf.observations[1].second = "0.5";
    TSeries badCode = Usd;
    badCode.code = "usd";
    TSeries replacedCode = Usd;
    replacedCode.code = QStringLiteral("U\uFFFDD");
    TSeries usdWithoutKey = Usd;
    usdWithoutKey.code.clear();
    TSeries hufUndated = Huf;
    hufUndated.observations[0].first.clear();
    // Everything before the first series: the XML declaration, the message header and the DataSet
    // opening tag.
    const QString head = SdmxAnswer({Huf}).section(QStringLiteral("<generic:Series>"), 0, 0);
    const QString tail = QStringLiteral("</message:DataSet></message:GenericData>");
    // Over the size limit without the memory: the lines share one text.
    QStringList huge = SplitListText(head);
    const QString comment = QStringLiteral("<!--%1-->").arg(QString(1024 * 1024, QLatin1Char('x')));
    // Each line is the same 1 MB comment, and the loop stops only once the total has passed
    // ECBHistoryMaxAnswerSize.
    for (qsizetype size = 0; size <= ECBHistoryMaxAnswerSize; size += comment.size())
        huge << comment;
    huge << tail;

    struct Case { const char *name; QStringList lines; const char *error; };
    // These cases repeat the daily file's checks and add a key without CURRENCY, including one
    // whose key value element is in lower case. They also add observations without a date, a
    // document cut 30 characters short and content after the document's end.
    const Case cases[] = {
        {"rate NaN", SplitListText(withUsd("2026-01-06", "NaN")), "A(z) USD árfolyama: 'NaN' is not a valid floating point value"},
        {"rate 1,2,3", SplitListText(withUsd("2026-01-06", "1,2,3")), "A(z) USD árfolyama: '1,2,3' is not a valid floating point value"},
        {"rate below 0", SplitListText(withUsd("2026-01-06", "-1")), "A(z) USD árfolyama ('-1') nem nagyobb nullánál."},
        {"cross rate overflows", SplitListText(withUsd("2026-01-06", "1e-308")), "A(z) USD számított árfolyama (inf) nem érvényes érték."},
        {"forint rate overflows the cross rate", SplitListText(SdmxAnswer({hufOverflow, usdHalf})), "A(z) USD számított árfolyama (inf) nem érvényes érték."},
        {"day 0000-00-00", SplitListText(withUsd("0000-00-00", "1.2")), "'0000-00-00' is not a valid date"},
        {"the zero day", SplitListText(withUsd("1899-12-30", "1.2")), "'1899-12-30' is not a valid date"},
        {"the zero day with a time", SplitListText(withUsd("1899-12-30T10:00:00", "1.2")), "'1899-12-30T10:00:00' is not a valid date"},
        // A stored row never has an empty code, and no observation is dropped without an error.
        {"key without CURRENCY", SplitListText(SdmxAnswer({Huf, usdWithoutKey})),
         "Az EKB válaszában egy idősor kulcsából hiányzik a devizakód (CURRENCY)."},
        {"lower-case key value element", SplitListText(SdmxAnswer({Huf}, QStringLiteral("generic:Series"), QStringLiteral("generic:value"))),
         "Az EKB válaszában egy idősor kulcsából hiányzik a devizakód (CURRENCY)."},
        {"observation without date", SplitListText(withUsd("", "1.2")), "Az EKB válaszában a(z) USD egyik árfolyama ('1.2') dátum nélkül áll."},
        {"forint observation without date", SplitListText(SdmxAnswer({hufUndated, Usd})),
         "Az EKB válaszában a(z) HUF egyik árfolyama ('400') dátum nélkül áll."},
        {"code in lower case", SplitListText(SdmxAnswer({Huf, badCode})), "'usd' nem érvényes devizakód"},
        {"code with a replaced byte", SplitListText(SdmxAnswer({Huf, replacedCode})), "'U\uFFFDD' nem érvényes devizakód"},
        {"140,000 levels deep", SplitListText(Nested(head, 140000, tail)), "Hibás XML-dokumentum: Az elemek 64 szintnél mélyebben ágyazódnak egymásba."},
        {"entity referenced 100,000 times", SplitListText(ManyEntityReferences(QStringLiteral("message:GenericData"), QStringLiteral("<message:DataSet/>"))),
         "Hibás XML-dokumentum: A dokumentum dokumentumtípus-deklarációt (DOCTYPE) tartalmaz"},
        {"over the size limit", huge, "A letöltött dokumentum "},
        {"cut off", SplitListText(SdmxAnswer({Huf, Usd}).chopped(30)), "Hibás XML-dokumentum: Premature end of document."},
        {"junk after the document", SplitListText(SdmxAnswer({Huf, Usd}) + QStringLiteral("<junk/>")), "Hibás XML-dokumentum: Extra content at end of document."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TEKBCurrencyHistoryRecordList records;
        records.push_back(std::make_unique<TEKBCurrencyHistoryRecord>());  // from an earlier answer
        ExpectReaderError([&] { ReadECBHistoryRates(c.lines, records); }, c.error);
        // The earlier record remains the list's only item.
        EXPECT_EQ(records.size(), 1u);
    }
}

TEST(ECBHistoryTest, TheRecordedAnswer)
{
    const QString recorded =
        QString::fromUtf8(ReadFixtureFile("rates/ecb-sdmx/EXR_D.NOK+SEK.EUR.SP00.A_2022-06-28_to_2022-06-29_genericdata.xml"));
    // Without a forint series nothing can be priced in forint.
    TEKBCurrencyHistoryRecordList records;
    ReadECBHistoryRates(SplitListText(recorded), records);
    // The recorded answer holds only NOK and SEK series.
    EXPECT_TRUE(records.empty());

    // The same answer with a forint series in front, as the program asks for it.
    QString withForint = recorded;
    const QString forint = QStringLiteral(
        "<generic:Series><generic:SeriesKey><generic:Value id=\"FREQ\" value=\"D\"/>"
        "<generic:Value id=\"CURRENCY\" value=\"HUF\"/><generic:Value id=\"CURRENCY_DENOM\" value=\"EUR\"/></generic:SeriesKey>"
        "<generic:Obs><generic:ObsDimension value=\"2022-06-28\"/><generic:ObsValue value=\"397.22\"/></generic:Obs>"
        "<generic:Obs><generic:ObsDimension value=\"2022-06-29\"/><generic:ObsValue value=\"399.3\"/></generic:Obs>"
        "</generic:Series>");
    // The forint series goes before the first series, inside the DataSet; at must be past 0
    // because the header comes first.
    const qsizetype at = withForint.indexOf(QStringLiteral("<generic:Series>"));
    ASSERT_GT(at, 0);
    withForint.insert(at, forint);
    ReadECBHistoryRates(SplitListText(withForint), records);
    const TFormatSettings inv = TFormatSettings::Invariant();
    // The forint series becomes EUR, and every other rate is the forint figure over its rate per
    // euro on the same day, e.g. 397.22 / 10.337 for NOK on 2022-06-28.
    EXPECT_EQ(Summary(records),
              "EUR 2022-06-28 397.22; EUR 2022-06-29 399.3; NOK 2022-06-28 " + FloatToStr(397.22 / 10.337, inv)
                  + "; NOK 2022-06-29 " + FloatToStr(399.3 / 10.3065, inv) + "; SEK 2022-06-28 "
                  + FloatToStr(397.22 / 10.6543, inv) + "; SEK 2022-06-29 " + FloatToStr(399.3 / 10.6848, inv));
}

TEST(ECBHistoryTest, HistoryBecomesRateObjects)
{
    TEKBCurrencyHistoryRecordList records;
    ReadECBHistoryRates(SplitListText(SdmxAnswer({Huf, Usd})), records);
    std::unique_ptr<TCurrencyObjectList> list;
    // An empty pointer gets a new list, and a second call appends the six objects again. So index
    // 9 is the first USD object of the second batch, which runs EUR three times, then USD three
    // times.
    ECBHistoryToCurrencyObjects(records, list);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->ListCount(), 6);
    ECBHistoryToCurrencyObjects(records, list);
    ASSERT_EQ(list->ListCount(), 12);
    const TCurrencyObject *usd = list->GetCurrency(9);
    EXPECT_EQ(usd->Code(), QStringLiteral("USD"));
    EXPECT_EQ(usd->Day(), EncodeDate(2026, 1, 5));
    EXPECT_EQ(usd->CurrencyUnit(), 1);
    // One figure per day sets buy, sell and middle alike at unit 1, and the stored bank is EKB.
    EXPECT_EQ(usd->Middle(), 320.0);
    EXPECT_EQ(usd->Buy(), 320.0);
    EXPECT_EQ(usd->Sell(), 320.0);
    EXPECT_EQ(usd->WriteToDatabaseParams().value(1).second.AsString(), QStringLiteral("EKB"));
}

// ---- over the real web client ---------------------------------------------------

class ECBOverHttpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SetECBRatesBase(server.BaseUrl()));
        ASSERT_TRUE(SetECBDataServiceBase(server.BaseUrl()));
    }
    void TearDown() override { ResetRateSourceAddresses(); }
    THttpStandIn server;
    TWebClient client;
};

TEST_F(ECBOverHttpTest, DailyFile)
{
    server.Serve("GET", "/stats/eurofxref/eurofxref-daily.xml",
                 TStandInAnswer::Ok(ReadFixtureFile("rates/ecb-daily/eurofxref-daily_2024-02-27.xml"), "text/xml"));
    client.SetTlsProtocol(TWebTlsProtocol::TLSv1_2);
    // The request must reach the daily path with GET and carry the client's fixed user agent
    // header, and the body must read into all 30 rates.
    const QByteArray body = client.Get(ECBDailyRatesUrl());
    const TStandInRequest r = server.LastRequest();
    EXPECT_EQ(r.Method, QByteArray("GET"));
    EXPECT_EQ(r.Path, QByteArray("/stats/eurofxref/eurofxref-daily.xml"));
    EXPECT_EQ(r.Header("User-Agent"), QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
    const DailyResult result = ReadDaily(QString::fromUtf8(body));
    EXPECT_EQ(result.records.size(), 30u);
}

TEST_F(ECBOverHttpTest, HistoryQueryAndItsEmptyAnswer)
{
    const QByteArray path = "/service/data/EXR/D.HUF+USD+GBP.EUR.SP00.A";
    // A gzip body with Content-Encoding set; nine records show that the client inflates it before
    // ReadECBHistoryRates sees it.
    TStandInAnswer gzipped = TStandInAnswer::Ok(GzipCompress(SdmxAnswer({Gbp, Huf, Usd}).toUtf8()),
                                                "application/vnd.sdmx.genericdata+xml;version=2.1");
    gzipped.Headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
    server.Serve("GET", path, gzipped);
    const QString url = ECBHistoryUrl(QStringLiteral("HUF+USD+GBP"), QStringLiteral("2026-01-05"), QStringLiteral("2026-01-07"));
    // The currencies go into the path joined by plus signs, and the period goes into startPeriod
    // and endPeriod.
    EXPECT_EQ(url, server.BaseUrl() + QString::fromLatin1(path) + "?startPeriod=2026-01-05&endPeriod=2026-01-07");
    TEKBCurrencyHistoryRecordList records;
    ReadECBHistoryRates(LinesOf(client.Get(url)), records);
    EXPECT_EQ(records.size(), 9u);
    const TStandInRequest r = server.LastRequest();
    EXPECT_EQ(r.Path, path);  // "+" kept literal
    EXPECT_EQ(r.Query, QByteArray("startPeriod=2026-01-05&endPeriod=2026-01-07"));
    EXPECT_EQ(r.Header("Accept"), QByteArray("text/html, */*"));

    // No data for the period: 404 with a plain text body, a download error.
    server.Serve("GET", path, TStandInAnswer::WithStatus(404, "No results found.", "text/plain"));
    try {
        client.Get(url);
        ADD_FAILURE() << "no error";
    } catch (const EWebError &e) {
        // The 404 raises EWebError carrying its status, and the body is still kept in
        // LastResponse.
        EXPECT_EQ(e.HttpStatus(), 404);
    }
    EXPECT_EQ(client.LastResponse().Body, QByteArray("No results found."));
}

} // namespace
