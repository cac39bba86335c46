/*
 * Runs an HTTP/1.1 server for tests in a thread of its own. THttpStandIn owns the thread and the
 * shared state, which the mutex guards: answers by method and path, the fallback, recorded
 * requests, bytes sent and the TLS protocol. THttpStandInWorker lives in that thread, accepts
 * plain or TLS sockets, buffers each connection's bytes, parses complete requests and writes the
 * answers. Each parsed request goes through AnswerFor, which records it and picks its answer under
 * the mutex, so a test may change answers while the server runs. The worker is listened on and
 * deleted inside the server thread through blocking queued calls.
 */
#include "tests/support/httpStandIn.h"

#include "tests/support/testCoreApp.h"

#include <QHash>
#include <QMetaObject>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <stdexcept>

namespace {

// Statuses not listed get the generic phrase "Status"; a non-empty TStandInAnswer::Reason replaces
// the phrase when the answer is written.
QByteArray StandardReason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 407: return "Proxy Authentication Required";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// A linear search that returns the first match only; the optional flag tells an absent header
// apart from one present with an empty value.
QByteArray FindHeader(const TStandInHeaders &headers, const QByteArray &name, bool *found = nullptr)
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            if (found)
                *found = true;
            return h.second;
        }
    if (found)
        *found = false;
    return {};
}

} // namespace

// Status stays 200 and Action stays Respond; Content-Type is the only header set, since OnData
// adds the framing headers when it writes the answer.
TStandInAnswer TStandInAnswer::Ok(const QByteArray &body, const QByteArray &contentType)
{
    TStandInAnswer a;
    a.Body = body;
    a.Headers = {{"Content-Type", contentType}};
    return a;
}

// Same as Ok with the status replaced, so the default 404 fallback carries a text/plain body.
TStandInAnswer TStandInAnswer::WithStatus(int status, const QByteArray &body, const QByteArray &contentType)
{
    TStandInAnswer a = Ok(body, contentType);
    a.Status = status;
    return a;
}

QByteArray TStandInRequest::Header(const QByteArray &name) const { return FindHeader(Headers, name); }

// Goes by the flag rather than the value, so a header sent with an empty value still counts as
// present.
bool TStandInRequest::HasHeader(const QByteArray &name) const
{
    bool found = false;
    FindHeader(Headers, name, &found);
    return found;
}

// Lives in the server thread: the listening socket and the open connections.
class THttpStandInWorker : public QTcpServer
{
public:
    // The chain decides the scheme for every connection: an empty chain means plain TCP.
    THttpStandInWorker(THttpStandIn &owner, const QList<QSslCertificate> &chain, const QSslKey &key)
        : fOwner(owner), fChain(chain), fKey(key)
    {
    }

    // Runs in the server thread. Handlers are disconnected before abort, so the disconnected
    // lambda neither touches the cleared maps nor schedules a deletion; the aborted sockets stay
    // children of the worker and are deleted with it.
    void CloseAll()
    {
        close();
        const QList<QTcpSocket *> sockets = fBuffers.keys();
        fBuffers.clear();
        fStreams.clear();
        for (QTcpSocket *socket : sockets) {
            QObject::disconnect(socket, nullptr, nullptr, nullptr);
            socket->abort();
        }
    }

protected:
    // Each socket is a child of the worker and so lives in the server thread; its handlers use the
    // socket as context, so they run there too and end with it.
    void incomingConnection(qintptr descriptor) override
    {
        QTcpSocket *socket = nullptr;
        if (fChain.isEmpty()) {
            socket = new QTcpSocket(this);
            socket->setSocketDescriptor(descriptor);
        } else {
            auto *tls = new QSslSocket(this);
            tls->setSocketDescriptor(descriptor);
            tls->setLocalCertificateChain(fChain);
            tls->setPrivateKey(fKey);
            tls->setPeerVerifyMode(QSslSocket::VerifyNone);
            // The protocol is read per accepted connection, so SetServerTlsProtocol affects only
            // connections accepted afterwards.
            tls->setProtocol(fOwner.ServerTlsProtocol());
            // A client that refuses the certificate just goes away.
            QObject::connect(tls, &QSslSocket::sslErrors, tls, [] {});
            tls->startServerEncryption();
            socket = tls;
        }
        // The empty buffer registers the socket; OnData ignores sockets that are not in the map.
        fBuffers.insert(socket, QByteArray());
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { OnData(socket); });
        // Each written batch is counted, then Feed tops up a pending chunked stream.
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket](qint64 count) {
            fOwner.AddBytesSent(count);
            Feed(socket);
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            fBuffers.remove(socket);
            fStreams.remove(socket);
            socket->deleteLater();
        });
    }

