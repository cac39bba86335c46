/*
 * Pass-through connect settings: the name and parameters are left as they are, errors are never
 * handled, and clone keeps the chosen generation.
 */
#include "foundation/qzFBServerSpecificConnectSettings.h"

QString TqzFBServerSpecificConnectSettings::GetdatabaseNameBeforeConnect(const QString &idatabasename)
{
    return idatabasename;
}

void TqzFBServerSpecificConnectSettings::AdjustParamsBeforeConnect(QStringList &) {}

bool TqzFBServerSpecificConnectSettings::ServerErrorHandling(const QString &)
{
    return false;
}

std::unique_ptr<TqzDbServerSpecificConnectSettings> TqzFBServerSpecificConnectSettings::clone() const
{
    auto copy = std::make_unique<TqzFBServerSpecificConnectSettings>();
    copy->ffbprior = ffbprior;
    return copy;
}
