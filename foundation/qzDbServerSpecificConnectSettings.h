#pragma once
// What a connection asks, just before each connect, of the object that knows the
// server: the database name to use, the connection parameters, and whether a
// server error was handled.

#include <QString>
#include <QStringList>

#include <memory>

class TqzDbServerSpecificConnectSettings
{
public:
    virtual ~TqzDbServerSpecificConnectSettings() = default;

    // The database name to connect to.
    virtual QString GetdatabaseNameBeforeConnect(const QString &idatabasename) = 0;
    // Adjusts the connection's name=value parameter lines in place. Called after
    // GetdatabaseNameBeforeConnect, whose choices it uses.
    virtual void AdjustParamsBeforeConnect(QStringList &iconnectionParams) = 0;
    // Whether the server error text was handled.
    virtual bool ServerErrorHandling(const QString &e) = 0;
    // A new object of the same kind; the caller owns it.
    virtual std::unique_ptr<TqzDbServerSpecificConnectSettings> clone() const = 0;
};
