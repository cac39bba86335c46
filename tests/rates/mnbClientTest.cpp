#include "rates/MagyarNemzetiBankObject.h"
#include "rates/RateSourceAddresses.h"
#include "rates/XMLTools.h"

#include "tests/rates/hostileDocuments.h"
#include "tests/rates/ratesTestSupport.h"
#include "tests/support/httpStandIn.h"
#include "tests/support/testCoreApp.h"
#include "tests/support/webFixtures.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// Each request's operation element and every parameter must carry this namespace, and the service
// registration must report it too.
const char *MnbNamespace = "http://www.mnb.hu/webservices/";
// Both recorded answers are loaded with ReadFixtureFile; the tests below rely on the history
// answer holding 32 currencies on each of 5 days.
const char *HistoryFixture = "rates/mnb/GetExchangeRates_all-currencies_2025-03-24_to_2025-03-28_envelope.xml";
const char *CurrentFixture = "rates/mnb/GetCurrentExchangeRates_2026-09-18_soap11_envelope.xml";

// The service's answer envelope around an inner document.
QByteArray AnswerEnvelope(const QString &operation, const QString &inner)
{
    return QStringLiteral("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                          "<%1Response xmlns=\"http://www.mnb.hu/webservices/\"><%1Result>%2</%1Result>"
                          "</%1Response></s:Body></s:Envelope>")
        .arg(operation, inner.toHtmlEscaped())
        .toUtf8();
}

// Builds a fault with the client fault code. When stringDetail is set, the detail holds a string
// element in the serialization namespace, and the HTTP tests expect that form to surface as
// string_ and the bare form as a plain ESoapFault.
QByteArray FaultEnvelope(const QString &text, bool stringDetail)
{
    const QString detail = stringDetail
        ? QStringLiteral("<detail><string xmlns=\"http://schemas.microsoft.com/2003/10/Serialization/\">%1</string></detail>").arg(text)
        : QString();
    // The two-argument arg fills %1 and %2 in one pass, so a percent sign inside text is not read
    // as a placeholder for detail.
    return QStringLiteral("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault>"
                          "<faultcode>s:Client</faultcode><faultstring xml:lang=\"hu-HU\">%1</faultstring>%2"
                          "</s:Fault></s:Body></s:Envelope>")
        .arg(text, detail)
        .toUtf8();
}

// Stands in for the network. Post records the endpoint, action and envelope of the latest call
// only, so each test inspects them straight after the call it means to check. Post returns
// whatever Answer holds at that moment.
class TFakeTransport : public TSoapTransport
{
public:
    TWebResponse Post(const QString &endpoint, const QString &soapAction, const QByteArray &envelope) override
    {
        Endpoint = endpoint;
        Action = soapAction;
        Envelope = envelope;
        ++Calls;
        return Answer;
    }
    void AnswerOk(const QByteArray &body)
    {
        // Answer is reset first so that nothing set by an earlier answer carries over into the new
        // one.
        Answer = TWebResponse();
        Answer.StatusCode = 200;
        Answer.Body = body;
    }

    TWebResponse Answer;
    QString Endpoint;
    QString Action;
    QByteArray Envelope;
    int Calls = 0;
};

// transport is declared before bank so it is constructed first and bank's initializer can share
// it. The test keeps the same pointer to set answers and read the recorded request.
struct TFakeService
{
    std::shared_ptr<TFakeTransport> transport = std::make_shared<TFakeTransport>();
    TMagyarNemzetiBankObject bank{
        GetMNBArfolyamServiceSoap(false, QStringLiteral("http://mnb.test/arfolyamok.asmx"),
                                  std::make_shared<TSoapRemoteInvocation>(transport))};
};

// The operation element of a request envelope: its namespace and its parameters (name, namespace, text).
struct TParsedRequest
{
    QString operation, operationNamespace;
    QList<std::tuple<QString, QString, QString>> parameters;
};

// Walks the envelope keeping a depth count: 1 is the envelope, whose namespace is checked, 3 is
// the operation element, and 4 is each parameter.
TParsedRequest ParseRequest(const QByteArray &envelope)
{
    TParsedRequest parsed;
    QXmlStreamReader r(envelope);
    int depth = 0;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1) {
                EXPECT_EQ(r.namespaceUri().toString(), SoapEnvelopeNamespace);
            }
            if (depth == 3) {
                parsed.operation = r.name().toString();
                parsed.operationNamespace = r.namespaceUri().toString();
            } else if (depth == 4) {
                const QString name = r.name().toString();
                const QString ns = r.namespaceUri().toString();
                parsed.parameters.append({name, ns, r.readElementText()});
                --depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    // A parse error fails the test, but whatever was gathered before the error is still returned.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return parsed;
}

