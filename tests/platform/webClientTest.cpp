/*
 * Tests TWebClient against a local THttpStandIn server and checks both what it sends and what it
 * raises. Each case sets up canned answers with Serve or SetFallback, makes a request, then reads
 * the result, the EWebError caught by WebErrorOf, or the request the server recorded. The areas
 * covered are status and socket errors, timeouts, answer size limits, gzip decoding, URL schemes,
 * proxies, message texts taken from the resource string table, the SOAP transport's use of the
 * http_proxy environment variable, and TLS verification and protocol choice. ClosedPort supplies a
 * local port with no listener for the refusal and failing-proxy cases.
 */
#include "platform/net/netSoap.h"
#include "platform/net/netWebClient.h"
#include "platform/rtl/rtlResStrings.h"

#include "tests/support/httpStandIn.h"
#include "tests/support/testCoreApp.h"
#include "tests/support/webFixtures.h"
#include "tests/support/zvQtPrinters.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

// gtest builds a new fixture for each TEST_F, so every test gets a fresh server with no answers
// and a client with default settings.
class WebClientTest : public ::testing::Test
{
protected:
    // Runs before the test body, so a core application exists before the client makes its first
    // request.
    void SetUp() override { EnsureCoreApplication(); }
    THttpStandIn server;
    TWebClient client;
};

// Raises the EWebError of `call` or fails the test.
template <typename Call>
EWebError WebErrorOf(Call call)
{
    // The EWebError is returned as a value so the caller can check HttpStatus and Message. Any
    // other exception type is not caught here and passes on to gtest.
    try {
        call();
    } catch (const EWebError &e) {
        return e;
    }
    // Reached only when call returned normally. The test is marked failed, and a default EWebError
    // is returned so the caller's checks still run.
    ADD_FAILURE() << "no EWebError";
    return EWebError();
}

// A port of 127.0.0.1 that nobody listens on.
quint16 ClosedPort()
{
    // Listening on port 0 lets the system pick a free port. The probe closes that port when it
    // goes out of scope on return, so nothing listens there afterwards. A return of 0 means no
    // port could be bound, and callers ASSERT against it.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

TEST_F(WebClientTest, GetSendsTheProgramsRequestAndReturnsTheBody)
{
    // The served path contains '+' and '.' characters. The checks below show the client sends the
    // path unchanged and keeps the query separate.
    server.Serve("GET", "/service/data/EXR/D.HUF+USD.EUR.SP00.A", TStandInAnswer::Ok("<a/>", "application/xml"));
    const QByteArray body = client.Get(server.BaseUrl()
                                       + "/service/data/EXR/D.HUF+USD.EUR.SP00.A?startPeriod=2026-01-01&endPeriod=2026-01-31");
    EXPECT_EQ(body, QByteArray("<a/>"));
    const TStandInRequest r = server.LastRequest();
    EXPECT_EQ(r.Method, QByteArray("GET"));
    EXPECT_EQ(r.Path, QByteArray("/service/data/EXR/D.HUF+USD.EUR.SP00.A"));
    EXPECT_EQ(r.Query, QByteArray("startPeriod=2026-01-01&endPeriod=2026-01-31"));
    // The client sends fixed User-Agent and Accept values, and the test pins them byte for byte.
    EXPECT_EQ(r.Header("User-Agent"), QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
    EXPECT_EQ(r.Header("Accept"), QByteArray("text/html, */*"));
}

TEST_F(WebClientTest, GetIntoADeviceAndCookiesComeBack)
{
    TStandInAnswer first = TStandInAnswer::Ok("one", "text/plain");
    // The first answer sets a cookie with a Path attribute. The client must store it and send only
    // the name=value pair on the next request to the same host.
    first.Headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("session=abc123; Path=/")));
    server.Serve("GET", "/first", first);
    server.Serve("GET", "/second", TStandInAnswer::Ok("two", "text/plain"));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // This overload writes the body into the open QBuffer instead of returning it. The cookie is
    // still recorded on the way.
    client.Get(server.BaseUrl() + "/first", buffer);
    EXPECT_EQ(buffer.data(), QByteArray("one"));
    EXPECT_EQ(client.Get(server.BaseUrl() + "/second"), QByteArray("two"));
    EXPECT_EQ(server.LastRequest().Header("Cookie"), QByteArray("session=abc123"));
}

