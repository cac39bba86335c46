/*
 * Tests the client of a remote PDF signing service: TQuenlorSignServerObject, and SignPdfFile,
 * which chains getting a token, uploading, downloading the signed copy and, if asked, deleting it
 * on the server. THttpStandIn answers on a local address; each test maps a method and path to a
 * TStandInAnswer and then inspects the requests it recorded. The SignServerTest fixture points the
 * service base at that server and writes a small PDF to sign, and TearDown restores the built-in
 * addresses. The tests cover code and error mapping, the multipart upload, usage counts, path
 * encoding, refusing foreign addresses, timeouts, logging with the token masked, certificate
 * checks, and overrides from the ini file.
 */
#include "foundation/QuenlorSignServerObject.h"

#include "platform/net/netWebClient.h"
#include "tests/foundation/zvTestFiles.h"
#include "tests/support/httpStandIn.h"
#include "tests/support/testCoreApp.h"
#include "tests/support/webFixtures.h"
#include "tests/support/zvQtPrinters.h"

#include <QElapsedTimer>

namespace {

const QString TaxID = QStringLiteral("12345678901");
const QByteArray Original = "%PDF-1.4 original";
const QByteArray Signed = "%PDF-1.4 signed by the service";
// A successful token answer; "left" is the number of signatures remaining, which SignLeft reports.
const QByteArray TokenOk = R"({"result":"SUCCESS","token":"tok-secret-123","left":5})";

// A JSON body with the given HTTP status, 200 unless stated.
TStandInAnswer JsonAnswer(const QByteArray &body, int status = 200)
{
    return TStandInAnswer::WithStatus(status, body, "application/json");
}

class SignServerTest : public TProgramFolderTest
{
protected:
    void SetUp() override
    {
        TProgramFolderTest::SetUp();
        EnsureCoreApplication();
        // The test stops if the service base does not accept the local server's address.
        ASSERT_TRUE(SetSignServiceBase(server.BaseUrl()));
        fPdf = Path(QStringLiteral("report.pdf"));
        WriteFileBytes(fPdf, Original);
    }
    void TearDown() override
    {
        ResetSignServiceAddresses();
        TProgramFolderTest::TearDown();
    }
    // The signed copy lies on the same server, so the download and delete go to the same origin.
    QByteArray SignedUrl() const { return server.BaseUrl().toUtf8() + "/files/signed-1.pdf"; }
    QByteArray SignOk() const { return R"({"result":"SUCCESS","file":")" + SignedUrl() + R"("})"; }

    THttpStandIn server;
    QString fPdf;
};

} // namespace

