#pragma once
// A small HTTP/1.1 stand-in server on 127.0.0.1 with a random port. It runs in a
// thread of its own, so a synchronous client waiting in the test's thread is
// answered. It serves bodies by method and path, records every request, and can
// answer any status, close early, stay silent, stream a long chunked answer or
// trickle one byte at a time; with a certificate it speaks TLS.

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

#include <map>
#include <memory>

class QThread;
class THttpStandInWorker;

using TStandInHeaders = QList<QPair<QByteArray, QByteArray>>;

enum class TStandInAction {
    Respond,         // status, headers, Content-Length and body; the connection stays open
    CloseDelimited,  // no Content-Length: the body ends when the server closes the connection
    CloseEarly,      // announces the whole body, sends half of it and closes (nothing at all for an empty body)
    Silent,          // reads the request and never answers
    Chunked,         // chunked transfer coding: the body Repeat times over, written as the client takes it
    Trickle          // Content-Length, then the body one byte every IntervalMs
};

struct TStandInAnswer
{
    int Status = 200;
    QByteArray Reason;  // empty: a standard phrase for the status
    TStandInHeaders Headers;
    QByteArray Body;
    TStandInAction Action = TStandInAction::Respond;
    int Repeat = 1;      // Chunked: how many times the body is sent (a long answer never held whole)
    int IntervalMs = 0;  // Trickle: the pause before each byte

    static TStandInAnswer Ok(const QByteArray &body, const QByteArray &contentType);
    static TStandInAnswer WithStatus(int status, const QByteArray &body = QByteArray(),
                                 const QByteArray &contentType = "text/plain");
};

struct TStandInRequest
{
    QByteArray Method;
    QByteArray Target;  // as sent on the request line (absolute through a proxy)
    QByteArray Path;    // without the query, still percent-encoded
    QByteArray Query;   // after "?", still percent-encoded
    TStandInHeaders Headers;
    QByteArray Body;

    // The first header of that name (case-insensitive), empty when absent.
    QByteArray Header(const QByteArray &name) const;
    bool HasHeader(const QByteArray &name) const;
};

class THttpStandIn
{
public:
    THttpStandIn();
    // TLS server with this certificate (chain: leaf first) and key.
    THttpStandIn(const QList<QSslCertificate> &chain, const QSslKey &key);
    ~THttpStandIn();
    THttpStandIn(const THttpStandIn &) = delete;
    THttpStandIn &operator=(const THttpStandIn &) = delete;

    quint16 Port() const { return fPort; }
    // "http://127.0.0.1:<port>" or "https://..."; no trailing "/".
    QString BaseUrl() const;

    // The answer for a method and path (no query). Unknown paths get the fallback, 404 at first.
    void Serve(const QByteArray &method, const QByteArray &path, const TStandInAnswer &answer);
    void SetFallback(const TStandInAnswer &answer);

    QList<TStandInRequest> Requests() const;
    int RequestCount() const;
    // The last request; raises when there was none.
    TStandInRequest LastRequest() const;
    // Bytes of answers handed to the network so far, over every connection.
    qint64 BytesSent() const;

    // TLS versions the server accepts from the next connection on (all secure ones at first).
    void SetServerTlsProtocol(QSsl::SslProtocol protocol);

    // Used by the worker thread.
    TStandInAnswer AnswerFor(const TStandInRequest &request);
    void AddBytesSent(qint64 count);
    QSsl::SslProtocol ServerTlsProtocol() const;

private:
    void Start(const QList<QSslCertificate> &chain, const QSslKey &key);

    mutable QMutex fMutex;
    std::map<QByteArray, TStandInAnswer> fAnswers;
    TStandInAnswer fFallback;
    QList<TStandInRequest> fRequests;
    qint64 fBytesSent = 0;
    QSsl::SslProtocol fServerProtocol = QSsl::SecureProtocols;
    bool fTls = false;
    quint16 fPort = 0;
    std::unique_ptr<QThread> fThread;
    THttpStandInWorker *fWorker = nullptr;
};