TEST_F(WebClientTest, StatusOtherThanSuccessRaisesWithTheStatus)
{
    // Each case pairs a status with the message the client must build from it, in the form
    // "HTTP/1.1 <code> <reason>".
    struct Case { int status; QByteArray body; QString message; };
    const Case cases[] = {
        {404, "No results found.", "HTTP/1.1 404 Not Found"},
        {500, "boom", "HTTP/1.1 500 Internal Server Error"},
        {302, "", "HTTP/1.1 302 Found"},  // redirects are not followed
        {403, "", "HTTP/1.1 403 Forbidden"},
    };
    for (const Case &c : cases) {
        TStandInAnswer answer = TStandInAnswer::WithStatus(c.status, c.body);
        // The 302 answer gets a Location header, so a client that followed redirects would make a
        // fifth request.
        if (c.status == 302)
            answer.Headers.append(qMakePair(QByteArray("Location"), QByteArray("/elsewhere")));
        server.Serve("GET", "/x", answer);
        const EWebError e = WebErrorOf([&] { client.Get(server.BaseUrl() + "/x"); });
        EXPECT_EQ(e.HttpStatus(), c.status);
        EXPECT_EQ(e.Message(), c.message);
        // After a status error the received body is still in LastResponse. The gzip and size-limit
        // cases below leave it empty instead.
        EXPECT_EQ(client.LastResponse().Body, c.body);
    }
    EXPECT_EQ(server.RequestCount(), 4);  // nothing asked for "/elsewhere"
}

TEST_F(WebClientTest, ConnectionFailuresRaiseWithTheSocketError)
{
    // Both answers use CloseEarly, one with a 4000-byte body and one default-constructed. In both
    // cases the client must raise with status 0 and a non-empty message.
    TStandInAnswer early = TStandInAnswer::Ok(QByteArray(4000, 'x'), "text/plain");
    early.Action = TStandInAction::CloseEarly;
    server.Serve("GET", "/early", early);
    TStandInAnswer nothing;
    nothing.Action = TStandInAction::CloseEarly;
    server.Serve("GET", "/nothing", nothing);

    for (const char *path : {"/early", "/nothing"}) {
        const EWebError e = WebErrorOf([&] { client.Get(server.BaseUrl() + path); });
        EXPECT_EQ(e.HttpStatus(), 0) << path;
        EXPECT_FALSE(e.Message().isEmpty()) << path;
    }

    // A port nobody listens on.
    const quint16 freePort = ClosedPort();
    // Stops the test when no free port could be found, because port 0 would not show a refusal.
    ASSERT_NE(freePort, 0);
    const EWebError refused = WebErrorOf([&] { client.Get(QStringLiteral("http://127.0.0.1:%1/").arg(freePort)); });
    EXPECT_EQ(refused.HttpStatus(), 0);
    // The text comes from the socket error, so the check looks for "refused" in any letter case
    // rather than comparing the whole message.
    EXPECT_TRUE(refused.Message().contains(QStringLiteral("refused"), Qt::CaseInsensitive)) << refused.Message().toStdString();
}

TEST_F(WebClientTest, AnAnswerEndedByClosingTheConnectionIsComplete)
{
    TStandInAnswer answer = TStandInAnswer::Ok("whole answer", "text/plain");
    // With CloseDelimited the body ends when the connection closes, and that close must count as a
    // normal end rather than an error.
    answer.Action = TStandInAction::CloseDelimited;
    server.Serve("GET", "/closed", answer);
    EXPECT_EQ(client.Get(server.BaseUrl() + "/closed"), QByteArray("whole answer"));
}

