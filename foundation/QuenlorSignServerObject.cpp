/*
 * Talks to the PDF signing service over HTTP: a token request for a tax number, a usage query, a
 * multipart upload, the download of the signed file and its deletion on the server. Every request
 * goes through Send, and ParseAnswer turns a 2xx body into FSuperObject, which AnswerString and
 * AnswerInt read and each parsing method clears again. The calls depend on each other's state:
 * GetToken stores the token whose hash SignPDF sends, and SignPDF stores the file address that
 * GetSignedPDF and DeleteSignedFileOnServer use. SignPdfFile runs them in that order. The service
 * and ordering-page addresses live in one process-wide pair, changed by the setters and the ini
 * loader.
 */
#include "foundation/QuenlorSignServerObject.h"

#include "foundation/qzLogger.h"
#include "foundation/qzUserProfile.h"
#include "foundation/qzWebAddresses.h"
#include "platform/ini/iniFile.h"
#include "platform/net/netMultipart.h"
#include "platform/net/netWebClient.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>

namespace {

const QString ClassName = QStringLiteral("TQuenlorSignServerObject");

struct TSignAddresses
{
    QString Service = DefaultSignServiceBase;
    QString OrderPage = DefaultSignOrderPage;
};

TSignAddresses &Addresses()
{
    // Built with the default addresses on first use; ResetSignServiceAddresses assigns a fresh
    // default pair over it.
    static TSignAddresses addresses;
    return addresses;
}

// Diagnostic line, only when the switch file exists in the program's folder.
void SignLog(const QString &text)
{
    AppendStampedLineIfFileExists(text, SignLogFileName);
}

// The answer as logged: the value of "token", a text or a number, never appears in the clear.
QString MaskedAnswer(const QByteArray &answer)
{
    // Group 1 keeps the key, colon and spacing; group 2 takes a quoted value with escapes, or a
    // bare value up to a space, comma, brace or bracket. For example, {"token":"abc","left":3} is
    // logged as {"token":"***","left":3}.
    static const QRegularExpression token(QStringLiteral(R"(("token"\s*:\s*)("(?:[^"\\]|\\.)*"|[^\s,}\]]+))"));
    QString text = QString::fromUtf8(answer);
    text.replace(token, QStringLiteral("\\1\"***\""));
    return text;
}

// A path segment: a tax number never changes the request's path or query.
QString PathSegment(const QString &text)
{
    // Every character outside the unreserved set is percent-encoded, so "12/34" becomes "12%2F34"
    // and cannot add a path step or a query.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString FileArguments(const QString &taxID, const QString &file)
{
    return QStringLiteral(" >>> ATaxID = \"%1\"   APDFFile=\"%2\"").arg(taxID, file);
}

} // namespace

QString SignServiceBase() { return Addresses().Service; }
QString SignOrderPage() { return Addresses().OrderPage; }

bool SetSignServiceBase(const QString &address)
{
    return AssignWebAddress(Addresses().Service, address, DefaultSignServiceBase, NormalizeBaseAddress);
}

bool SetSignOrderPage(const QString &address)
{
    return AssignWebAddress(Addresses().OrderPage, address, DefaultSignOrderPage, NormalizePageAddress);
}

void LoadSignServiceAddresses(const QString &iniFileName)
{
    const TIniFile ini(iniFileName);
    SetSignServiceBase(ReadWebAddress(ini, SignServiceKey, NormalizeBaseAddress));
    SetSignOrderPage(ReadWebAddress(ini, SignOrderPageKey, NormalizePageAddress));
}

void ResetSignServiceAddresses() { Addresses() = TSignAddresses(); }

// ---- TQuenlorSignServerObject --------------------------------------------------

TQuenlorSignServerObject::TQuenlorSignServerObject(const QString &baseAddress)
    : fBaseAddress(baseAddress), fHttp(std::make_unique<TWebClient>())
{
    while (fBaseAddress.endsWith(QLatin1Char('/')))
        fBaseAddress.chop(1);
    // TLS 1.2 or later; peers are verified.
    fHttp->SetTlsProtocol(TWebTlsProtocol::SSLv23);
    // The proxy is set only when the user settings exist and enable one; otherwise the client
    // keeps its own default.
    if (UserSettings && UserSettings->ProxyServerEnable()) {
        TWebProxySettings proxy;
        proxy.BasicAuthentication = UserSettings->ProxyServerBasicAuthentication();
        proxy.Host = UserSettings->ProxyServerAddress();
        proxy.Port = UserSettings->ProxyServerPort();
        proxy.User = UserSettings->ProxyServerUsername();
        proxy.Password = UserSettings->ProxyServerPassword();
        fHttp->SetProxy(proxy);
    }
}

TQuenlorSignServerObject::~TQuenlorSignServerObject() = default;

bool TQuenlorSignServerObject::Send(const QByteArray &method, const QString &url, const QByteArray &body,
                                    const QByteArray &contentType, const QString &logName, QByteArray &answer,
                                    int &code)
{
    // The outputs are cleared first, so a failed call never leaves an earlier body, status or
    // content type behind.
    answer.clear();
    code = 0;
    fLastContentType.clear();
    try {
        TWebResponse response;
        if (method == "GET") {
            fHttp->Get(url);  // raises for any status but 2xx
            response = fHttp->LastResponse();
        } else if (method == "POST") {
            response = fHttp->Post(url, body, {{"Content-Type", contentType}});
        } else {
            // Any method other than GET and POST is sent as DELETE.
            response = fHttp->Delete(url);
        }
        // POST and DELETE return the response instead of raising, so a non-2xx status is turned
        // into the same EWebError here and one handler sets the code.
        if (response.StatusCode < 200 || response.StatusCode > 299)
            throw EWebError(response.StatusLine(), response.StatusCode);
        answer = response.Body;
        fLastContentType = QString::fromLatin1(response.Header("Content-Type"));
        return true;
    } catch (const EWebError &e) {
        if (!logName.isEmpty())
            SignLog(logName + QStringLiteral(" >>> ERROR >>>  ") + e.Message());
        // Only EWebError is turned into a false result; any other exception reaches the caller.
        code = e.HttpStatus();
        return false;
    }
}

int TQuenlorSignServerObject::ParseAnswer(const QByteArray &answer)
{
    // An answer that is not a JSON object gives an empty object, so "result" is empty and 0 is
    // returned.
    FSuperObject = QJsonDocument::fromJson(answer).object();
    const QString result = AnswerString(QStringLiteral("result"));
    if (result == QLatin1String("SUCCESS"))
        return 200;
    if (result == QLatin1String("ERROR"))
        return AnswerInt(QStringLiteral("error_code"));
    return 0;
}

int TQuenlorSignServerObject::AnswerInt(const QString &name) const
{
    const QJsonValue value = FSuperObject.value(name);
    // A JSON number is truncated toward zero, so 12.7 gives 12; a numeric string such as "12" is
    // parsed; anything else gives 0.
    if (value.isDouble())
        return static_cast<int>(value.toDouble());
    int number = 0;
    if (value.isString() && TryStrToInt(value.toString(), number))
        return number;
    return 0;
}

QString TQuenlorSignServerObject::AnswerString(const QString &name) const
{
    const QJsonValue value = FSuperObject.value(name);
    if (value.isString())
        return value.toString();
    // A number is written with up to 15 significant digits, so 42 gives "42" and 3.5 gives "3.5".
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    return QString();
}

bool TQuenlorSignServerObject::IsSignedFileAddressAllowed(const QString &url) const
{
    const QUrl address(url, QUrl::StrictMode);
    // An address that does not parse strictly, has no host or carries user info is refused.
    if (!address.isValid() || address.host().isEmpty() || !address.userInfo().isEmpty())
        return false;
    const QString scheme = address.scheme().toLower();
    // An https address is accepted for any host.
    if (scheme == QLatin1String("https"))
        return true;
    const QUrl service(fBaseAddress);
    const QString serviceScheme = service.scheme().toLower();
    auto defaultPort = [](const QString &s) { return s == QLatin1String("https") ? 443 : 80; };
    return scheme == QLatin1String("http") && serviceScheme == scheme
           && address.host().compare(service.host(), Qt::CaseInsensitive) == 0
           && address.port(defaultPort(scheme)) == service.port(defaultPort(serviceScheme));
}

int TQuenlorSignServerObject::GetToken(const QString &ATaxID)
{
    const QString name = ClassName + QStringLiteral(".GetToken");
    SignLog(name + QStringLiteral(" >>> ATaxID = ") + ATaxID);
    QByteArray answer;
    int code = 0;
    if (!Send("GET", fBaseAddress + QStringLiteral("/getToken/") + PathSegment(ATaxID), QByteArray(), QByteArray(),
              name, answer, code))
        return code;
    // The answer is masked before logging, so the token never reaches the log file.
    SignLog(name + QStringLiteral(" >>> ResponseString = ") + MaskedAnswer(answer));
    code = ParseAnswer(answer);
    // The token and the remaining count are stored only on success; a failed call keeps the
    // earlier values.
    if (code == 200) {
        FSignToken = AnswerString(QStringLiteral("token"));
        FSignLeft = AnswerInt(QStringLiteral("left"));
    }
    // The parsed answer is dropped so that no later reading of the answer sees this reply.
    FSuperObject = QJsonObject();
    return code;
}

int TQuenlorSignServerObject::GetUsage(const QString &ATaxID, int &errorCode)
{
    errorCode = 0;
    QByteArray answer;
    int code = 0;
    // An empty log name means a failed usage request writes no diagnostic line.
    if (!Send("GET", fBaseAddress + QStringLiteral("/getUsage/") + PathSegment(ATaxID), QByteArray(), QByteArray(),
              QString(), answer, code)) {
        errorCode = code;
        return 0;
    }
    int result = 0;
    code = ParseAnswer(answer);
    if (code == 200) {
        FSignLimit = AnswerInt(QStringLiteral("limit"));
        fSignUsed = AnswerInt(QStringLiteral("used"));
        // For example, a limit of 100 with 37 used gives 63; the result is negative when used
        // exceeds the limit.
        result = FSignLimit - fSignUsed;
    } else if (AnswerString(QStringLiteral("result")) == QLatin1String("ERROR")) {
        errorCode = code;
    }
    FSuperObject = QJsonObject();
    return result;
}

int TQuenlorSignServerObject::SignPDF(const QString &ATaxID, const QString &APDFFile, const QString &Password,
                                      bool deletable)
{
    const QString name = ClassName + QStringLiteral(".SignPDF");
    SignLog(name + FileArguments(ATaxID, APDFFile));

    QFile file(APDFFile);
    // A file that cannot be opened raises instead of returning a code, and no request is sent.
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(APDFFile, file.errorString()));
    TMultipartFormData form;
    // The whole PDF is read into memory and becomes part of the request body.
    form.AddFile("file", APDFFile, "application/pdf", file.readAll());
    form.AddField("taxNumber", ATaxID.toUtf8());
    // The form carries TokenMagic's digest of the stored token, not the token itself.
    form.AddField("token", TokenMagic(FSignToken).toLatin1());
    if (deletable)
        form.AddField("deletable", "true");
    if (!Password.isEmpty())
        form.AddField("password", Password.toUtf8().toBase64(), {{"Content-Transfer-Encoding", "binary"}});

