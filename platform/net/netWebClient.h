#pragma once
// Synchronous web client: GET into a buffer or a device, POST (SOAP 1.1, forms), DELETE.
// The caller's thread waits in a local event loop that delivers no user input,
// bounded by an inactivity timeout and a total time limit. Failures raise
// EWebError with the HTTP status (0 when no answer arrived) and the status line,
// the socket error text or one of the platform's web messages (rtlResStrings).

#include "platform/rtl/rtlExceptions.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QString>

#include <memory>

class QIODevice;
class QNetworkAccessManager;
class QNetworkProxy;
class QUrl;

using THttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// TLS protocol choice for "https" addresses. Peers are always verified.
enum class TWebTlsProtocol {
    SSLv23,  // negotiate: TLS 1.2 or later
    TLSv1_2  // exactly TLS 1.2
};

// A proxy handed in by the caller; an empty host means no proxy.
struct TWebProxySettings
{
    QString Host;
    int Port = 0;
    QString User;
    QString Password;
    bool BasicAuthentication = false;

    bool IsSet() const { return !Host.isEmpty(); }
};

struct TWebResponse
{
    int StatusCode = 0;
    QByteArray ReasonPhrase;
    THttpHeaders Headers;
    QByteArray Body;

    // The first header of that name (case-insensitive), empty when absent.
    QByteArray Header(const QByteArray &name) const;
    // "HTTP/1.1 404 Not Found"
    QString StatusLine() const;
};

class TWebClient
{
public:
    static const QString DefaultUserAgent;  // "Mozilla/3.0 (compatible; Indy Library)"
    static const QString DefaultAccept;     // "text/html, */*"
    static constexpr int DefaultTimeoutMs = 60000;
    static constexpr int DefaultTotalTimeoutMs = 10 * 60 * 1000;

    TWebClient();
    ~TWebClient();
    TWebClient(const TWebClient &) = delete;
    TWebClient &operator=(const TWebClient &) = delete;

    QString UserAgent() const { return fUserAgent; }
    void SetUserAgent(const QString &value) { fUserAgent = value; }
    QString Accept() const { return fAccept; }
    void SetAccept(const QString &value) { fAccept = value; }

    // Longest wait without any progress of the transfer, in milliseconds; 0 waits for ever.
    int TimeoutMs() const { return fTimeoutMs; }
    void SetTimeoutMs(int value) { fTimeoutMs = value; }
    // Longest time a request may take as a whole, in milliseconds, however steadily the
    // answer trickles in; it ends with the inactivity timeout's error. 0 waits for ever.
    int TotalTimeoutMs() const { return fTotalTimeoutMs; }
    void SetTotalTimeoutMs(int value) { fTotalTimeoutMs = value; }

    // Largest answer body taken, in bytes after any decompression, counted as they
    // arrive (with or without an announced length); a longer one is cut off and
    // raises EWebError, having held no more than the limit. 0: no limit (the default).
    qint64 MaxAnswerSize() const { return fMaxAnswerSize; }
    void SetMaxAnswerSize(qint64 value) { fMaxAnswerSize = value; }

    // Cookies are kept for the client's lifetime and sent back; on by default.
    bool CookiesEnabled() const { return fCookiesEnabled; }
    void SetCookiesEnabled(bool value) { fCookiesEnabled = value; }

    // The caller's proxy; replaces the system configuration.
    const TWebProxySettings &Proxy() const { return fProxy; }
    void SetProxy(const TWebProxySettings &proxy);
    // Use the system proxy configuration (proxy environment variables) instead.
    void SetUseSystemProxy(bool value);

    // Applies to "https" addresses only.
    TWebTlsProtocol TlsProtocol() const { return fTlsProtocol; }
    void SetTlsProtocol(TWebTlsProtocol value) { fTlsProtocol = value; }
    // Whether the TLS library could be loaded ("https" addresses fail without it).
    static bool TlsAvailable();
    // Trust anchors added to the system CA store (a private certificate authority).
    void AddCaCertificates(const QList<QSslCertificate> &certificates);

    // GET; the body of a 2xx answer. Any other status raises EWebError.
    QByteArray Get(const QString &url);
    // GET; writes the body of a 2xx answer to `target`.
    void Get(const QString &url, QIODevice &target);

    // POST; returns the answer whatever its status. Raises only when no answer arrived.
    TWebResponse Post(const QString &url, const QByteArray &body, const THttpHeaders &headers);
    // DELETE; returns the answer whatever its status. Raises only when no answer arrived.
    TWebResponse Delete(const QString &url);

    // The answer of the last request (also after a status error).
    const TWebResponse &LastResponse() const { return fLastResponse; }

private:
    TWebResponse Execute(const QByteArray &method, const QString &url, const QByteArray &body,
                         const THttpHeaders &headers);
    // The proxy that carries a request to `address` (type NoProxy when none).
    QNetworkProxy ProxyFor(const QUrl &address) const;

    std::unique_ptr<QNetworkAccessManager> fManager;
    QString fUserAgent;
    QString fAccept;
    int fTimeoutMs = DefaultTimeoutMs;
    int fTotalTimeoutMs = DefaultTotalTimeoutMs;
    qint64 fMaxAnswerSize = 0;
    bool fCookiesEnabled = true;
    bool fUseSystemProxy = false;
    TWebProxySettings fProxy;
    TWebTlsProtocol fTlsProtocol = TWebTlsProtocol::SSLv23;
    QList<QSslCertificate> fExtraCaCertificates;
    TWebResponse fLastResponse;
};