private:
    // A chunked answer still being written: the next chunk goes once the socket has
    // passed the previous ones on, so the server never holds more than a few.
    struct TStream
    {
        // The whole framed chunk (size line, data and CRLFs), written unchanged for each repeat.
        QByteArray Chunk;
        int Left = 0;
    };

    void Feed(QTcpSocket *socket)
    {
        const auto it = fStreams.find(socket);
        if (it == fStreams.end())
            return;
        // Refills while less than four chunks are queued. Example: a 1000-byte chunk with 3500
        // bytes pending gets one more write, reaching 4500, then waits until bytesWritten calls
        // Feed again. The terminating zero chunk follows the last repeat.
        while (it->Left > 0 && socket->bytesToWrite() < 4 * it->Chunk.size()) {
            socket->write(it->Chunk);
            if (--it->Left == 0)
                socket->write("0\r\n\r\n");
        }
        if (it->Left == 0)
            fStreams.erase(it);
    }

    // One byte of the body every interval; the socket's timer goes with the socket.
    static void Trickle(QTcpSocket *socket, const QByteArray &body, int intervalMs)
    {
        // The timer is a child of the socket, so it is deleted with it if the connection drops
        // mid-body.
        auto *timer = new QTimer(socket);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, body, sent = qsizetype(0)]() mutable {
            // Each tick writes the byte at the captured offset; an empty body writes nothing and
            // stops on the first tick.
            socket->write(body.mid(sent++, 1));
            if (sent >= body.size()) {
                timer->stop();
                timer->deleteLater();
            }
        });
        timer->start(intervalMs);
    }

    // Appends the new bytes and then handles every complete request in the buffer, so pipelined
    // requests are answered in order; an incomplete request stays buffered until more data
    // arrives.
    void OnData(QTcpSocket *socket)
    {
        auto it = fBuffers.find(socket);
        if (it == fBuffers.end())
            return;
        it.value() += socket->readAll();
        QByteArray &buffer = it.value();
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            // Lines are split on LF and trimmed, so CRLF and bare LF endings both parse; header
            // lines whose colon is missing or comes first are ignored.
            const QList<QByteArray> lines = buffer.left(end).split('\n');
            TStandInRequest request;
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.Method = first.value(0);
            request.Target = first.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon > 0)
                    request.Headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            }
            // A missing or unreadable Content-Length gives 0, so such a request has no body.
            const qsizetype length = request.Header("Content-Length").toLongLong();
            // Waits for the whole body before answering; end + 4 steps over the blank line.
            if (buffer.size() < end + 4 + length)
                return;
            request.Body = buffer.mid(end + 4, length);
            buffer.remove(0, end + 4 + length);

            QByteArray target = request.Target;
            if (target.startsWith("http://") || target.startsWith("https://")) {
                const qsizetype slash = target.indexOf('/', target.indexOf("//") + 2);
                target = slash < 0 ? QByteArray("/") : target.mid(slash);
            }
            const qsizetype question = target.indexOf('?');
            request.Path = question < 0 ? target : target.left(question);
            request.Query = question < 0 ? QByteArray() : target.mid(question + 1);

            // Records the request and chooses its answer under the owner's mutex.
            const TStandInAnswer answer = fOwner.AnswerFor(request);
            // Silent: the request is recorded but nothing is written; later pipelined requests are
            // still handled.
            if (answer.Action == TStandInAction::Silent)
                continue;
            if (answer.Action == TStandInAction::CloseEarly && answer.Body.isEmpty()) {
                socket->disconnectFromHost();
                return;
            }
            // The status line, then the answer's own headers, then the one framing header that the
            // action calls for.
            QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.Status) + ' '
                             + (answer.Reason.isEmpty() ? StandardReason(answer.Status) : answer.Reason) + "\r\n";
            for (const auto &h : answer.Headers)
                out += h.first + ": " + h.second + "\r\n";
            if (answer.Action == TStandInAction::CloseDelimited)
                out += "Connection: close\r\n";
            else if (answer.Action == TStandInAction::Chunked)
                out += "Transfer-Encoding: chunked\r\n";
            else
                out += "Content-Length: " + QByteArray::number(answer.Body.size()) + "\r\n";
            out += "\r\n";
            if (answer.Action == TStandInAction::Chunked) {
                socket->write(out);
                // Chunk size in hex: a 26-byte body gives "1a".
                const QByteArray size = QByteArray::number(answer.Body.size(), 16);
                // A Repeat of 0 or less sends only the terminating chunk, which is an empty body.
                if (answer.Repeat > 0) {
                    fStreams.insert(socket, {size + "\r\n" + answer.Body + "\r\n", answer.Repeat});
                    Feed(socket);
                } else {
                    socket->write("0\r\n\r\n");
                }
                continue;
            }
            if (answer.Action == TStandInAction::Trickle) {
                socket->write(out);
                Trickle(socket, answer.Body, answer.IntervalMs);
                continue;
            }
            if (answer.Action == TStandInAction::CloseEarly) {
                // The header announced the full length, so the client sees a body cut short; for
                // example, 10 bytes are announced and 5 are sent.
                out += answer.Body.left(answer.Body.size() / 2);
                socket->write(out);
                socket->disconnectFromHost();
                return;
            }
            out += answer.Body;
            socket->write(out);
            // CloseDelimited ends the body by closing the connection; Respond keeps the connection
            // open for further requests.
            if (answer.Action == TStandInAction::CloseDelimited) {
                socket->disconnectFromHost();
                return;
            }
        }
    }

    THttpStandIn &fOwner;
    QList<QSslCertificate> fChain;
    QSslKey fKey;
    QHash<QTcpSocket *, QByteArray> fBuffers;
    QHash<QTcpSocket *, TStream> fStreams;
};

