#pragma once
// Host name to IPv4 address, through a replaceable resolver: the system's by
// default, a fixed table in tests.

#include <QString>

class THostResolver
{
public:
    virtual ~THostResolver() = default;
    // The host's first IPv4 address as dotted text; raises EResolverError naming
    // the host when it has none.
    virtual QString ResolveHostIPv4(const QString &host) = 0;
};

// The resolver in use (the system's unless replaced).
THostResolver &HostResolver();
// Installs a resolver (not owned); nullptr restores the system's. Returns the previous one.
THostResolver *SetHostResolver(THostResolver *resolver);

// HostResolver().ResolveHostIPv4(host).
QString ResolveHostIPv4(const QString &host);

// Installs a resolver for one scope.
class THostResolverGuard
{
public:
    explicit THostResolverGuard(THostResolver *resolver) : fPrevious(SetHostResolver(resolver)) {}
    ~THostResolverGuard() { SetHostResolver(fPrevious); }
    THostResolverGuard(const THostResolverGuard &) = delete;
    THostResolverGuard &operator=(const THostResolverGuard &) = delete;

private:
    THostResolver *fPrevious;
};
