#include "platform/net/netSoap.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

ESoapFault::ESoapFault(const QString &faultCode, const QString &faultString, const QString &detailName,
                       const QString &detailNamespace, const QString &detailText)
    : Exception(faultString), fFaultCode(faultCode), fDetailName(detailName),
      fDetailNamespace(detailNamespace), fDetailText(detailText)
{
}

TSoapTransport::~TSoapTransport() = default;

THttpSoapTransport::THttpSoapTransport() : fClient(std::make_unique<TWebClient>())
{
    fClient->SetUseSystemProxy(true);
}

THttpSoapTransport::~THttpSoapTransport() = default;

TWebResponse THttpSoapTransport::Post(const QString &endpoint, const QString &soapAction,
                                      const QByteArray &envelope)
{
    return fClient->Post(endpoint, envelope,
                         {{"Content-Type", "text/xml; charset=utf-8"}, {"SOAPAction", soapAction.toUtf8()}});
}

QByteArray BuildSoapRequest(const QString &serviceNamespace, const QString &operation,
                            const QList<TSoapParameter> &parameters)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeNamespace(SoapEnvelopeNamespace, QStringLiteral("soap"));
    w.writeStartElement(SoapEnvelopeNamespace, QStringLiteral("Envelope"));
    w.writeStartElement(SoapEnvelopeNamespace, QStringLiteral("Body"));
    // The default namespace on the operation element qualifies its parameters too.
    w.writeStartElement(operation);
    w.writeDefaultNamespace(serviceNamespace);
    for (const TSoapParameter &p : parameters)
        w.writeTextElement(serviceNamespace, p.Name, p.Value);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

QByteArray SoapActionHeader(const QString &actionPattern, const QString &operation)
{
    QString action = actionPattern;
    action.replace(QStringLiteral("%operationName%"), operation);
    return '"' + action.toUtf8() + '"';
}

namespace {

// Moves to the next start element below the current depth; false at the end of
// the enclosing element.
bool NextChild(QXmlStreamReader &r)
{
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::StartElement)
            return true;
        if (token == QXmlStreamReader::EndElement)
            return false;
    }
    return false;
}

[[noreturn]] void RaiseFault(QXmlStreamReader &r)
{
    QString code, text, detailName, detailNamespace, detailText;
    while (NextChild(r)) {
        const auto name = r.name();
        if (name == QLatin1String("faultcode")) {
            code = r.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (name == QLatin1String("faultstring")) {
            text = r.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (name == QLatin1String("detail")) {
            if (NextChild(r)) {
                detailName = r.name().toString();
                detailNamespace = r.namespaceUri().toString();
                detailText = r.readElementText(QXmlStreamReader::IncludeChildElements);
            }
            if (!detailName.isEmpty())
                r.skipCurrentElement();
        } else {
            r.skipCurrentElement();
        }
    }
    throw ESoapFault(code, text, detailName, detailNamespace, detailText);
}

[[noreturn]] void RaiseNotSoap(const TWebResponse &response, const QString &why)
{
    if (response.StatusCode != 200)
        throw EWebError(response.StatusLine(), response.StatusCode);
    throw EWebError(QStringLiteral("Invalid SOAP answer: %1").arg(why), response.StatusCode);
}

} // namespace

QString ReadSoapResponse(const TWebResponse &response)
{
    QXmlStreamReader r(response.Body);
    if (!NextChild(r) || r.name() != QLatin1String("Envelope"))
        RaiseNotSoap(response, r.hasError() ? r.errorString() : QStringLiteral("no envelope"));
    bool inBody = false;
    while (NextChild(r)) {
        if (r.name() == QLatin1String("Body")) {
            inBody = true;
            break;
        }
        r.skipCurrentElement();
    }
    if (!inBody)
        RaiseNotSoap(response, r.hasError() ? r.errorString() : QStringLiteral("no body"));
    if (!NextChild(r))
        RaiseNotSoap(response, r.hasError() ? r.errorString() : QStringLiteral("empty body"));
    if (r.name() == QLatin1String("Fault") && r.namespaceUri() == SoapEnvelopeNamespace)
        RaiseFault(r);
    if (response.StatusCode != 200)
        throw EWebError(response.StatusLine(), response.StatusCode);
    QString result;
    if (NextChild(r))
        result = r.readElementText(QXmlStreamReader::IncludeChildElements);
    if (r.hasError())
        RaiseNotSoap(response, r.errorString());
    return result;
}
