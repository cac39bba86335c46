/*
 * Builds SOAP 1.1 request envelopes, posts them with the SOAP content type and action header, and
 * turns the answer into a result string or an exception. ReadSoapResponse walks the answer with a
 * guarded pull reader through Envelope and Body to the body's first element, which is either a
 * Fault handed to RaiseFault or the operation's response. Both paths read to the end of the
 * document before trusting what they found.
 */
#include "platform/net/netSoap.h"

#include "platform/net/netXmlGuard.h"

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
    // The client owned here follows the system proxy configuration instead of its default of no
    // proxy.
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
    // For example, the pattern urn:svc/%operationName% with the operation Get gives "urn:svc/Get",
    // including the quotes.
    return '"' + action.toUtf8() + '"';
}

namespace {

[[noreturn]] void RaiseNotSoap(const TWebResponse &response, const QString &why)
{
    // A non-200 status with an unusable body is reported as the HTTP status line rather than as a
    // SOAP problem.
    if (response.StatusCode != 200)
        throw EWebError(response.StatusLine(), response.StatusCode);
    throw EWebError(QString::fromUtf8("Érvénytelen SOAP-válasz: %1").arg(why), response.StatusCode);
}

[[noreturn]] void RaiseFault(TXmlGuardedReader &r, const TWebResponse &response)
{
    QString code, text, detailName, detailNamespace, detailText;
    while (r.NextChild()) {
        const auto name = r.Name();
        if (name == QLatin1String("faultcode")) {
            code = r.ReadElementText(true);
        } else if (name == QLatin1String("faultstring")) {
            text = r.ReadElementText(true);
        } else if (name == QLatin1String("detail")) {
            // Only the first child element of detail is recorded.
            if (r.NextChild()) {
                detailName = r.Name().toString();
                detailNamespace = r.NamespaceUri().toString();
                detailText = r.ReadElementText(true);
            }
            if (!detailName.isEmpty())
                r.SkipCurrentElement();
        } else {
            r.SkipCurrentElement();
        }
    }
    // A fault counts only in a whole envelope.
    r.ReadToEnd();
    if (r.HasError())
        RaiseNotSoap(response, r.ErrorText());
    // Reached only after a clean read to the end: the fault string becomes the exception message,
    // and a code or text whose element was missing stays empty.
    throw ESoapFault(code, text, detailName, detailNamespace, detailText);
}

} // namespace

QString ReadSoapResponse(const TWebResponse &response)
{
    TXmlGuardedReader r(response.Body);
    auto why = [&r](const char *what) { return r.HasError() ? r.ErrorText() : QString::fromUtf8(what); };
    // The root element must be named Envelope, and its namespace is not compared here.
    if (!r.NextChild() || r.Name() != QLatin1String("Envelope"))
        RaiseNotSoap(response, why("nincs benne boríték (Envelope)."));
    bool inBody = false;
    // A Header or any other sibling before Body is skipped, and the first Body ends the search.
    while (r.NextChild()) {
        if (r.Name() == QLatin1String("Body")) {
            inBody = true;
            break;
        }
        r.SkipCurrentElement();
    }
    if (!inBody)
        RaiseNotSoap(response, why("nincs benne törzs (Body)."));
    if (!r.NextChild())
        RaiseNotSoap(response, why("a törzse (Body) üres."));
    // A fault counts whatever the HTTP status, so a 500 carrying a fault raises ESoapFault, not
    // EWebError.
    if (r.Name() == QLatin1String("Fault") && r.NamespaceUri() == SoapEnvelopeNamespace)
        RaiseFault(r, response);
    if (response.StatusCode != 200)
        throw EWebError(response.StatusLine(), response.StatusCode);
    QString result;
    // An operation response with no child element yields an empty result rather than an error.
    if (r.NextChild())
        result = r.ReadElementText(true);
    // What follows the result must close the envelope: a cut-off or padded answer is no answer.
    r.ReadToEnd();
    if (r.HasError())
        RaiseNotSoap(response, r.ErrorText());
    return result;
}
