#pragma once
// The plain Firebird connect settings: the name and parameters stay as given.

#include "foundation/qzDbServerSpecificConnectSettings.h"
#include "foundation/qzFirebirdServerType.h"

class TqzFBServerSpecificConnectSettings : public TqzDbServerSpecificConnectSettings
{
public:
    TqzFBServerSpecificConnectSettings() = default;

    QString GetdatabaseNameBeforeConnect(const QString &idatabasename) override;
    void AdjustParamsBeforeConnect(QStringList &iconnectionParams) override;
    bool ServerErrorHandling(const QString &e) override;
    std::unique_ptr<TqzDbServerSpecificConnectSettings> clone() const override;

    // The generation chosen for the connect.
    TQuenlorFirebirdVersions fbprior() const { return ffbprior; }

protected:
    TQuenlorFirebirdVersions ffbprior = nfb25;
};
