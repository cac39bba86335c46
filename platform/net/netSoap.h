#pragma once
// SOAP 1.1 document/literal calls: the request envelope, the transport (an HTTP
// POST through the system proxy configuration) and the reading of the answer.

#include "platform/net/netWebClient.h"

#include <QList>
#include <QString>

#include <memory>

inline const QString SoapEnvelopeNamespace = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

// A fault answered by the service: the message is the fault string.
class ESoapFault : public Exception
{
public:
    ESoapFault(const QString &faultCode, const QString &faultString, const QString &detailName = QString(),
               const QString &detailNamespace = QString(), const QString &detailText = QString());
    QString ClassName() const override { return QStringLiteral("ESoapFault"); }

    const QString &FaultCode() const { return fFaultCode; }
    // The detail's first element: local name, namespace URI and text.
    const QString &DetailName() const { return fDetailName; }
    const QString &DetailNamespace() const { return fDetailNamespace; }
    const QString &DetailText() const { return fDetailText; }

private:
    QString fFaultCode;
    QString fDetailName;
    QString fDetailNamespace;
    QString fDetailText;
};

struct TSoapParameter
{
    QString Name;
    QString Value;
};

// Posts an envelope and returns the answer of whatever status; raises EWebError
// only when no answer arrived. Tests put their own in place.
class TSoapTransport
{
public:
    virtual ~TSoapTransport();
    virtual TWebResponse Post(const QString &endpoint, const QString &soapAction, const QByteArray &envelope) = 0;
};

// The HTTP transport: its own web client on the system proxy configuration.
class THttpSoapTransport : public TSoapTransport
{
public:
    THttpSoapTransport();
    ~THttpSoapTransport() override;
    TWebResponse Post(const QString &endpoint, const QString &soapAction, const QByteArray &envelope) override;
    TWebClient &Client() { return *fClient; }

private:
    std::unique_ptr<TWebClient> fClient;
};

// The request: <soap:Envelope><soap:Body><operation xmlns="namespace"><param>value</param>...
// Parameters are qualified in the service namespace through the default namespace.
QByteArray BuildSoapRequest(const QString &serviceNamespace, const QString &operation,
                            const QList<TSoapParameter> &parameters);

// The result of an answer: the text of the first element child of the body's
// first element. A fault (any status) raises ESoapFault; a status other than 200
// without a fault, or an answer that is not one whole well-formed envelope (cut
// off, followed by more, badly encoded, with a document type declaration or
// nested deeper than XmlMaxDepth), raises EWebError.
QString ReadSoapResponse(const TWebResponse &response);

// The SOAP action header value for an operation: the pattern with
// "%operationName%" replaced, in double quotes.
QByteArray SoapActionHeader(const QString &actionPattern, const QString &operation);
