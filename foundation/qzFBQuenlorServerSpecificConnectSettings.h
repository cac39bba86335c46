#pragma once
// The connect settings of the business system's databases: each connect picks
// the Firebird generation from the year folder of the database path (with the
// 2023 file-name rules), rewrites the name to "address/port:path" and puts that
// generation's stored user and password into the parameters, with the settings'
// TimeOut as the connect timeout (seconds). A credential that
// did not decipher to text raises before the connect, naming the setting to fill.

#include "foundation/qzFBServerSpecificConnectSettings.h"

class TqzDbServerSettings;

// True when the text holds no control characters (C0, DEL, C1) and no
// replacement character: what a deciphered user name or password must be.
bool IsCredentialText(const QString &value);

class TqzQuenlorDefaultFBServerSpecificConnectSettings : public TqzFBServerSpecificConnectSettings
{
public:
    // The settings are not owned and must outlive this object (and its clones).
    TqzQuenlorDefaultFBServerSpecificConnectSettings(TqzDbServerSettings *iQuenlorDbServerSettings, int icoprogyear);

    QString GetdatabaseNameBeforeConnect(const QString &idatabasename) override;
    void AdjustParamsBeforeConnect(QStringList &iconnectionParams) override;
    bool ServerErrorHandling(const QString &e) override;
    std::unique_ptr<TqzDbServerSpecificConnectSettings> clone() const override;

    TqzDbServerSettings *GetQuenlorDbserverSettings() const { return fQuenlorDbServerSettings; }

    // The year of a database name: the last path part that reads as an integer
    // (-9999 does not count); 9999 when there is none or it is 0.
    static int YearOfDatabaseName(const QString &idatabasename);

private:
    TqzDbServerSettings &Settings() const;

    TqzDbServerSettings *fQuenlorDbServerSettings;
    int fcoprogyear;
};
