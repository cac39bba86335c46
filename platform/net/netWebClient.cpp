#include "platform/net/netWebClient.h"

#include "platform/rtl/rtlResStrings.h"
#include "platform/rtl/rtlStopRequest.h"

#include <QEventLoop>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>

const QString TWebClient::DefaultUserAgent = QStringLiteral("Mozilla/3.0 (compatible; Indy Library)");
const QString TWebClient::DefaultAccept = QStringLiteral("text/html, */*");

QByteArray TWebResponse::Header(const QByteArray &name) const
{
    for (const auto &h : Headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

QString TWebResponse::StatusLine() const
{
    QString line = QStringLiteral("HTTP/1.1 %1").arg(StatusCode);
    if (!ReasonPhrase.isEmpty())
        line += QLatin1Char(' ') + QString::fromLatin1(ReasonPhrase);
    return line;
}

namespace {

// Proxies from the system configuration (the proxy environment variables).
class TSystemProxyFactory : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        return QNetworkProxyFactory::systemProxyForQuery(query);
    }
};

bool IsTransportError(QNetworkReply::NetworkError error)
{
    // Qt groups its codes: below 100 the connection itself failed.
    return error > QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError;
}

// Largest part of the body that Qt's network thread hands over before it is read:
// the answer never piles up in memory ahead of the size check.
constexpr qint64 ReadBufferSize = 256 * 1024;

// The error naming the proxy when the proxy is what failed, else empty. Qt reports
// a proxy name that does not resolve as the source's host not found (before any
// connection starts), a closed proxy port of a plain request as the connection
// refused, and the other failures of the proxy as its own or unknown network errors.
QString ProxyFailure(const QNetworkProxy &proxy, QNetworkReply::NetworkError error, bool startedConnecting,
                     const QString &reason)
{
    if (proxy.type() == QNetworkProxy::NoProxy || proxy.type() == QNetworkProxy::DefaultProxy)
        return QString();
    const QStringList where = {proxy.hostName(), QString::number(proxy.port())};
    if (error == QNetworkReply::HostNotFoundError && !startedConnecting)
        return ResStringFmt(rsWebProxyNotFound, where);
    const bool proxysOwn = (error >= QNetworkReply::ProxyConnectionRefusedError && error <= QNetworkReply::UnknownProxyError)
                           || error == QNetworkReply::UnknownNetworkError
                           || (error == QNetworkReply::ConnectionRefusedError && proxy.type() == QNetworkProxy::HttpProxy);
    return proxysOwn ? ResStringFmt(rsWebProxyFailed, where + QStringList{reason}) : QString();
}

} // namespace

TWebClient::TWebClient()
    : fManager(std::make_unique<QNetworkAccessManager>()),
      fUserAgent(DefaultUserAgent),
      fAccept(DefaultAccept)
{
    fManager->setCookieJar(new QNetworkCookieJar(fManager.get()));
    fManager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    fManager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

TWebClient::~TWebClient() = default;

void TWebClient::SetProxy(const TWebProxySettings &proxy)
{
    fProxy = proxy;
    fUseSystemProxy = false;
    fManager->setProxyFactory(nullptr);
    if (proxy.IsSet())
        fManager->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, proxy.Host,
                                         static_cast<quint16>(proxy.Port), proxy.User, proxy.Password));
    else
        fManager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

void TWebClient::SetUseSystemProxy(bool value)
{
    fUseSystemProxy = value;
    if (value) {
        fProxy = TWebProxySettings();
        fManager->setProxyFactory(new TSystemProxyFactory);
    } else {
        SetProxy(fProxy);
    }
}

QNetworkProxy TWebClient::ProxyFor(const QUrl &address) const
{
    if (fUseSystemProxy)
        return QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(address))
            .value(0, QNetworkProxy(QNetworkProxy::NoProxy));
    return fManager->proxy();
}

bool TWebClient::TlsAvailable() { return QSslSocket::supportsSsl(); }

void TWebClient::AddCaCertificates(const QList<QSslCertificate> &certificates)
{
    fExtraCaCertificates += certificates;
}

QByteArray TWebClient::Get(const QString &url)
{
    TWebResponse response = Execute("GET", url, QByteArray(), THttpHeaders());
    if (response.StatusCode < 200 || response.StatusCode > 299)
        throw EWebError(response.StatusLine(), response.StatusCode);
    return response.Body;
}

void TWebClient::Get(const QString &url, QIODevice &target)
{
    const QByteArray body = Get(url);
    if (target.write(body) != body.size())
        throw EWebError(QStringLiteral("Cannot write the downloaded data: %1").arg(target.errorString()));
}

TWebResponse TWebClient::Post(const QString &url, const QByteArray &body, const THttpHeaders &headers)
{
    return Execute("POST", url, body, headers);
}

TWebResponse TWebClient::Delete(const QString &url)
{
    return Execute("DELETE", url, QByteArray(), THttpHeaders());
}

