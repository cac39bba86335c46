#pragma once
// Client of the central bank's exchange-rate SOAP service (document/literal).

#include "platform/net/netSoap.h"

#include <QList>
#include <QString>

#include <memory>

// Largest answer read: the transport caps it in bytes, the reader in characters.
// The largest history the wizard asks for (one calendar year of every currency:
// about 250 days of 32 rates at some 50 bytes each) is about 0.4 MB.
inline constexpr qsizetype MNBMaxAnswerSize = 8 * 1024 * 1024;

// The names under which the service is called. The namespace and the SOAP action
// name the service; they stay the same whatever the endpoint address is.
struct TMNBServiceRegistration
{
    QString InterfaceGuid;      // {059D23E9-C567-5AD4-94C3-3A090B1CA894}
    QString Namespace;          // http://www.mnb.hu/webservices/
    QString SoapActionPattern;  // Namespace + "MNBArfolyamServiceSoap/%operationName%"
    QString WsdlEncoding;       // utf-8
    bool DocumentLiteral = true;
    QString FaultTypeName;      // "string": the service's fault detail, raised as string_
    QString FaultTypeNamespace; // http://schemas.microsoft.com/2003/10/Serialization/
};

const TMNBServiceRegistration &MNBArfolyamServiceRegistration();

// The service's fault: its detail is a serialized string; the message is the fault string.
class string_ : public ESoapFault
{
public:
    using ESoapFault::ESoapFault;
    QString ClassName() const override { return QStringLiteral("string_"); }
};

class MNBArfolyamServiceSoap
{
public:
    virtual ~MNBArfolyamServiceSoap();
    virtual QString GetCurrencies() = 0;
    virtual QString GetCurrencyUnits(const QString &currencyNames) = 0;
    virtual QString GetCurrentExchangeRates() = 0;
    virtual QString GetDateInterval() = 0;
    virtual QString GetExchangeRates(const QString &startDate, const QString &endDate,
                                     const QString &currencyNames) = 0;
    virtual QString GetInfo() = 0;
};

// The remote-invocation object: where the calls go (endpoint, or WSDL location,
// service and port) and the transport that carries them.
class TSoapRemoteInvocation
{
public:
    // Without a transport the HTTP transport (system proxy configuration) is used.
    explicit TSoapRemoteInvocation(std::shared_ptr<TSoapTransport> transport = nullptr);

    QString URL;           // the endpoint
    QString WSDLLocation;
    QString Service;
    QString Port;

    TSoapTransport &Transport() { return *fTransport; }

    // One call: builds the request, posts it to URL and returns the result text.
    // A fault whose detail is the registered fault type raises string_, any
    // other fault ESoapFault, a transport failure or another status EWebError.
    QString Invoke(const QString &operation, const QList<TSoapParameter> &parameters);

private:
    std::shared_ptr<TSoapTransport> fTransport;
};

// The service interface over a remote-invocation object. An empty address
// becomes the service base + "/arfolyamok.asmx" (+ "?wsdl" with useWSDL).
std::shared_ptr<MNBArfolyamServiceSoap> GetMNBArfolyamServiceSoap(
    bool useWSDL = false, const QString &addr = QString(), std::shared_ptr<TSoapRemoteInvocation> rio = nullptr);