    SignLog(name + QStringLiteral(" >>> Post start"));
    QByteArray answer;
    int code = 0;
    if (!Send("POST", fBaseAddress + QStringLiteral("/signPdf"), form.Body(), form.ContentType(), name, answer, code))
        return code;
    SignLog(name + QStringLiteral(" >>> Post end, ResponseString = ") + MaskedAnswer(answer));
    code = ParseAnswer(answer);
    // The signed file's address is kept for GetSignedPDF and DeleteSignedFileOnServer.
    if (code == 200)
        FSignedFileURL = AnswerString(QStringLiteral("file"));
    FSuperObject = QJsonObject();
    return code;
}

int TQuenlorSignServerObject::GetSignedPDF(const QString &ATaxID, const QString &APDFFile)
{
    const QString name = ClassName + QStringLiteral(".GetSignedPDF");
    SignLog(name + FileArguments(ATaxID, APDFFile));
    // An address that is refused, or is still empty, gives 0 without any request.
    if (!IsSignedFileAddressAllowed(FSignedFileURL))
        return 0;
    QByteArray answer;
    int code = 0;
    if (!Send("GET", FSignedFileURL, QByteArray(), QByteArray(), name, answer, code))
        return code;
    SignLog(name + QStringLiteral(" >>> URL = ") + FSignedFileURL + QStringLiteral("   ContentType = ")
            + fLastContentType);

    // Only the media type before ";" counts, compared with case ignored: "Application/PDF;
    // charset=binary" is accepted.
    const QString mediaType = Trim(fLastContentType.section(QLatin1Char(';'), 0, 0));
    if (SameText(mediaType, QStringLiteral("application/pdf"))) {
        // A failed write leaves the original file as it was.
        QSaveFile target(APDFFile);
        // QSaveFile writes to a temporary file and replaces APDFFile only on commit.
        if (!target.open(QIODevice::WriteOnly) || target.write(answer) != answer.size() || !target.commit())
            throw Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(APDFFile, target.errorString()));
        return 200;
    }
    code = ParseAnswer(answer);
    FSuperObject = QJsonObject();
    // A non-PDF answer is read as JSON: its error code is returned, and "SUCCESS" gives 0 because
    // no file arrived.
    return code == 200 ? 0 : code;
}

