/*
 * Relays loopback TCP connections from one poll-driven thread. Each accepted client gets its own
 * connection to the server port, and bytes are copied both ways; every server reply that follows
 * client data counts one round trip. The thread is steered through a pipe, one byte per command: 0
 * stops it and 1 silences the server side of the pairs open at that moment. fSilenced tells
 * SilenceServer that the command was carried out.
 */
#include "tests/support/roundTripRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Port and address are in network byte order; port 0 lets bind pick a free port.
sockaddr_in Loopback(quint16 port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Disables Nagle's algorithm so small protocol messages are passed on at once instead of being
// held back.
void NoDelay(int fd)
{
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// Writes everything; false when the peer is gone.
bool WriteAll(int fd, const char *p, ssize_t n)
{
    while (n > 0) {
        // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE.
        const ssize_t w = ::send(fd, p, static_cast<size_t>(n), MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= w;
    }
    return true;
}

struct TPair
{
    int client = -1;
    int server = -1;
    bool clientSpokeLast = false;
    bool silenced = false; // the server's bytes are dropped
};

} // namespace

TRoundTripRelay::TRoundTripRelay(quint16 serverPort) : fServerPort(serverPort)
{
    fListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback(0);
    socklen_t len = sizeof a;
    // Any failing step closes the listening socket and throws with errno's text; getsockname reads
    // back the port that bind chose.
    if (fListen < 0 || ::bind(fListen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(fListen, 16) != 0
        || ::getsockname(fListen, reinterpret_cast<sockaddr *>(&a), &len) != 0 || ::pipe2(fWake, O_CLOEXEC) != 0) {
        const std::string why = std::strerror(errno);
        if (fListen >= 0)
            ::close(fListen);
        throw std::runtime_error("round-trip relay: " + why);
    }
    fPort = ntohs(a.sin_port);
    // The thread starts last, once the sockets and fPort are ready.
    fThread = std::thread([this] { Run(); });
}

// Byte 0 makes Run leave its loop and close every pair; the listening socket and pipe are closed
// only after join, when Run no longer polls them.
TRoundTripRelay::~TRoundTripRelay()
{
    const char stop = 0;
    (void)!::write(fWake[1], &stop, 1);
    fThread.join();
    ::close(fListen);
    ::close(fWake[0]);
    ::close(fWake[1]);
}

void TRoundTripRelay::SilenceServer()
{
    // Takes the count before sending the command, so the wait ends only once Run has handled this
    // request.
    const int done = fSilenced.load();
    const char silence = 1;
    (void)!::write(fWake[1], &silence, 1);
    // Back when the relay has silenced the connections.
    while (fSilenced.load() == done)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

QString TRoundTripRelay::DatabaseName(const QString &path) const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(fPort).arg(path);
}

void TRoundTripRelay::Run()
{
    std::vector<TPair> pairs;
    std::vector<char> buffer(65536);
    auto closePair = [](TPair &p) {
        ::close(p.client);
        ::close(p.server);
        p.client = p.server = -1;
    };
    for (;;) {
        // The poll list is rebuilt on every pass: entries 0 and 1 are the pipe and the listener,
        // and pair i has its client at 2 + 2i and its server at 3 + 2i.
        std::vector<pollfd> fds{{fWake[0], POLLIN, 0}, {fListen, POLLIN, 0}};
        for (const TPair &p : pairs) {
            fds.push_back({p.client, POLLIN, 0});
            fds.push_back({p.server, POLLIN, 0});
        }
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // A command is handled on its own; other ready sockets stay readable and the next poll
        // reports them again.
        if (fds[0].revents) {
            char command = 0;
            if (::read(fWake[0], &command, 1) != 1 || command == 0)
                break;
            for (TPair &p : pairs)
                p.silenced = true;
            ++fSilenced;
            continue;
        }
        for (size_t i = 0; i < pairs.size(); ++i) {
            TPair &p = pairs[i];
            for (int side = 0; side < 2; ++side) {
                // Skips the server side once the client side has closed the pair in this pass.
                if (p.client < 0 || !fds[2 + 2 * i + side].revents)
                    continue;
                const bool fromClient = side == 0;
                const ssize_t n = ::recv(fromClient ? p.client : p.server, buffer.data(), buffer.size(), 0);
                // End of stream or an error on either side closes both sockets; the pair is
                // removed after the loop, so the poll indexes stay valid.
                if (n <= 0) {
                    closePair(p);
                    continue;
                }
                // An answer after the client spoke ends one round trip. A client's
                // requests that wait for no answer (a statement's release) are
                // answered together with its next request, so they add none.
                if (!fromClient && p.silenced)
                    continue;
                // Only the first server read after client data counts: an answer split over two
                // reads counts 1, because clientSpokeLast is false by the second read.
                if (!fromClient && p.clientSpokeLast)
                    ++fRoundTrips;
                p.clientSpokeLast = fromClient;
                if (!WriteAll(fromClient ? p.server : p.client, buffer.data(), n))
                    closePair(p);
            }
        }
        std::erase_if(pairs, [](const TPair &p) { return p.client < 0; });
        if (fds[1].revents & POLLIN) {
            TPair p;
            p.client = ::accept4(fListen, nullptr, nullptr, SOCK_CLOEXEC);
            if (p.client < 0)
                continue;
            p.server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_in target = Loopback(fServerPort);
            // When the server cannot be reached, the accepted client is dropped at once.
            if (p.server < 0 || ::connect(p.server, reinterpret_cast<const sockaddr *>(&target), sizeof target) != 0) {
                ::close(p.client);
                if (p.server >= 0)
                    ::close(p.server);
                continue;
            }
            NoDelay(p.client);
            NoDelay(p.server);
            pairs.push_back(p);
        }
    }
    for (TPair &p : pairs)
        closePair(p);
}
