#pragma once
// A loopback TCP relay that counts the round trips between clients and a server.
// Point a client at 127.0.0.1:Port() and the relay forwards every byte both ways
// to the server's port; each answer of the server to what the client sent since
// the last answer counts one round trip (the exchanges a client waits for). It can
// also stop passing on the server's answers, as a connection whose answers are lost.

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <memory>
#include <thread>

class TRoundTripRelay
{
public:
    // Listens on an ephemeral loopback port; raises std::runtime_error when it cannot.
    explicit TRoundTripRelay(quint16 serverPort);
    ~TRoundTripRelay();
    TRoundTripRelay(const TRoundTripRelay &) = delete;
    TRoundTripRelay &operator=(const TRoundTripRelay &) = delete;

    quint16 Port() const { return fPort; }
    // Round trips of every connection since the start or the last Reset().
    qint64 RoundTrips() const { return fRoundTrips.load(); }
    void Reset() { fRoundTrips.store(0); }

    // From now on the server's bytes on the connections open now are dropped: their
    // calls wait for an answer that never comes. Later connections are relayed as usual.
    void SilenceServer();

    // "127.0.0.1/<Port()>:<path>": a database name that goes through the relay.
    QString DatabaseName(const QString &path) const;

private:
    void Run();

    quint16 fServerPort;
    quint16 fPort = 0;
    int fListen = -1;
    int fWake[2] = {-1, -1};
    std::atomic<qint64> fRoundTrips{0};
    std::atomic<int> fSilenced{0}; // silence requests carried out
    std::thread fThread;
};