THttpStandIn::THttpStandIn()
{
    EnsureCoreApplication();  // before any TLS type is touched
    Start({}, QSslKey());
}

THttpStandIn::THttpStandIn(const QList<QSslCertificate> &chain, const QSslKey &key) { Start(chain, key); }

// Throws when the loopback listen fails; otherwise fPort holds the port that the system chose.
void THttpStandIn::Start(const QList<QSslCertificate> &chain, const QSslKey &key)
{
    EnsureCoreApplication();
    fTls = !chain.isEmpty();
    fFallback = TStandInAnswer::WithStatus(404, "Not Found");
    fThread = std::make_unique<QThread>();
    fWorker = new THttpStandInWorker(*this, chain, key);
    fWorker->moveToThread(fThread.get());
    fThread->start();
    bool listening = false;
    // listen must run in the worker's thread, since the worker was moved there; the blocking call
    // waits for it, so listening is set before it is read.
    QMetaObject::invokeMethod(
        fWorker, [this, &listening] { listening = fWorker->listen(QHostAddress::LocalHost, 0); },
        Qt::BlockingQueuedConnection);
    if (!listening)
        throw std::runtime_error("the stand-in server cannot listen on 127.0.0.1");
    fPort = fWorker->serverPort();
}

// Closes and then deletes the worker in its own thread, waiting for each step, before stopping the
// thread, because the worker's sockets belong to that thread.
THttpStandIn::~THttpStandIn()
{
    QMetaObject::invokeMethod(fWorker, [this] { fWorker->CloseAll(); }, Qt::BlockingQueuedConnection);
    QMetaObject::invokeMethod(fWorker, [this] { delete fWorker; }, Qt::BlockingQueuedConnection);
    fThread->quit();
    fThread->wait();
}

QString THttpStandIn::BaseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(fTls ? QStringLiteral("https") : QStringLiteral("http")).arg(fPort);
}

// The key is the method, a space and the path; serving the same pair again replaces the earlier
// answer.
void THttpStandIn::Serve(const QByteArray &method, const QByteArray &path, const TStandInAnswer &answer)
{
    QMutexLocker lock(&fMutex);
    fAnswers[method + ' ' + path] = answer;
}

void THttpStandIn::SetFallback(const TStandInAnswer &answer)
{
    QMutexLocker lock(&fMutex);
    fFallback = answer;
}

// Returns a copy taken under the mutex, so the list may be read while the worker appends to it.
QList<TStandInRequest> THttpStandIn::Requests() const
{
    QMutexLocker lock(&fMutex);
    return fRequests;
}

int THttpStandIn::RequestCount() const
{
    QMutexLocker lock(&fMutex);
    return static_cast<int>(fRequests.size());
}

TStandInRequest THttpStandIn::LastRequest() const
{
    QMutexLocker lock(&fMutex);
    if (fRequests.isEmpty())
        throw std::runtime_error("the stand-in server received no request");
    return fRequests.last();
}

// Counts what the sockets report as written, including headers and chunk framing.
qint64 THttpStandIn::BytesSent() const
{
    QMutexLocker lock(&fMutex);
    return fBytesSent;
}

void THttpStandIn::AddBytesSent(qint64 count)
{
    QMutexLocker lock(&fMutex);
    fBytesSent += count;
}

// Every request is recorded before the lookup, including those answered Silent or by the fallback;
// the match uses Path, never the query.
TStandInAnswer THttpStandIn::AnswerFor(const TStandInRequest &request)
{
    QMutexLocker lock(&fMutex);
    fRequests.append(request);
    const auto it = fAnswers.find(request.Method + ' ' + request.Path);
    return it == fAnswers.end() ? fFallback : it->second;
}

void THttpStandIn::SetServerTlsProtocol(QSsl::SslProtocol protocol)
{
    QMutexLocker lock(&fMutex);
    fServerProtocol = protocol;
}

QSsl::SslProtocol THttpStandIn::ServerTlsProtocol() const
{
    QMutexLocker lock(&fMutex);
    return fServerProtocol;
}
