#pragma once
// Client of the maker's PDF e-signature service: a signing token for a tax
// number, the upload of a PDF, the download of the signed copy over the local
// file, and the deletion of the signed copy on the server. JSON over https.
//
// Result codes: 200 success; the answer's "error_code" for an "ERROR" answer;
// the HTTP status when the request failed (0 when no answer arrived); 0 otherwise.
//
// The service's base address and the ordering page come from the program's own
// ini file, section [Web Addresses], keys SignService and SignOrderPage.

#include <QJsonObject>
#include <QString>

#include <memory>

class TWebClient;

inline const QString SignServiceKey = QStringLiteral("SignService");
inline const QString SignOrderPageKey = QStringLiteral("SignOrderPage");
inline const QString DefaultSignServiceBase = QStringLiteral("https://alairas.quenlor.hu");
inline const QString DefaultSignOrderPage = QStringLiteral("https://www.quenlor.hu/e-alairas-megrendeles");

// The signing service's base address (no trailing "/") and the ordering page.
QString SignServiceBase();
QString SignOrderPage();
// An empty text restores the built-in address; an address that is not a plain
// http/https base (page) is refused with false and the address stays.
bool SetSignServiceBase(const QString &address);
bool SetSignOrderPage(const QString &address);
// Reads both from the ini file `iniFileName`; a missing or empty key keeps the
// built-in address, an invalid one raises an Exception naming the key.
void LoadSignServiceAddresses(const QString &iniFileName);
void ResetSignServiceAddresses();

// The file in the program's folder that switches the diagnostic lines on.
inline const QString SignLogFileName = QStringLiteral("quenloreszamla.log");

class TQuenlorSignServerObject
{
public:
    // The service at `baseAddress`; the proxy of the user settings when they enable one.
    explicit TQuenlorSignServerObject(const QString &baseAddress = SignServiceBase());
    ~TQuenlorSignServerObject();
    TQuenlorSignServerObject(const TQuenlorSignServerObject &) = delete;
    TQuenlorSignServerObject &operator=(const TQuenlorSignServerObject &) = delete;

    int GetToken(const QString &ATaxID);
    // limit - used; 0 with errorCode set when the service says no or the request failed.
    int GetUsage(const QString &ATaxID, int &errorCode);
    int SignPDF(const QString &ATaxID, const QString &APDFFile, const QString &Password, bool deletable);
    // The signed PDF over APDFFile (written through a temporary file and renamed).
    int GetSignedPDF(const QString &ATaxID, const QString &APDFFile);
    int DeleteSignedFileOnServer();

    // SHA-1 of the token in lower-case hex, without characters 7, 5, 3 and 1,
    // the first 32 of the rest, reversed.
    static QString TokenMagic(const QString &ASignToken);
    // The object's values as JSON; the token is masked.
    QString ToJson() const;

    const QString &SignedFileURL() const { return FSignedFileURL; }
    int SignLeft() const { return FSignLeft; }
    int SignLimit() const { return FSignLimit; }
    int SignUsed() const { return fSignUsed; }
    bool HasToken() const { return !FSignToken.isEmpty(); }
    // The web client, for its timeout and trust anchors.
    TWebClient &WebClient() const { return *fHttp; }

private:
    // Sends the request. True for a 2xx answer (its body in `answer`); otherwise
    // false with `code` the status, 0 when no answer arrived. Web failures of a
    // logged method write its error line.
    bool Send(const QByteArray &method, const QString &url, const QByteArray &body, const QByteArray &contentType,
              const QString &logName, QByteArray &answer, int &code);
    // Parses the answer into FSuperObject: 200 for "SUCCESS", "error_code" for "ERROR", else 0.
    int ParseAnswer(const QByteArray &answer);
    int AnswerInt(const QString &name) const;
    QString AnswerString(const QString &name) const;
    // Only https addresses, or addresses of the service's own origin, are fetched.
    bool IsSignedFileAddressAllowed(const QString &url) const;

    QString fBaseAddress;
    QString FSignToken;
    int FSignLeft = 0;
    int FSignLimit = 0;
    int fSignUsed = 0;
    QString FSignedFileURL;
    std::unique_ptr<TWebClient> fHttp;
    QJsonObject FSuperObject;
    QString fLastContentType;  // of the last 2xx answer
};

// The whole signing of APDFFile for the tax number: token, upload, download over
// the file and, when Deletable, deletion of the signed copy on the server.
// Code ends as 200 on success; otherwise ErrorText says what failed.
void SignPdfFile(const QString &ATaxID, const QString &APDFFile, QString &SignedURL, int &Code, QString &ErrorText,
                 bool Deletable, const QString &Password);

// The texts of the result codes.
QString SignTokenErrorText(const QString &taxID, int code);
QString SignErrorText(const QString &taxID, int code);
QString SignedFileErrorText(int code);