// Middle is the stated rate divided by the unit, read with a comma decimal: "245,50" at unit 100
// gives 2.455, and "222,5" at unit 10000 gives 0.02225. Buy and sell equal middle. The call
// returns the unescaped inner document.
TEST(MNBObjectTest, AnswersBecomeRatesPerUnit)
{
    struct Case
    {
        const char *name;
        QString inner;
        int count;
        QString code;
        int unit;
        TDateTime day;
        double middle;
    };
    const TDateTime jan5 = EncodeDate(2026, 1, 5);
    const Case cases[] = {
        {"per 100 units", "<MNBExchangeRates><Day date=\"2026-01-05\"><Rate unit=\"100\" curr=\"JPY\">245,50</Rate></Day></MNBExchangeRates>", 1, "JPY", 100, jan5, 2.455},
        {"unit 10000", "<MNBExchangeRates><Day date=\"2026-01-05\"><Rate unit=\"10000\" curr=\"IDR\">222,5</Rate></Day></MNBExchangeRates>", 1, "IDR", 10000, jan5, 0.02225},
        // Only days and rates are read; anything else beside them is passed over.
        {"other elements", "<MNBExchangeRates><Info date=\"2026-01-01\"><Rate unit=\"1\" curr=\"XXX\">1,5</Rate></Info>"
                           "<Day date=\"2026-01-05\"><Note>x</Note><Rate unit=\"1\" curr=\"EUR\">385,12</Rate><Rates/></Day></MNBExchangeRates>",
         1, "EUR", 1, jan5, 385.12},
        {"no days", "<MNBExchangeRates/>", 0, "", 0, 0, 0},
        {"empty answer", "", 0, "", 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh service for each case, so the list count reflects only this case's answer.
        TFakeService service;
        service.transport->AnswerOk(AnswerEnvelope(QStringLiteral("GetCurrentExchangeRates"), c.inner));
        EXPECT_EQ(service.bank.GetCurrentExchangeRates(), c.inner);
        TCurrencyObjectList *list = service.bank.GetCurrencyObjectList();
        // ASSERT returns from the whole test, so a failure here also skips the remaining cases.
        ASSERT_EQ(list->ListCount(), c.count);
        // The empty-answer case shows that an empty result counts as no rates, not as an error.
        if (c.count == 0)
            continue;
        const TCurrencyObject *rate = list->GetCurrency(0);
        EXPECT_EQ(rate->Code(), c.code);
        EXPECT_EQ(rate->CurrencyUnit(), c.unit);
        EXPECT_EQ(rate->Day(), c.day);
        EXPECT_DOUBLE_EQ(rate->Middle(), c.middle);
        EXPECT_EQ(rate->Buy(), rate->Middle());
        EXPECT_EQ(rate->Sell(), rate->Middle());
        // The second database parameter tags each stored rate with its source.
        EXPECT_EQ(rate->WriteToDatabaseParams().value(1).second.AsString(), QStringLiteral("MNB"));
    }
}

TEST(MNBObjectTest, HostileAndBadAnswersRaiseAndAppendNothing)
{
    const QString good = "<Rate unit=\"1\" curr=\"EUR\">385,12</Rate>";
    // Arguments fill the date attribute, then the good rate, then the case's rate. Passing an
    // empty QString as date drops the attribute, which is the "no date" case.
    auto day = [&good](const QString &rate, const QString &date = QStringLiteral(" date=\"2026-01-05\"")) {
        return QStringLiteral("<MNBExchangeRates><Day%1>%2%3</Day></MNBExchangeRates>").arg(date, good, rate);
    };
    auto rate = [](const QString &attributes, const QString &text) {
        return QStringLiteral("<Rate%1>%2</Rate>").arg(attributes, text);
    };
    const QString usd = QStringLiteral(" unit=\"1\" curr=\"USD\"");
    // Wraps a code in a valid unit and rate, so only the code is at fault.
    auto coded = [&](const QString &code) { return day(rate(QStringLiteral(" unit=\"1\" curr=\"%1\"").arg(code), "330,5")); };
    struct Case { const char *name; QString inner; const char *error; };
    // In "U&#10;D" the escaping in AnswerEnvelope turns & into &amp;. The envelope parse restores
    // `&#10;`, and the inner parse turns that into a line break, which is why that expected
    // message contains '\n'. The last two cases use the hostile builders and must also fail within
    // ExpectReaderError's two seconds.
    const Case cases[] = {
        {"rate NaN", day(rate(usd, "NaN")), "A(z) USD árfolyama ('NaN') nem a szolgáltatás számírásában áll"},
        {"rate 1,2,3", day(rate(usd, "1,2,3")), "A(z) USD árfolyama ('1,2,3') nem a szolgáltatás számírásában áll"},
        {"rate with a decimal point", day(rate(usd, "401.25")), "A(z) USD árfolyama ('401.25') nem a szolgáltatás számírásában áll"},
        {"rate empty", day(rate(usd, "")), "A(z) USD árfolyama ('') nem a szolgáltatás számírásában áll"},
        {"rate 1e-320", day(rate(usd, "1e-320")), "A(z) USD árfolyama ('1e-320') nem a szolgáltatás számírásában áll"},
        {"rate 1e2", day(rate(usd, "1e2")), "A(z) USD árfolyama ('1e2') nem a szolgáltatás számírásában áll"},
        {"rate with a thousand separator", day(rate(usd, "1 330,5")), "A(z) USD árfolyama ('1 330,5') nem a szolgáltatás számírásában áll"},
        {"rate 0", day(rate(usd, "0")), "A(z) USD árfolyama ('0') nem nagyobb nullánál."},
        {"rate below 0", day(rate(usd, "-330,5")), "A(z) USD árfolyama ('-330,5') nem nagyobb nullánál."},
        {"rate holding an element", day(rate(usd, "<b>330,5</b>")),
         "Hibás XML-dokumentum: Az elem szöveg helyett további elemet tartalmaz."},
        {"unit -1", day(rate(" unit=\"-1\" curr=\"USD\"", "330,5")), "A(z) USD árfolyamának egysége ('-1') nem 1 és 10000 közötti egész szám."},
        {"unit 0", day(rate(" unit=\"0\" curr=\"USD\"", "330,5")), "A(z) USD árfolyamának egysége ('0') "},
        {"unit 65537", day(rate(" unit=\"65537\" curr=\"USD\"", "330,5")), "A(z) USD árfolyamának egysége ('65537') "},
        {"unit 10001", day(rate(" unit=\"10001\" curr=\"USD\"", "330,5")), "A(z) USD árfolyamának egysége ('10001') "},
        {"no unit", day(rate(" curr=\"USD\"", "330,5")), "A(z) USD árfolyamának egysége ('') "},
        {"no code", day(rate(" unit=\"1\"", "330,5")), "'' nem érvényes devizakód"},
        {"code with an apostrophe", coded("O'K"), "'O'K' nem érvényes devizakód"},
        {"code of four letters", coded("ABCD"), "'ABCD' nem érvényes devizakód"},
        {"code in lower case", coded("usd"), "'usd' nem érvényes devizakód"},
        {"code with a line break", coded("U&#10;D"), "'U\nD' nem érvényes devizakód"},
        {"code of 27 characters", coded("ABCDEFGHIJKLMNOPQRSTUVWXYZA"), "'ABCDEFGHIJKLMNOPQRSTUVWXYZA' nem érvényes devizakód"},
        {"no date", day(rate(usd, "330,5"), QString()), "'' is not a valid date"},
        {"date 0000-00-00", day(rate(usd, "330,5"), " date=\"0000-00-00\""), "'0000-00-00' is not a valid date"},
        {"the zero date", day(rate(usd, "330,5"), " date=\"1899-12-30\""), "'1899-12-30' is not a valid date"},
        {"date with dots", day(rate(usd, "330,5"), " date=\"2026.01.05\""), "'2026.01.05' is not a valid date"},
        {"140,000 levels deep", Nested(QStringLiteral("<MNBExchangeRates><Day date=\"2026-01-05\">") + good, 140000,
                                       QStringLiteral("</Day></MNBExchangeRates>")),
         "Hibás XML-dokumentum: Az elemek 64 szintnél mélyebben ágyazódnak egymásba."},
        {"entity referenced 100,000 times", ManyEntityReferences(QStringLiteral("MNBExchangeRates"), QString()),
         "Hibás XML-dokumentum: A dokumentum dokumentumtípus-deklarációt (DOCTYPE) tartalmaz"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFakeService service;
        service.transport->AnswerOk(AnswerEnvelope(QStringLiteral("GetCurrentExchangeRates"), c.inner));
        // ExpectReaderError accepts only EConvertError or EDOMParseError, so these failures must
        // come from the inner reader and not from the envelope layer.
        ExpectReaderError([&] { service.bank.GetCurrentExchangeRates(); }, c.error);
        EXPECT_EQ(service.bank.GetCurrencyObjectList()->ListCount(), 0);
    }
}

// Shows the notation that is accepted: comma decimal, trailing zeros, surrounding spaces, a bare
// integer and a leading plus. The earlier test rejects a decimal point, an exponent and a thousand
// separator. This test also uses a different root element name from the earlier ones, and both are
// read.
TEST(MNBObjectTest, TheServicesOwnNotationIsRead)
{
    struct Case { const char *text; double middle; };
    const Case cases[] = {{"385,12", 385.12}, {"363,47000", 363.47}, {" 248,17 ", 248.17}, {"100", 100}, {"+2,5", 2.5}};
    for (const Case &c : cases) {
        TFakeService service;
        service.transport->AnswerOk(AnswerEnvelope(
            QStringLiteral("GetCurrentExchangeRates"),
            QStringLiteral("<MNBCurrentExchangeRates><Day date=\"2026-01-05\"><Rate unit=\"1\" curr=\"EUR\">%1</Rate>"
                           "</Day></MNBCurrentExchangeRates>").arg(QLatin1String(c.text))));
        service.bank.GetCurrentExchangeRates();
        ASSERT_EQ(service.bank.GetCurrencyObjectList()->ListCount(), 1) << c.text;
        EXPECT_DOUBLE_EQ(service.bank.GetCurrencyObjectList()->GetCurrency(0)->Middle(), c.middle) << c.text;
    }
}

// Here the faults lie in the envelope itself, so each must raise EWebError carrying the envelope
// prefix, and the list must stay empty.
TEST(MNBObjectTest, OnlyAWholeEnvelopeIsAnAnswer)
{
    const QString inner = "<MNBExchangeRates><Day date=\"2026-01-05\"><Rate unit=\"1\" curr=\"EUR\">385,12</Rate></Day></MNBExchangeRates>";
    const QByteArray whole = AnswerEnvelope(QStringLiteral("GetCurrentExchangeRates"), inner);
    // 32 is the length of "</GetCurrentExchangeRatesResult>", so left(resultEnd) keeps the result
    // whole but cuts off the closing Response, Body and Envelope tags.
    const qsizetype resultEnd = whole.indexOf("</GetCurrentExchangeRatesResult>") + 32;
    QByteArray badlyEncoded = whole;
    // Replaces the U with a UTF-8 lead byte that is followed by an ASCII letter instead of a
    // continuation byte, so the body is not valid UTF-8.
    badlyEncoded.replace("curr=&quot;EUR", "curr=&quot;E\xC3" "R");
    QByteArray deep = whole;
    // The deep nesting sits after the Body, inside the envelope, so the result is already complete
    // when the depth limit trips. This shows the limit covers the whole envelope.
    deep.replace("</s:Body>", "</s:Body>" + Nested(QString(), 140000, QString()).toUtf8());
    struct Case { const char *name; QByteArray body; const char *error; };
    const Case cases[] = {
        {"cut off after the result", whole.left(resultEnd), "Érvénytelen SOAP-válasz: Premature end of document."},
        {"cut off inside the envelope", whole.chopped(5), "Érvénytelen SOAP-válasz: Premature end of document."},
        {"followed by junk", whole + "<junk/>", "Érvénytelen SOAP-válasz: Extra content at end of document."},
        {"badly encoded", badlyEncoded, "Érvénytelen SOAP-válasz: Encountered incorrectly encoded content."},
        {"with a type declaration", "<!DOCTYPE s:Envelope [<!ENTITY e \"x\">]>" + whole,
         "Érvénytelen SOAP-válasz: A dokumentum dokumentumtípus-deklarációt (DOCTYPE) tartalmaz"},
        {"140,000 levels deep after the result", deep, "Érvénytelen SOAP-válasz: Az elemek 64 szintnél mélyebben ágyazódnak egymásba."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFakeService service;
        service.transport->AnswerOk(c.body);
        // Only EWebError is caught; any other exception type escapes the loop and fails the test.
        try {
            service.bank.GetCurrentExchangeRates();
            ADD_FAILURE() << "no error";
        } catch (const EWebError &e) {
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(c.error))) << e.Message().toStdString();
        }
        EXPECT_EQ(service.bank.GetCurrencyObjectList()->ListCount(), 0);
    }
    // The unaltered envelope succeeds, so each failure above comes from its own alteration alone.
    TFakeService service;
    service.transport->AnswerOk(whole);
    EXPECT_EQ(service.bank.GetCurrentExchangeRates(), inner);
    EXPECT_EQ(service.bank.GetCurrencyObjectList()->ListCount(), 1);
}

// The list accumulates across calls: two rates and then one give 3, with the later call's rate at
// index 2. A failing call leaves the list as it was.
TEST(MNBObjectTest, CallsAppendAndMalformedAnswersRaise)
{
    TFakeService service;
    const QString day1 = "<MNBExchangeRates><Day date=\"2026-01-05\"><Rate unit=\"1\" curr=\"EUR\">385,12</Rate>"
                         "<Rate unit=\"1\" curr=\"USD\">330,00</Rate></Day></MNBExchangeRates>";
    const QString day2 = "<MNBExchangeRates><Day date=\"2026-01-06\"><Rate unit=\"1\" curr=\"EUR\">386,00</Rate></Day></MNBExchangeRates>";
    service.transport->AnswerOk(AnswerEnvelope(QStringLiteral("GetExchangeRates"), day1));
    service.bank.GetExchangeRates(EncodeDate(2026, 1, 5), EncodeDate(2026, 1, 5), QStringLiteral("EUR,USD"));
    service.transport->AnswerOk(AnswerEnvelope(QStringLiteral("GetExchangeRates"), day2));
    service.bank.GetExchangeRates(EncodeDate(2026, 1, 6), EncodeDate(2026, 1, 6), QStringLiteral("EUR"));
    TCurrencyObjectList *list = service.bank.GetCurrencyObjectList();
    ASSERT_EQ(list->ListCount(), 3);
    EXPECT_EQ(list->GetCurrency(2)->Day(), EncodeDate(2026, 1, 6));
    EXPECT_DOUBLE_EQ(list->GetCurrency(2)->Middle(), 386.0);

    // The envelope is well formed because the truncated inner text is escaped, so the failure
    // comes from the inner parse as EDOMParseError.
    service.transport->AnswerOk(AnswerEnvelope(QStringLiteral("GetExchangeRates"), "<MNBExchangeRates><Day date="));
    EXPECT_THROW(service.bank.GetExchangeRates(0, 0, QString()), EDOMParseError);
    EXPECT_EQ(list->ListCount(), 3);

    // A body that is not a SOAP envelope is a transport failure, not "no rates".
    service.transport->AnswerOk("<html>maintenance</html>");
    EXPECT_THROW(service.bank.GetCurrentExchangeRates(), EWebError);
}

TEST(MNBObjectTest, WithoutAServiceNothingIsCalled)
{
    // With no service object, every call returns an empty string, sends nothing and raises
    // nothing.
    TMagyarNemzetiBankObject bank(nullptr);
    EXPECT_EQ(bank.GetCurrentExchangeRates(), QString());
    EXPECT_EQ(bank.GetExchangeRates(0, 0, QStringLiteral("EUR")), QString());
    EXPECT_EQ(bank.GetInfo(), QString());
    EXPECT_EQ(bank.GetCurrencyObjectList()->ListCount(), 0);
}

TEST(MNBObjectTest, EveryOperationSendsItsActionAndQualifiedParameters)
{
    TFakeService service;
    const QString answer = QStringLiteral("<MNBCurrentExchangeRates/>");
    // One canned answer serves every operation, and its response element is named X. The test
    // expects it to be read anyway, so the response element's name is not matched against the
    // operation.
    service.transport->AnswerOk(AnswerEnvelope(QStringLiteral("X"), answer));
    struct Case { QString operation; QList<QString> parameters; std::function<QString()> call; };
    const Case cases[] = {
        {"GetCurrencies", {}, [&] { return service.bank.GetCurrencies(); }},
        {"GetCurrencyUnits", {"currencyNames=EUR,USD"}, [&] { return service.bank.GetCurrencyUnits(); }},
        {"GetDateInterval", {}, [&] { return service.bank.GetDateInterval(); }},
        {"GetInfo", {}, [&] { return service.bank.GetInfo(); }},
        {"GetCurrentExchangeRates", {}, [&] { return service.bank.GetCurrentExchangeRates(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.operation.toStdString());
        EXPECT_EQ(c.call(), answer);
        EXPECT_EQ(service.transport->Endpoint, QStringLiteral("http://mnb.test/arfolyamok.asmx"));
        // The SOAPAction value is quoted, and it is the namespace followed by the port name, a
        // slash and the operation.
        EXPECT_EQ(service.transport->Action,
                  QStringLiteral("\"http://www.mnb.hu/webservices/MNBArfolyamServiceSoap/") + c.operation + '"');
        const TParsedRequest parsed = ParseRequest(service.transport->Envelope);
        EXPECT_EQ(parsed.operation, c.operation);
        EXPECT_EQ(parsed.operationNamespace, QLatin1String(MnbNamespace));
        QList<QString> parameters;
        // Each parameter must be namespace-qualified; an unqualified parameter fails here. The
        // name and text are then joined as "name=text" to compare with the case.
        for (const auto &[name, ns, text] : parsed.parameters) {
            EXPECT_EQ(ns, QLatin1String(MnbNamespace));
            parameters << name + '=' + text;
        }
        EXPECT_EQ(parameters, c.parameters);
    }
}

TEST(MNBProxyFactoryTest, AddressesFollowTheConfiguredBase)
{
    // The reset before and after leaves the default base for the other tests. With the default
    // base and an empty address, only the URL is checked.
    ResetRateSourceAddresses();
    auto transport = std::make_shared<TFakeTransport>();
    auto rio = std::make_shared<TSoapRemoteInvocation>(transport);
    GetMNBArfolyamServiceSoap(false, QString(), rio);
    EXPECT_EQ(rio->URL, QStringLiteral("http://www.mnb.hu/arfolyamok.asmx"));

    ASSERT_TRUE(SetMNBServiceBase(QStringLiteral("https://mnb.example:8443/")));
    // Both the WSDL location and the URL follow the new base, which ends in a slash, and each
    // carries only one slash before the file name.
    GetMNBArfolyamServiceSoap(true, QString(), rio);
    EXPECT_EQ(rio->WSDLLocation, QStringLiteral("https://mnb.example:8443/arfolyamok.asmx?wsdl"));
    EXPECT_EQ(rio->URL, QStringLiteral("https://mnb.example:8443/arfolyamok.asmx"));
    EXPECT_EQ(rio->Service, QStringLiteral("MNBArfolyamServiceSoapImpl"));
    EXPECT_EQ(rio->Port, QStringLiteral("CustomBinding_MNBArfolyamServiceSoap"));
    // The reset happens before the registration check, showing that the namespace does not depend
    // on the base.
    ResetRateSourceAddresses();

    // The names of the service stay whatever the address.
    EXPECT_EQ(MNBArfolyamServiceRegistration().Namespace, QLatin1String(MnbNamespace));
}

// ---- over the real web client and the stand-in server --------------------------

class MNBServiceOverHttpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureCoreApplication();
        ASSERT_TRUE(SetMNBServiceBase(server.BaseUrl()));
    }
    void TearDown() override { ResetRateSourceAddresses(); }

    TNoProxyEnvironment noProxy;
    THttpStandIn server;
};

TEST_F(MNBServiceOverHttpTest, TheRecordedHistoryAnswerGivesEveryRate)
{
    server.Serve("POST", "/arfolyamok.asmx", TStandInAnswer::Ok(ReadFixtureFile(HistoryFixture), "text/xml; charset=utf-8"));
    TMagyarNemzetiBankObject bank;
    const QString answer = bank.GetExchangeRates(EncodeDate(2025, 3, 24), EncodeDate(2025, 3, 28),
                                                 QStringLiteral("AUD,BRL,EUR,JPY,USD"));
    EXPECT_TRUE(answer.startsWith(QStringLiteral("<MNBExchangeRates><Day date=\"2025-03-28\">")));

    const TStandInRequest r = server.LastRequest();
    EXPECT_EQ(r.Method, QByteArray("POST"));
    EXPECT_EQ(r.Path, QByteArray("/arfolyamok.asmx"));
    EXPECT_EQ(r.Query, QByteArray());
    // The request line, headers and body prefix must match what the service was sent, including
    // the soap: prefix and dates written as year-month-day.
    EXPECT_EQ(r.Header("SOAPAction"), QByteArray("\"http://www.mnb.hu/webservices/MNBArfolyamServiceSoap/GetExchangeRates\""));
    EXPECT_EQ(r.Header("Content-Type"), QByteArray("text/xml; charset=utf-8"));
    EXPECT_EQ(r.Header("User-Agent"), QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
    EXPECT_TRUE(r.Body.contains("<soap:Body><GetExchangeRates xmlns=\"http://www.mnb.hu/webservices/\"><startDate>2025-03-24</startDate>"))
        << r.Body.toStdString();
    const TParsedRequest parsed = ParseRequest(r.Body);
    EXPECT_EQ(parsed.operation, QStringLiteral("GetExchangeRates"));
    EXPECT_EQ(parsed.operationNamespace, QLatin1String(MnbNamespace));
    ASSERT_EQ(parsed.parameters.size(), 3);
    EXPECT_EQ(parsed.parameters[0], std::make_tuple(QStringLiteral("startDate"), QString::fromLatin1(MnbNamespace), QStringLiteral("2025-03-24")));
    EXPECT_EQ(parsed.parameters[1], std::make_tuple(QStringLiteral("endDate"), QString::fromLatin1(MnbNamespace), QStringLiteral("2025-03-28")));
    EXPECT_EQ(parsed.parameters[2], std::make_tuple(QStringLiteral("currencyNames"), QString::fromLatin1(MnbNamespace), QStringLiteral("AUD,BRL,EUR,JPY,USD")));

    // 32 currencies on 5 days, newest day first, in the answer's order.
    TCurrencyObjectList *list = bank.GetCurrencyObjectList();
    // 32 currencies on each of 5 days gives 160.
    ASSERT_EQ(list->ListCount(), 160);
    int per100 = 0;
    for (int i = 0; i < list->ListCount(); ++i) {
        const TCurrencyObject *rate = list->GetCurrency(i);
        EXPECT_EQ(rate->Code().size(), 3);
        EXPECT_GT(rate->Middle(), 0);
        // i / 32 is the day's offset from the newest: indexes 0 to 31 fall on the newest day and
        // 128 to 159 on the day four days earlier.
        EXPECT_EQ(rate->Day(), EncodeDate(2025, 3, 28) - i / 32);
        per100 += rate->CurrencyUnit() == 100;
    }
    // 15 is 3 currencies at unit 100 on each of 5 days.
    EXPECT_EQ(per100, 15);  // IDR, JPY and KRW on each day
    struct Spot { int index; const char *code; int unit; double middle; };
    const Spot spots[] = {
        {0, "AUD", 1, 235.26}, {7, "EUR", 1, 402.61}, {8, "GBP", 1, 484.00}, {14, "JPY", 100, 2.4817},
        {128 + 7, "EUR", 1, 398.44}, {128 + 10, "IDR", 100, 0.0222}, {128 + 15, "KRW", 100, 0.2506},
        {159, "ZAR", 1, 20.23},
    };
    for (const Spot &s : spots) {
        const TCurrencyObject *rate = list->GetCurrency(s.index);
        EXPECT_EQ(rate->Code(), QLatin1String(s.code)) << s.index;
        EXPECT_EQ(rate->CurrencyUnit(), s.unit) << s.index;
        EXPECT_DOUBLE_EQ(rate->Middle(), s.middle) << s.index;
    }
    EXPECT_EQ(list->GetCurrency(159)->Day(), EncodeDate(2025, 3, 24));
}

TEST_F(MNBServiceOverHttpTest, TheRecordedCurrentAnswerGivesEveryRate)
{
    server.Serve("POST", "/arfolyamok.asmx", TStandInAnswer::Ok(ReadFixtureFile(CurrentFixture), "text/xml; charset=utf-8"));
    TMagyarNemzetiBankObject bank;
    bank.GetCurrentExchangeRates();
    const TParsedRequest parsed = ParseRequest(server.LastRequest().Body);
    EXPECT_EQ(parsed.operation, QStringLiteral("GetCurrentExchangeRates"));
    EXPECT_TRUE(parsed.parameters.isEmpty());

    TCurrencyObjectList *list = bank.GetCurrencyObjectList();
    // Rates are found by code rather than by position, so a change in the answer's order does not
    // break the checks.
    ASSERT_EQ(list->ListCount(), 32);
    QStringList codes;
    for (int i = 0; i < list->ListCount(); ++i) {
        codes << list->GetCurrency(i)->Code();
        EXPECT_EQ(list->GetCurrency(i)->Day(), EncodeDate(2026, 9, 18));
    }
    EXPECT_FALSE(codes.contains(QStringLiteral("BGN")));
    EXPECT_FALSE(codes.contains(QStringLiteral("HRK")));
    const TCurrencyObject *eur = list->GetCurrency(static_cast<int>(codes.indexOf(QStringLiteral("EUR"))));
    EXPECT_DOUBLE_EQ(eur->Middle(), 363.47);
    const TCurrencyObject *jpy = list->GetCurrency(static_cast<int>(codes.indexOf(QStringLiteral("JPY"))));
    EXPECT_EQ(jpy->CurrencyUnit(), 100);
    EXPECT_DOUBLE_EQ(jpy->Middle(), 2.0059);
    const TCurrencyObject *idr = list->GetCurrency(static_cast<int>(codes.indexOf(QStringLiteral("IDR"))));
    EXPECT_DOUBLE_EQ(idr->Middle(), 0.0178);
}

TEST_F(MNBServiceOverHttpTest, OurRequestMatchesTheRecordedAcceptedOne)
{
    // The recorded live call: its envelope and headers, as the service accepted them.
    const QString recording = QString::fromUtf8(ReadFixtureFile("rates/mnb/recorded_call_GetExchangeRates_2025-03-24_to_2025-03-28.yml"));
    // Cuts the envelope out of the recording, from the XML declaration through the closing tag,
    // whose 16 characters are added to end. begin must be positive, so the declaration must be
    // found after other text.
    const qsizetype begin = recording.indexOf(QStringLiteral("<?xml"));
    const qsizetype end = recording.indexOf(QStringLiteral("</soap:Envelope>")) + 16;
    ASSERT_GT(begin, 0);
    const TParsedRequest accepted = ParseRequest(recording.mid(begin, end - begin).toUtf8());
    // The third recorded parameter supplies the currency list, so both requests carry the same
    // arguments.
    const QString currencies = std::get<2>(accepted.parameters.value(2));

    server.Serve("POST", "/arfolyamok.asmx", TStandInAnswer::Ok(ReadFixtureFile(HistoryFixture), "text/xml; charset=utf-8"));
    TMagyarNemzetiBankObject bank;
    bank.GetExchangeRates(EncodeDate(2025, 3, 24), EncodeDate(2025, 3, 28), currencies);
    const TStandInRequest ours = server.LastRequest();
    const TParsedRequest sent = ParseRequest(ours.Body);
    EXPECT_EQ(sent.operation, accepted.operation);
    EXPECT_EQ(sent.operationNamespace, accepted.operationNamespace);
    EXPECT_EQ(sent.parameters, accepted.parameters);
    // The recording stores each header name with its value on the next line after "- ". The quotes
    // around our SOAPAction are stripped before the search.
    EXPECT_TRUE(recording.contains(QStringLiteral("Soapaction:\n      - ") + QString::fromUtf8(ours.Header("SOAPAction")).remove('"')));
    EXPECT_TRUE(recording.contains(QStringLiteral("Content-Type:\n      - ") + QString::fromUtf8(ours.Header("Content-Type"))));
}

TEST_F(MNBServiceOverHttpTest, FaultsAndTransportErrorsRaise)
{
    TMagyarNemzetiBankObject bank;
    const QString text = QStringLiteral("Hibás dátum: 2026-13-01");

    // A 500 carrying a fault envelope must raise the fault, not a web error, with the fault string
    // as message and the code preserved.
    server.Serve("POST", "/arfolyamok.asmx", TStandInAnswer::WithStatus(500, FaultEnvelope(text, true), "text/xml; charset=utf-8"));
    try {
        bank.GetExchangeRates(EncodeDate(2026, 1, 1), EncodeDate(2026, 1, 31), QStringLiteral("EUR"));
        ADD_FAILURE() << "no fault";
    } catch (const string_ &fault) {
        EXPECT_EQ(fault.Message(), text);
        EXPECT_EQ(fault.FaultCode(), QStringLiteral("s:Client"));
    }

    server.Serve("POST", "/arfolyamok.asmx", TStandInAnswer::WithStatus(500, FaultEnvelope(text, false), "text/xml; charset=utf-8"));
    try {
        bank.GetCurrentExchangeRates();
        ADD_FAILURE() << "no fault";
    } catch (const string_ &) {
        ADD_FAILURE() << "a fault without the string detail is no string_";
    } catch (const ESoapFault &fault) {
        EXPECT_EQ(fault.Message(), text);
    }

    // A body that is not a fault envelope raises EWebError with the HTTP status, and the message
    // is the status line.
    server.Serve("POST", "/arfolyamok.asmx", TStandInAnswer::WithStatus(404, "<html>Not Found</html>", "text/html"));
    try {
        bank.GetCurrentExchangeRates();
        ADD_FAILURE() << "no error";
    } catch (const EWebError &e) {
        EXPECT_EQ(e.HttpStatus(), 404);
        EXPECT_EQ(e.Message(), QStringLiteral("HTTP/1.1 404 Not Found"));
    }

    server.Serve("POST", "/arfolyamok.asmx", TStandInAnswer::WithStatus(500, "Server Error", "text/html"));
    try {
        bank.GetCurrentExchangeRates();
        ADD_FAILURE() << "no error";
    } catch (const EWebError &e) {
        EXPECT_EQ(e.HttpStatus(), 500);
    }
    // None of the failed calls above may leave a rate in the list.
    EXPECT_EQ(bank.GetCurrencyObjectList()->ListCount(), 0);
}

TEST_F(MNBServiceOverHttpTest, AnAnswerOverTheLimitIsRefusedBeforeItIsRead)
{
    QByteArray huge(MNBMaxAnswerSize + 1, ' ');
    // The 11-character tag replaces 10 spaces, so the body is the limit plus 2 bytes, still over
    // the limit and starting like an envelope.
    huge.replace(0, 10, "<s:Envelope");
    server.Serve("POST", "/arfolyamok.asmx", TStandInAnswer::Ok(huge, "text/xml; charset=utf-8"));
    huge.clear();
    TMagyarNemzetiBankObject bank;
    try {
        bank.GetCurrentExchangeRates();
        ADD_FAILURE() << "no error";
    } catch (const EWebError &e) {
        // The message names the limit in bytes.
        EXPECT_EQ(e.Message(), QStringLiteral("The answer is larger than %1 bytes.").arg(MNBMaxAnswerSize));
    }
    EXPECT_EQ(bank.GetCurrencyObjectList()->ListCount(), 0);
}

TEST_F(MNBServiceOverHttpTest, ASilentServiceTimesOut)
{
    TStandInAnswer silent;
    silent.Action = TStandInAction::Silent;
    server.Serve("POST", "/arfolyamok.asmx", silent);
    auto transport = std::make_shared<THttpSoapTransport>();
    transport->Client().SetTimeoutMs(300);
    TMagyarNemzetiBankObject bank(GetMNBArfolyamServiceSoap(false, QString(), std::make_shared<TSoapRemoteInvocation>(transport)));
    try {
        bank.GetCurrentExchangeRates();
        ADD_FAILURE() << "no timeout";
    } catch (const EWebError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Read timed out."));
    }
}

} // namespace