TEST_F(WebClientTest, ASilentServerTimesOut)
{
    TStandInAnswer silent;
    silent.Action = TStandInAction::Silent;
    server.Serve("GET", "/silent", silent);
    // A 300 ms inactivity timeout against a server that never answers. The 5000 ms bound below
    // shows that this setting, and no longer wait, ended the request.
    client.SetTimeoutMs(300);
    QElapsedTimer timer;
    timer.start();
    const EWebError e = WebErrorOf([&] { client.Get(server.BaseUrl() + "/silent"); });
    EXPECT_EQ(e.Message(), QStringLiteral("Read timed out."));
    EXPECT_EQ(e.HttpStatus(), 0);
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST_F(WebClientTest, ATricklingAnswerMeetsTheTotalLimit)
{
    // One byte every 40 ms never lets the inactivity timeout fire.
    TStandInAnswer trickle = TStandInAnswer::Ok(QByteArray(20, 't'), "text/plain");
    // Twenty bytes at one per 40 ms take about 800 ms in all. The 1000 ms inactivity timeout never
    // fires, so only the total limit can end the request.
    trickle.Action = TStandInAction::Trickle;
    trickle.IntervalMs = 40;
    server.Serve("GET", "/trickle", trickle);
    // With 300 ms the total limit fires before about 800 ms of answer. With 15000 ms it does not.
    // A value of 0 sets no total limit.
    struct Case { const char *name; int totalMs; bool timesOut; };
    const Case cases[] = {
        {"total limit shorter than the answer", 300, true},
        {"total limit longer than the answer", 15000, false},
        {"no total limit", 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new client for each case, so one case's limits never carry into the next.
        TWebClient limited;
        limited.SetTimeoutMs(1000);
        limited.SetTotalTimeoutMs(c.totalMs);
        if (c.timesOut) {
            const EWebError e = WebErrorOf([&] { limited.Get(server.BaseUrl() + "/trickle"); });
            EXPECT_EQ(e.Message(), QStringLiteral("Read timed out."));
            EXPECT_EQ(e.HttpStatus(), 0);
        } else {
            EXPECT_EQ(limited.Get(server.BaseUrl() + "/trickle"), trickle.Body);
        }
    }
}

TEST_F(WebClientTest, ATimeoutOfZeroWaitsWithoutLimit)
{
    // A body long enough to arrive in many pieces: each piece must not end the wait.
    const QByteArray body(8 * 1024 * 1024, 'r');
    // An 8 MB body arrives in many reads. A timeout of 0 must not end the wait after any one of
    // them, so the full size is expected.
    server.Serve("GET", "/big", TStandInAnswer::Ok(body, "application/octet-stream"));
    client.SetTimeoutMs(0);
    EXPECT_EQ(client.Get(server.BaseUrl() + "/big").size(), body.size());
}

TEST_F(WebClientTest, GzipAnswersAreDecoded)
{
    // Fifty copies of one line compress well, so the compressed body on the wire is much smaller
    // than the decoded text.
    const QByteArray text = QByteArray("<Cube currency='USD' rate='1.0856'/>\n").repeated(50);
    TStandInAnswer answer = TStandInAnswer::Ok(GzipCompress(text), "text/xml");
    answer.Headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
    server.Serve("GET", "/gz", answer);
    EXPECT_EQ(client.Get(server.BaseUrl() + "/gz"), text);
    // The client has to advertise gzip itself, because the server answers with gzip only under
    // that header.
    EXPECT_TRUE(server.LastRequest().Header("Accept-Encoding").contains("gzip"));

    // A body that does not decode is no answer, whatever its status.
    TStandInAnswer broken = TStandInAnswer::Ok("this is not gzip data at all", "text/xml");
    broken.Headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
    server.Serve("GET", "/broken", broken);
    // The body is labelled gzip but does not decode, so the request fails even though the status
    // is 200.
    const EWebError e = WebErrorOf([&] { client.Get(server.BaseUrl() + "/broken"); });
    EXPECT_FALSE(e.Message().isEmpty());
    // Unlike a status error, a decode failure leaves no body in LastResponse.
    EXPECT_TRUE(client.LastResponse().Body.isEmpty());
}

TEST_F(WebClientTest, AnswersOverTheLimitAreRefused)
{
    const QByteArray body(5000, 'x');
    TStandInAnswer announced = TStandInAnswer::Ok(body, "text/xml");
    // Same 5000-byte body as announced, but with CloseDelimited the client has no length up front
    // and must count bytes as they arrive.
    TStandInAnswer unannounced = announced;
    unannounced.Action = TStandInAction::CloseDelimited;
    // A few bytes on the wire, 5000 once decoded.
    TStandInAnswer gzipped = TStandInAnswer::Ok(GzipCompress(body), "text/xml");
    gzipped.Headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
    // 1000 bytes repeated 5 times give 5000 bytes in chunks. That matches the other answers, so
    // the same limits apply to every case.
    TStandInAnswer chunked = TStandInAnswer::Ok(body.left(1000), "text/xml");
    chunked.Action = TStandInAction::Chunked;
    chunked.Repeat = 5;
    struct Case { const char *name; TStandInAnswer answer; qint64 limit; bool refused; };
    const Case cases[] = {
        {"announced length over the limit", announced, 4999, true},
        {"length not announced", unannounced, 4999, true},
        {"over the limit once decompressed", gzipped, 4999, true},
        {"chunked", chunked, 4999, true},
        {"exactly the limit", announced, 5000, false},
        {"decompressed to exactly the limit", gzipped, 5000, false},
        {"chunked to exactly the limit", chunked, 5000, false},
        {"no limit", unannounced, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // GET and POST both get the same answer, because the limit must hold for both methods.
        server.Serve("GET", "/big", c.answer);
        server.Serve("POST", "/big", c.answer);
        TWebClient limited;
        limited.SetMaxAnswerSize(c.limit);
        if (c.refused) {
            const EWebError get = WebErrorOf([&] { limited.Get(server.BaseUrl() + "/big"); });
            // The message contains the configured limit, not the answer's size. Every refused case
            // uses 4999, so the text is the same for all of them.
            EXPECT_EQ(get.Message(), QStringLiteral("The answer is larger than 4999 bytes."));
            const EWebError post = WebErrorOf([&] { limited.Post(server.BaseUrl() + "/big", "<a/>", {}); });
            EXPECT_EQ(post.Message(), QStringLiteral("The answer is larger than 4999 bytes."));
            EXPECT_TRUE(limited.LastResponse().Body.isEmpty());
        } else {
            EXPECT_EQ(limited.Get(server.BaseUrl() + "/big"), body);
            // Post returns the whole response, not only the body, so the body is read through its
            // Body member.
            EXPECT_EQ(limited.Post(server.BaseUrl() + "/big", "<a/>", {}).Body, body);
        }
    }
}

TEST_F(WebClientTest, AChunkedAnswerFarOverTheLimitIsCutOffAsItArrives)
{
    // 128 MB without a length against a limit of 1 MB: the client stops taking it
    // at the limit, so the server gets rid of little more than that and what the
    // connection's buffers hold (a few MB).
    TStandInAnswer endless = TStandInAnswer::Ok(QByteArray(64 * 1024, 'e'), "text/xml");
    endless.Action = TStandInAction::Chunked;
    endless.Repeat = 2048;
    server.Serve("GET", "/endless", endless);
    // 64 KB times 2048 repeats is 128 MB against a 1 MB limit. The message below shows the limit
    // as 1048576.
    client.SetMaxAnswerSize(1024 * 1024);
    const EWebError e = WebErrorOf([&] { client.Get(server.BaseUrl() + "/endless"); });
    EXPECT_EQ(e.Message(), QStringLiteral("The answer is larger than 1048576 bytes."));
    // The status line had already arrived before the limit was reached, so the error keeps 200
    // rather than 0.
    EXPECT_EQ(e.HttpStatus(), 200);
    EXPECT_TRUE(client.LastResponse().Body.isEmpty());
    // The 32 MB bound is a quarter of the 128 MB total. It shows the client stopped reading at the
    // limit instead of taking in and discarding the rest.
    EXPECT_LT(server.BytesSent(), 32 * 1024 * 1024);
}

TEST_F(WebClientTest, OnlyWebAddressesAreOpened)
{
    // Three non-web schemes and a string that is not a URL. Each must be refused before any
    // connection is made.
    for (const char *url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "data:text/plain,abc", "not an address"}) {
        const EWebError e = WebErrorOf([&] { client.Get(QString::fromLatin1(url)); });
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Invalid web address"))) << url;
    }
    // Shows that none of the four refused addresses reached the local server.
    EXPECT_EQ(server.RequestCount(), 0);
}

TEST_F(WebClientTest, TheCallersProxyCarriesTheRequest)
{
    // With a fallback the server answers any target. Here it plays the proxy for a host that
    // cannot be resolved.
    server.SetFallback(TStandInAnswer::Ok("via proxy", "text/plain"));
    TWebProxySettings proxy;
    proxy.Host = QStringLiteral("127.0.0.1");
    proxy.Port = server.Port();
    client.SetProxy(proxy);
    // The .invalid domain never resolves, so this succeeds only if the request goes through the
    // proxy.
    EXPECT_EQ(client.Get(QStringLiteral("http://rates.invalid/stats/x.xml?a=1")), QByteArray("via proxy"));
    const TStandInRequest r = server.LastRequest();
    // Through a proxy the request line carries the full absolute URL, while the server still
    // parses the path out of it.
    EXPECT_EQ(r.Target, QByteArray("http://rates.invalid/stats/x.xml?a=1"));
    EXPECT_EQ(r.Path, QByteArray("/stats/x.xml"));
}

TEST_F(WebClientTest, AProxyThatFailsIsNamedWithItsPort)
{
    const quint16 closed = ClosedPort();
    ASSERT_NE(closed, 0);
    // A closed port gives a message that starts with this prefix. The socket's own text follows
    // it, so the cases compare with startsWith.
    const QString closedProxy = QStringLiteral("Proxy server 127.0.0.1:%1 failed: ").arg(closed);
    // A name with an empty label fails to resolve without asking any name server.
    const QString lost = QStringLiteral("Proxy server proxy..invalid:3128 not found");
    // Each failure is tried with both an http and an https source. The https source must name the
    // proxy in the message in the same way.
    struct Case { const char *name; QString host; quint16 port; const char *url; QString message; };
    const Case cases[] = {
        {"unresolvable proxy name", QStringLiteral("proxy..invalid"), 3128, "http://127.0.0.1:9/x", lost},
        {"unresolvable proxy name, TLS source", QStringLiteral("proxy..invalid"), 3128, "https://127.0.0.1:9/x", lost},
        {"closed proxy port", QStringLiteral("127.0.0.1"), closed, "http://rates.invalid/x", closedProxy},
        {"closed proxy port, TLS source", QStringLiteral("127.0.0.1"), closed, "https://rates.invalid/x", closedProxy},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TWebClient proxied;
        TWebProxySettings proxy;
        proxy.Host = c.host;
        proxy.Port = c.port;
        proxied.SetProxy(proxy);
        const EWebError e = WebErrorOf([&] { proxied.Get(QString::fromLatin1(c.url)); });
        EXPECT_TRUE(e.Message().startsWith(c.message)) << e.Message().toStdString();
        EXPECT_EQ(e.HttpStatus(), 0);
    }
    // Without a proxy the source's own host is the one not found.
    const EWebError direct = WebErrorOf([&] { client.Get(QStringLiteral("http://rates..invalid/x")); });
    // Without a proxy the message names the source's host, and nothing in it mentions a proxy.
    EXPECT_TRUE(direct.Message().contains(QStringLiteral("rates..invalid"))) << direct.Message().toStdString();
    EXPECT_FALSE(direct.Message().contains(QStringLiteral("Proxy"))) << direct.Message().toStdString();
}

TEST_F(WebClientTest, TheWebMessagesComeFromThePlatformsMessageTable)
{
    // Start-up swaps in the program's own language the same way.
    struct TRestore { ~TRestore() { ResetResourceStrings(); } } restore;
    // The three texts are swapped for short strings with format specifiers. "L %d" gets the limit
    // 99 and "N %s %d" gets the proxy's host and port.
    ChangeResourceString(rsWebReadTimedOut, QStringLiteral("T"));
    ChangeResourceString(rsWebAnswerTooLarge, QStringLiteral("L %d"));
    ChangeResourceString(rsWebProxyNotFound, QStringLiteral("N %s %d"));
    TStandInAnswer silent;
    silent.Action = TStandInAction::Silent;
    server.Serve("GET", "/silent", silent);
    server.Serve("GET", "/big", TStandInAnswer::Ok(QByteArray(100, 'b'), "text/plain"));
    // 200 ms keeps the silent request short. The answer under 100 bytes is set up for the size
    // case that follows.
    client.SetTimeoutMs(200);
    EXPECT_EQ(WebErrorOf([&] { client.Get(server.BaseUrl() + "/silent"); }).Message(), QStringLiteral("T"));
    // A limit of 99 against a 100-byte body is refused by one byte, so the message becomes "L 99".
    client.SetMaxAnswerSize(99);
    EXPECT_EQ(WebErrorOf([&] { client.Get(server.BaseUrl() + "/big"); }).Message(), QStringLiteral("L 99"));
    TWebProxySettings proxy;
    proxy.Host = QStringLiteral("proxy..invalid");
    proxy.Port = 8080;
    // The proxy is set last because every later request from this client goes to an unresolvable
    // proxy.
    client.SetProxy(proxy);
    EXPECT_EQ(WebErrorOf([&] { client.Get(server.BaseUrl() + "/big"); }).Message(), QStringLiteral("N proxy..invalid 8080"));
}

TEST_F(WebClientTest, TheSoapTransportUsesTheSystemProxyConfiguration)
{
    server.SetFallback(TStandInAnswer::Ok("<ok/>", "text/xml"));
    // qgetenv gives a null array when the variable is unset. That lets the restore below tell an
    // unset variable from an empty one.
    const QByteArray saved = qgetenv("http_proxy");
    // Points the system proxy setting at the local server. The SOAP transport is given no proxy
    // directly, so it must pick this up.
    qputenv("http_proxy", QStringLiteral("http://127.0.0.1:%1").arg(server.Port()).toLatin1());
    THttpSoapTransport transport;
    const TWebResponse response =
        transport.Post(QStringLiteral("http://soap.invalid/arfolyamok.asmx"), "\"urn:x/Op\"", "<e/>");
    // The environment is restored before the checks, so later tests see the original proxy
    // setting.
    if (saved.isNull())
        qunsetenv("http_proxy");
    else
        qputenv("http_proxy", saved);
    EXPECT_EQ(response.StatusCode, 200);
    const TStandInRequest r = server.LastRequest();
    EXPECT_EQ(r.Method, QByteArray("POST"));
    // The absolute URL in the request line shows the request went through the proxy, like the
    // explicit-proxy test above.
    EXPECT_EQ(r.Target, QByteArray("http://soap.invalid/arfolyamok.asmx"));
    EXPECT_EQ(r.Header("SOAPAction"), QByteArray("\"urn:x/Op\""));
    EXPECT_EQ(r.Header("Content-Type"), QByteArray("text/xml; charset=utf-8"));
    EXPECT_EQ(r.Body, QByteArray("<e/>"));
}

TEST(WebClientTls, PeersAreVerifiedAgainstTrustedAuthorities)
{
    EnsureCoreApplication();
    // The whole test depends on TLS support, so it stops here if the platform has none.
    ASSERT_TRUE(TWebClient::TlsAvailable());
    const TTestCertificates certs = MakeTestCertificates();
    // The server presents its certificate together with the authority that signed it. Clients
    // trust it only after adding that authority.
    THttpStandIn server({certs.Server, certs.Authority}, certs.ServerKey);
    server.Serve("GET", "/stats/eurofxref/eurofxref-daily.xml", TStandInAnswer::Ok("<secure/>", "text/xml"));
    const QString url = server.BaseUrl() + "/stats/eurofxref/eurofxref-daily.xml";

    TWebClient untrusting;
    // A client with no added authority must fail the handshake with status 0 and a
    // certificate-related message.
    const EWebError e = WebErrorOf([&] { untrusting.Get(url); });
    EXPECT_EQ(e.HttpStatus(), 0);
    EXPECT_TRUE(e.Message().contains(QStringLiteral("certificate"), Qt::CaseInsensitive)) << e.Message().toStdString();

    for (TWebTlsProtocol protocol : {TWebTlsProtocol::SSLv23, TWebTlsProtocol::TLSv1_2}) {
        TWebClient trusting;
        trusting.SetTlsProtocol(protocol);
        // Adding the test authority is what makes verification succeed, under either protocol
        // setting.
        trusting.AddCaCertificates({certs.Authority});
        EXPECT_EQ(trusting.Get(url), QByteArray("<secure/>"));
    }
    // Two requests, one for each trusting client. The failed handshake above never got as far as a
    // request.
    EXPECT_EQ(server.RequestCount(), 2);

    // "TLS 1.2" means exactly 1.2: a server that speaks only 1.3 refuses it, "SSLv23" gets through.
    server.SetServerTlsProtocol(QSsl::TlsV1_3);
    // A client fixed to TLS 1.2 against a server that accepts only 1.3. No version is shared, so
    // the handshake fails.
    TWebClient exact;
    exact.SetTlsProtocol(TWebTlsProtocol::TLSv1_2);
    exact.AddCaCertificates({certs.Authority});
    EXPECT_EQ(WebErrorOf([&] { exact.Get(url); }).HttpStatus(), 0);
    // A client left at its default protocol setting negotiates with the same 1.3-only server and
    // succeeds.
    TWebClient negotiating;
    negotiating.AddCaCertificates({certs.Authority});
    EXPECT_EQ(negotiating.Get(url), QByteArray("<secure/>"));
    // And a 1.2-only server still serves the exact client.
    server.SetServerTlsProtocol(QSsl::TlsV1_2);
    // With the server limited to 1.2, a client fixed to 1.2 connects again.
    TWebClient exactAgain;
    exactAgain.SetTlsProtocol(TWebTlsProtocol::TLSv1_2);
    exactAgain.AddCaCertificates({certs.Authority});
    EXPECT_EQ(exactAgain.Get(url), QByteArray("<secure/>"));
}

} // namespace