TEST_F(SignServerTest, SignPdfFileAnswersTable)
{
    const TStandInAnswer pdf = TStandInAnswer::Ok(Signed, "application/pdf");
    const TStandInAnswer deleted = JsonAnswer(R"({"result":"SUCCESS","file":"gone"})");
    // Each row scripts the four answers; an empty answer marks a step the case must not reach. A
    // JSON error_code, as a number or a string, becomes the code together with a fixed message, an
    // HTTP failure gives "<step> error: <status>", and a non-JSON answer gives code 0.
    const struct
    {
        const char *name;
        TStandInAnswer token, sign, download, remove;
        bool deletable;
        int code;
        QString error;
        bool signedFile;  // the local file holds the signed copy
        bool url;         // SignedURL holds the address of the signed copy
    } cases[] = {
        {"signed, kept on the server", JsonAnswer(TokenOk), JsonAnswer(SignOk()), pdf, deleted, false, 200, "", true,
         true},
        {"signed and deleted", JsonAnswer(TokenOk), JsonAnswer(SignOk()), pdf, deleted, true, 200, "", true, true},
        {"token refused", JsonAnswer(R"({"result":"ERROR","error_code":101})"), {}, {}, {}, false, 101,
         "Érvénytelen adószám (12345678901)! Hibakód: 101", false, false},
        {"no service ordered", JsonAnswer(R"({"result":"ERROR","error_code":"201"})"), {}, {}, {}, false, 201,
         "Nincs megrendelt aláírási szolgáltatás az adószámhoz (12345678901)! Hibakód: 201", false, false},
        {"token 5xx", JsonAnswer("oops", 500), {}, {}, {}, false, 500, "SignPDF error: 500", false, false},
        {"token 4xx", JsonAnswer("no", 403), {}, {}, {}, false, 403, "SignPDF error: 403", false, false},
        {"token answer not JSON", TStandInAnswer::Ok("<html/>", "text/html"), {}, {}, {}, false, 0,
         "SignPDF error: 0", false, false},
        {"upload too large", JsonAnswer(TokenOk), JsonAnswer(R"({"result":"ERROR","error_code":602})"), {}, {},
         false, 602, "Túl nagy aláírandó PDF állomány! Hibakód: 602", false, false},
        {"upload 5xx", JsonAnswer(TokenOk), JsonAnswer("", 503), {}, {}, false, 503, "SignPDF error: 503", false,
         false},
        {"download JSON error", JsonAnswer(TokenOk), JsonAnswer(SignOk()),
         JsonAnswer(R"({"result":"ERROR","error_code":704})"), {}, false, 704,
         "A megadott fájl nem létezik a szerveren! Hibakód: 704", false, false},
        {"download 4xx", JsonAnswer(TokenOk), JsonAnswer(SignOk()), JsonAnswer("", 404), {}, false, 404,
         "GetSignedPDF error: 404", false, false},
        {"delete refused", JsonAnswer(TokenOk), JsonAnswer(SignOk()), pdf,
         JsonAnswer(R"({"result":"ERROR","error_code":706})"), true, 706,
         "A megadott fájl már törlésre került! Hibakód:706", true, true},
        {"delete 5xx", JsonAnswer(TokenOk), JsonAnswer(SignOk()), pdf, JsonAnswer("", 502), true, 502,
         "GetSignedPDF error: 502", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the unsigned bytes, since an earlier case may have replaced them.
        WriteFileBytes(fPdf, Original);
        server.Serve("GET", "/getToken/12345678901", c.token);
        server.Serve("POST", "/signPdf", c.sign);
        server.Serve("GET", "/files/signed-1.pdf", c.download);
        server.Serve("DELETE", "/files/signed-1.pdf", c.remove);
        // Only requests after this point belong to the current case.
        const int before = server.RequestCount();

        // Filled in beforehand to show that a failed call empties it.
        QString url = QStringLiteral("left over");
        int code = -1;
        QString error;
        SignPdfFile(TaxID, fPdf, url, code, error, c.deletable, QString());
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(FileBytes(fPdf), c.signedFile ? Signed : Original);
        EXPECT_EQ(url, c.url ? QString::fromUtf8(SignedUrl()) : QString());
        const QList<TStandInRequest> requests = server.Requests().mid(before);
        const bool deleteSent = !requests.isEmpty() && requests.last().Method == "DELETE";
        // DELETE goes out only after a successful download of a deletable file; a refused or
        // failed delete still leaves the signed file and its address, but reports that code and
        // error.
        EXPECT_EQ(deleteSent, c.deletable && c.signedFile);
    }
}

TEST_F(SignServerTest, TheUploadSendsTheFormInOrder)
{
    server.Serve("GET", "/getToken/12345678901", JsonAnswer(TokenOk));
    server.Serve("POST", "/signPdf", JsonAnswer(SignOk()));
    TQuenlorSignServerObject client(server.BaseUrl());
    // GetToken returns the HTTP status and keeps the token for the upload.
    ASSERT_EQ(client.GetToken(TaxID), 200);
    EXPECT_EQ(client.SignLeft(), 5);
    ASSERT_EQ(client.SignPDF(TaxID, fPdf, QStringLiteral("jelszó"), true), 200);
    EXPECT_EQ(client.SignedFileURL(), QString::fromUtf8(SignedUrl()));

    const TStandInRequest post = server.LastRequest();
    const QByteArray type = post.Header("Content-Type");
    ASSERT_TRUE(type.startsWith("multipart/form-data; boundary=")) << type.constData();
    // Each part is introduced by "--" and the boundary taken from Content-Type.
    const QByteArray boundary = "--" + type.mid(type.indexOf('=') + 1);
    // The file part comes first, with the bare file name; after it come the tax number, the token
    // in its TokenMagic form rather than as received, deletable, and the password in encoded form
    // with binary transfer encoding.
    const QByteArray expected =
        boundary + "\r\n"
        "Content-Disposition: form-data; name=\"file\"; filename=\"report.pdf\"\r\n"
        "Content-Type: application/pdf\r\n\r\n" + Original + "\r\n" +
        boundary + "\r\nContent-Disposition: form-data; name=\"taxNumber\"\r\n\r\n12345678901\r\n" +
        boundary + "\r\nContent-Disposition: form-data; name=\"token\"\r\n\r\n"
                   "c24feeba440123dd4bf452a25bb4bb35\r\n" +
        boundary + "\r\nContent-Disposition: form-data; name=\"deletable\"\r\n\r\ntrue\r\n" +
        boundary + "\r\nContent-Disposition: form-data; name=\"password\"\r\n"
                   "Content-Transfer-Encoding: binary\r\n\r\namVsc3rDsw==\r\n" +
        boundary + "--\r\n";
    EXPECT_EQ(post.Body, expected);

    // Without deletable and password those parts are left out.
    ASSERT_EQ(client.SignPDF(TaxID, fPdf, QString(), false), 200);
    EXPECT_FALSE(server.LastRequest().Body.contains("name=\"deletable\""));
    EXPECT_FALSE(server.LastRequest().Body.contains("name=\"password\""));
}

TEST_F(SignServerTest, UsageTokenMagicAndDownloadAddress)
{
    // This is the value that the upload sent in its token field.
    EXPECT_EQ(TQuenlorSignServerObject::TokenMagic(QStringLiteral("tok-secret-123")),
              QStringLiteral("c24feeba440123dd4bf452a25bb4bb35"));

    TQuenlorSignServerObject client(server.BaseUrl());
    int errorCode = -1;
    server.Serve("GET", "/getUsage/12345678901", JsonAnswer(R"({"result":"SUCCESS","limit":100,"used":42})"));
    // The remaining count is limit minus used: 100 - 42 = 58, with error code 0.
    EXPECT_EQ(client.GetUsage(TaxID, errorCode), 58);
    EXPECT_EQ(errorCode, 0);
    server.Serve("GET", "/getUsage/12345678901", JsonAnswer(R"({"result":"ERROR","error_code":501})"));
    // A JSON error gives 0 and its error_code; an HTTP failure gives 0 and the status.
    EXPECT_EQ(client.GetUsage(TaxID, errorCode), 0);
    EXPECT_EQ(errorCode, 501);
    server.Serve("GET", "/getUsage/12345678901", JsonAnswer("", 500));
    EXPECT_EQ(client.GetUsage(TaxID, errorCode), 0);
    EXPECT_EQ(errorCode, 500);

    // A tax number stays one path segment.
    client.GetUsage(QStringLiteral("1/../x?y"), errorCode);
    // "/" and "?" are percent-encoded, so the tax number cannot change the path or add a query.
    EXPECT_EQ(server.LastRequest().Path, QByteArray("/getUsage/1%2F..%2Fx%3Fy"));

    // A plain-http address of another origin is not fetched.
    server.Serve("GET", "/getToken/12345678901", JsonAnswer(TokenOk));
    // The signed copy is said to lie at a plain-http address on another port.
    server.Serve("POST", "/signPdf", JsonAnswer(R"({"result":"SUCCESS","file":"http://localhost:1/x.pdf"})"));
    ASSERT_EQ(client.GetToken(TaxID), 200);
    ASSERT_EQ(client.SignPDF(TaxID, fPdf, QString(), false), 200);
    const int before = server.RequestCount();
    // Both calls return 0 without any request, and the local file keeps its original bytes.
    EXPECT_EQ(client.GetSignedPDF(TaxID, fPdf), 0);
    EXPECT_EQ(client.DeleteSignedFileOnServer(), 0);
    EXPECT_EQ(server.RequestCount(), before);
    EXPECT_EQ(FileBytes(fPdf), Original);
    // The raw token is kept out of the JSON form of the client.
    EXPECT_FALSE(client.ToJson().contains(QStringLiteral("tok-secret-123")));
}

TEST_F(SignServerTest, ASilentServiceTimesOutWithCodeZero)
{
    // A Silent answer is never sent, so only the client's timeout ends the call.
    TStandInAnswer silent;
    silent.Action = TStandInAction::Silent;
    server.Serve("GET", "/getToken/12345678901", silent);
    TQuenlorSignServerObject client(server.BaseUrl());
    client.WebClient().SetTimeoutMs(300);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(client.GetToken(TaxID), 0);
    EXPECT_FALSE(client.HasToken());
    // With a 300 ms timeout, the 5 s bound shows the call did not wait for a longer default.
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST_F(SignServerTest, DiagnosticLinesOnlyWithTheLogFileAndWithoutTheToken)
{
    server.Serve("GET", "/getToken/12345678901", JsonAnswer(TokenOk));
    server.Serve("POST", "/signPdf", JsonAnswer(SignOk()));
    server.Serve("GET", "/files/signed-1.pdf", TStandInAnswer::Ok(Signed, "application/pdf"));
    QString url;
    int code = 0;
    QString error;
    const QString log = Path(SignLogFileName);
    SignPdfFile(TaxID, fPdf, url, code, error, false, QString());
    ASSERT_EQ(code, 200);
    // Lines are logged only into an existing log file, so the first call creates none.
    EXPECT_FALSE(QFile::exists(log));

    // An empty log file is enough to turn logging on.
    WriteFileBytes(log, QByteArray());
    WriteFileBytes(fPdf, Original);
    SignPdfFile(TaxID, fPdf, url, code, error, false, QString());
    ASSERT_EQ(code, 200);
    // Makes the next run fail at the token step, so an error line is logged.
    server.Serve("GET", "/getToken/12345678901", JsonAnswer("", 500));
    SignPdfFile(TaxID, fPdf, url, code, error, false, QString());
    const QString text = QString::fromUtf8(FileBytes(log));
    EXPECT_FALSE(text.contains(QStringLiteral("tok-secret-123"))) << text.toStdString();
    const QString pdf = QStringLiteral("\"") + fPdf + QStringLiteral("\"");
    // The token in the logged answer appears as "***", and each step logs its arguments and the
    // server's reply.
    for (const QString &line : {
             QStringLiteral("\tTQuenlorSignServerObject.GetToken >>> ATaxID = 12345678901\r\n"),
             QStringLiteral("\tTQuenlorSignServerObject.GetToken >>> ResponseString = "
                            "{\"result\":\"SUCCESS\",\"token\":\"***\",\"left\":5}\r\n"),
             QStringLiteral("\tTQuenlorSignServerObject.SignPDF >>> ATaxID = \"12345678901\"   APDFFile=") + pdf,
             QStringLiteral("\tTQuenlorSignServerObject.SignPDF >>> Post start\r\n"),
             QStringLiteral("\tTQuenlorSignServerObject.SignPDF >>> Post end, ResponseString = ") +
                 QString::fromUtf8(SignOk()),
             QStringLiteral("\tTQuenlorSignServerObject.GetSignedPDF >>> ATaxID = \"12345678901\"   APDFFile=") + pdf,
             QStringLiteral("\tTQuenlorSignServerObject.GetSignedPDF >>> URL = ") + QString::fromUtf8(SignedUrl()) +
                 QStringLiteral("   ContentType = application/pdf\r\n"),
             QStringLiteral("\tTQuenlorSignServerObject.GetToken >>> ERROR >>>  HTTP/1.1 500"),
         })
        EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\n" << text.toStdString();

    // A token sent as a number is masked as well.
    server.Serve("GET", "/getToken/12345678901",
                 JsonAnswer(R"({"result":"SUCCESS","token": 98765432101 ,"left":5})"));
    SignPdfFile(TaxID, fPdf, url, code, error, false, QString());
    const QString numeric = QString::fromUtf8(FileBytes(log));
    EXPECT_FALSE(numeric.contains(QStringLiteral("98765432101"))) << numeric.toStdString();
    // A numeric token is replaced by a quoted "***", with the spaces around it kept.
    EXPECT_TRUE(numeric.contains(QStringLiteral("{\"result\":\"SUCCESS\",\"token\": \"***\" ,\"left\":5}")))
        << numeric.toStdString();
}

TEST(SignServerTls, TheServiceIsReachedOnlyWithATrustedCertificate)
{
    EnsureCoreApplication();
    ASSERT_TRUE(TWebClient::TlsAvailable());
    const TTestCertificates certs = MakeTestCertificates();
    // Serves HTTPS with a chain signed by the test authority.
    THttpStandIn server({certs.Server, certs.Authority}, certs.ServerKey);
    server.Serve("GET", "/getToken/12345678901", JsonAnswer(TokenOk));

    TQuenlorSignServerObject untrusting(server.BaseUrl());
    // A client that has not been given the test authority fails the handshake, so GetToken returns
    // 0 and keeps no token.
    EXPECT_EQ(untrusting.GetToken(TaxID), 0);
    EXPECT_FALSE(untrusting.HasToken());

    TQuenlorSignServerObject trusting(server.BaseUrl());
    // Adding the authority to the client's CA certificates lets the same request succeed.
    trusting.WebClient().AddCaCertificates({certs.Authority});
    EXPECT_EQ(trusting.GetToken(TaxID), 200);
    EXPECT_TRUE(trusting.HasToken());
}

TEST(SignServiceAddresses, ProgramIniOverridesTheBuiltInAddresses)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("zorvant.ini"));
    // Both keys are read from the "Web Addresses" section.
    WriteFileBytes(ini, "[Web Addresses]\r\nSignService=http://127.0.0.1:8080/\r\n"
                        "SignOrderPage=https://shop.example/order?item=sign\r\n");
    LoadSignServiceAddresses(ini);
    // The trailing slash is removed from the base address.
    EXPECT_EQ(SignServiceBase(), QStringLiteral("http://127.0.0.1:8080"));
    EXPECT_EQ(SignOrderPage(), QStringLiteral("https://shop.example/order?item=sign"));
    ResetSignServiceAddresses();
    EXPECT_EQ(SignServiceBase(), DefaultSignServiceBase);

    WriteFileBytes(ini, "[Web Addresses]\r\nSignOrderPage=file:///etc/passwd\r\n");
    // A file: address is refused: loading throws and the order page stays at its default.
    EXPECT_THROW(LoadSignServiceAddresses(ini), Exception);
    EXPECT_EQ(SignOrderPage(), DefaultSignOrderPage);
}
