/*
 * Resolves a host name to IPv4 text through a process-wide resolver pointer. When no resolver is
 * installed, calls fall to a static object that asks the system resolver and throws EResolverError
 * if the lookup fails or yields no IPv4 address. SetHostResolver swaps the pointer and returns the
 * previous one so that a caller can restore it.
 */
#include "platform/net/netHostResolver.h"

#include "platform/rtl/rtlExceptions.h"

#include <QHostAddress>
#include <QHostInfo>

namespace {

// Blocking lookup through the system resolver.
class TSystemHostResolver final : public THostResolver
{
public:
    QString ResolveHostIPv4(const QString &host) override
    {
        const QHostInfo info = QHostInfo::fromName(host);
        // Addresses of other families are passed over, and the first IPv4 address in the system's
        // order is returned.
        if (info.error() == QHostInfo::NoError)
            for (const QHostAddress &address : info.addresses())
                if (address.protocol() == QAbstractSocket::IPv4Protocol)
                    return address.toString();
        const QString reason =
            info.error() == QHostInfo::NoError ? QStringLiteral("no IPv4 address") : info.errorString();
        throw EResolverError(QStringLiteral("Could not resolve host \"%1\": %2").arg(host, reason));
    }
};

TSystemHostResolver SystemResolver;
THostResolver *Current = nullptr;

} // namespace

THostResolver &HostResolver()
{
    return Current ? *Current : SystemResolver;
}

THostResolver *SetHostResolver(THostResolver *resolver)
{
    THostResolver *previous = Current;
    Current = resolver;
    return previous;
}

QString ResolveHostIPv4(const QString &host)
{
    return HostResolver().ResolveHostIPv4(host);
}