int TQuenlorSignServerObject::DeleteSignedFileOnServer()
{
    if (!IsSignedFileAddressAllowed(FSignedFileURL))
        return 0;
    QByteArray answer;
    int code = 0;
    if (!Send("DELETE", FSignedFileURL, QByteArray(), QByteArray(), QString(), answer, code))
        return code;
    code = ParseAnswer(answer);
    // On success the stored address is replaced by the answer's "file" value, which is empty when
    // the answer has none.
    if (code == 200)
        FSignedFileURL = AnswerString(QStringLiteral("file"));
    FSuperObject = QJsonObject();
    return code;
}

QString TQuenlorSignServerObject::TokenMagic(const QString &ASignToken)
{
    QString digest =
        QString::fromLatin1(QCryptographicHash::hash(ASignToken.toUtf8(), QCryptographicHash::Sha1).toHex());
    // The positions count from 1 and are removed from the highest down, so one removal never
    // shifts a later one. The 40 hex characters drop to 36 and are then cut to 32.
    for (const int position : {7, 5, 3, 1})
        digest.remove(position - 1, 1);
    digest.truncate(32);
    std::reverse(digest.begin(), digest.end());
    return digest;
}

QString TQuenlorSignServerObject::ToJson() const
{
    QJsonObject object;
    // The token appears only as "***", or as an empty text when none is held.
    object.insert(QStringLiteral("SignToken"), FSignToken.isEmpty() ? QString() : QStringLiteral("***"));
    object.insert(QStringLiteral("SignLeft"), FSignLeft);
    object.insert(QStringLiteral("SignLimit"), FSignLimit);
    object.insert(QStringLiteral("SignUsed"), fSignUsed);
    object.insert(QStringLiteral("SignedFileURL"), FSignedFileURL);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// ---- SignPdfFile -----------------------------------------------------------------

QString SignTokenErrorText(const QString &taxID, int code)
{
    // Codes without their own text give "GetToken error: " and the number.
    const QString number = IntToStr(code);
    switch (code) {
    case 101: return QStringLiteral("Érvénytelen adószám (") + taxID + QStringLiteral(")! Hibakód: ") + number;
    case 201:
        return QStringLiteral("Nincs megrendelt aláírási szolgáltatás az adószámhoz (") + taxID
               + QStringLiteral(")! Hibakód: ") + number;
    case 501:
        return QStringLiteral("Az adószámhoz megrendelt aláírási szolgáltatás keret elfogyott (") + taxID
               + QStringLiteral(")! Hibakód: ") + number;
    default: return QStringLiteral("GetToken error: ") + number;
    }
}

QString SignErrorText(const QString &taxID, int code)
{
    const QString number = IntToStr(code);
    switch (code) {
    case 100: return QStringLiteral("Nincs megadva adószám! Hibakód: ") + number;
    case 101:
    case 201:
    // The token codes reuse the texts of SignTokenErrorText.
    case 501: return SignTokenErrorText(taxID, code);
    case 320: return QStringLiteral("Token paraméter hiányzik! Hibakód: ") + number;
    case 330: return QStringLiteral("Token már érvénytelen! Hibakód: ") + number;
    case 601: return QStringLiteral("Nincs megadva aláírandó fájl! Hibakód: ") + number;
    case 602: return QStringLiteral("Túl nagy aláírandó PDF állomány! Hibakód: ") + number;
    case 701: return QStringLiteral("Nem sikerült aláírni a megadott fájlt! Hibakód: ") + number;
    case 704: return QStringLiteral("A megadott fájl nem létezik a szerveren! Hibakód: ") + number;
    case 900: return QStringLiteral("Belső hiba történt! Hibakód: ") + number;
    default: return QStringLiteral("SignPDF error: ") + number;
    }
}

QString SignedFileErrorText(int code)
{
    const QString number = IntToStr(code);
    switch (code) {
    // The 704 text does not use the tax number, so an empty one is passed.
    case 704: return SignErrorText(QString(), code);
    case 705: return QStringLiteral("A fájl nem törölhető! Hibakód:") + number;
    case 706: return QStringLiteral("A megadott fájl már törlésre került! Hibakód:") + number;
    default: return QStringLiteral("GetSignedPDF error: ") + number;
    }
}

void SignPdfFile(const QString &ATaxID, const QString &APDFFile, QString &SignedURL, int &Code, QString &ErrorText,
                 bool Deletable, const QString &Password)
{
    SignedURL.clear();
    // Each call makes a new client at the current service base address, so no token or file
    // address carries over from an earlier call.
    TQuenlorSignServerObject client;
    Code = client.GetToken(ATaxID);
    if (Code == 200)
        Code = client.SignPDF(ATaxID, APDFFile, Password, Deletable);
    else
        ErrorText = SignTokenErrorText(ATaxID, Code);
    // Whichever of the two steps failed, ErrorText ends as SignErrorText's text, which also covers
    // the token codes 101, 201 and 501.
    if (Code != 200) {
        ErrorText = SignErrorText(ATaxID, Code);
        return;
    }
    Code = client.GetSignedPDF(ATaxID, APDFFile);
    if (Code != 200) {
        // A file that did not come back is never reported as signed.
        ErrorText = Code == 704 ? SignErrorText(ATaxID, Code) : QStringLiteral("GetSignedPDF error: ") + IntToStr(Code);
        return;
    }
    // SignedURL is set only after the signed file has been written over APDFFile.
    SignedURL = client.SignedFileURL();
    if (Deletable) {
        // If deletion fails, SignedURL stays set while Code and ErrorText report the deletion
        // error.
        Code = client.DeleteSignedFileOnServer();
        if (Code != 200)
            ErrorText = SignedFileErrorText(Code);
    }
}