TWebResponse TWebClient::Execute(const QByteArray &method, const QString &url, const QByteArray &body,
                                 const THttpHeaders &headers)
{
    fLastResponse = TWebResponse();
    if (StopRequested())
        throw EWebError(QString::fromUtf8(StopRequestedText));
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    // Only web addresses: a downloaded or configured text never opens a local file.
    if (!address.isValid() || address.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw EWebError(QStringLiteral("Invalid web address: %1").arg(url));

    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    if (!fCookiesEnabled) {
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    }
    request.setRawHeader("User-Agent", fUserAgent.toUtf8());
    bool hasAccept = false;
    for (const auto &h : headers) {
        request.setRawHeader(h.first, h.second);
        hasAccept = hasAccept || h.first.compare("Accept", Qt::CaseInsensitive) == 0;
    }
    if (!hasAccept && !fAccept.isEmpty())
        request.setRawHeader("Accept", fAccept.toUtf8());

    if (scheme == QLatin1String("https")) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setProtocol(fTlsProtocol == TWebTlsProtocol::TLSv1_2 ? QSsl::TlsV1_2 : QSsl::TlsV1_2OrLater);
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (!fExtraCaCertificates.isEmpty())
            tls.setCaCertificates(QSslConfiguration::systemCaCertificates() + fExtraCaCertificates);
        request.setSslConfiguration(tls);
    }

    QNetworkReply *reply = nullptr;
    if (method == "GET")
        reply = fManager->get(request);
    else if (method == "POST")
        reply = fManager->post(request, body);
    else
        reply = fManager->sendCustomRequest(request, method, body);
    std::unique_ptr<QNetworkReply> owner(reply);
    reply->setReadBufferSize(ReadBufferSize);

    QEventLoop loop;
    bool timedOut = false;
    auto timeOut = [&] {
        timedOut = true;
        reply->abort();
    };
    // Silence and the whole request are timed apart: a source that trickles its
    // answer keeps the first one from firing, never the second.
    QTimer idle;
    idle.setSingleShot(true);
    QObject::connect(&idle, &QTimer::timeout, &loop, timeOut);
    QTimer total;
    total.setSingleShot(true);
    QObject::connect(&total, &QTimer::timeout, &loop, timeOut);
    auto restart = [&] {
        if (fTimeoutMs > 0)
            idle.start(fTimeoutMs);
    };
    QStringList tlsErrors;
    bool startedConnecting = false;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::socketStartedConnecting, &loop, [&] { startedConnecting = true; });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, restart);
    QObject::connect(reply, &QNetworkReply::uploadProgress, &loop, restart);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, restart);
    // The body is taken as it arrives, so an answer over the limit stops at the limit.
    // It is kept in the parts it came in and joined once at the end: a buffer grown
    // as it fills would be copied on the way and held twice.
    QList<QByteArray> parts;
    qint64 received = 0;
    bool tooLarge = false;
    QString unreadable;
    auto overLimit = [&](qint64 size) { return fMaxAnswerSize > 0 && size > fMaxAnswerSize; };
    auto take = [&] {
        if (tooLarge || !unreadable.isEmpty() || !reply->isOpen())
            return;
        QByteArray part = reply->readAll();
        if (overLimit(received + part.size())) {
            tooLarge = true;
            parts.clear();
            reply->abort();
            return;
        }
        received += part.size();
        if (!part.isEmpty()) {
            part.squeeze();  // readAll leaves room for more
            parts.append(std::move(part));
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        bool known = false;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && overLimit(announced) && !tooLarge) {
            tooLarge = true;
            reply->abort();
        }
    });
    // An answer that arrived but cannot be read (its decompression failed) ends the
    // request at once: Qt reports it and would go on waiting for the buffer to drain.
    QObject::connect(reply, &QNetworkReply::errorOccurred, &loop, [&](QNetworkReply::NetworkError error) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (tooLarge || timedOut || IsTransportError(error) || status < 200 || status > 299)
            return;
        unreadable = reply->errorString();
        parts.clear();
        loop.quit();
    });
    QObject::connect(reply, &QNetworkReply::sslErrors, &loop, [&](const QList<QSslError> &errors) {
        for (const QSslError &e : errors)
            tlsErrors << e.errorString();
    });
    if (TStopNotifier *stop = StopNotifier())
        QObject::connect(stop, &TStopNotifier::Requested, &loop, [&] { reply->abort(); });
    restart();
    if (fTotalTimeoutMs > 0)
        total.start(fTotalTimeoutMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    idle.stop();
    total.stop();
    // A stop request breaks the transfer off; the loop also ends early when the
    // application quits, and an unfinished answer is never taken for a whole one
    // (an unreadable answer ends the loop early on purpose).
    const bool stopped = StopRequested() || (!reply->isFinished() && unreadable.isEmpty());
    if (!reply->isFinished())
        reply->abort();

    TWebResponse response;
    response.StatusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.ReasonPhrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    response.Headers = reply->rawHeaderPairs();
    take();
    if (parts.size() == 1) {
        response.Body = parts.takeFirst();
    } else if (parts.size() > 1) {
        response.Body.reserve(received);
        for (QByteArray &part : parts) {
            response.Body += part;
            part = QByteArray();
        }
        parts.clear();
    }
    fLastResponse = response;

    const QNetworkReply::NetworkError error = reply->error();
    if (stopped)
        throw EWebError(QString::fromUtf8(StopRequestedText), response.StatusCode);
    if (tooLarge)
        throw EWebError(ResStringFmt(rsWebAnswerTooLarge, {QString::number(fMaxAnswerSize)}), response.StatusCode);
    if (timedOut)
        throw EWebError(ResString(rsWebReadTimedOut));
    if (!unreadable.isEmpty())
        throw EWebError(unreadable, response.StatusCode);
    if (error == QNetworkReply::NoError)
        return response;
    const QString proxyFailure = ProxyFailure(ProxyFor(address), error, startedConnecting, reply->errorString());
    if (!proxyFailure.isEmpty())
        throw EWebError(proxyFailure, response.StatusCode);
    if (!IsTransportError(error) && response.StatusCode > 0)
        return response;  // an HTTP answer; the caller judges its status

    QString message = reply->errorString();
    for (const QString &e : tlsErrors)
        if (!message.contains(e))
            message += QStringLiteral("; ") + e;
    throw EWebError(message);
}
