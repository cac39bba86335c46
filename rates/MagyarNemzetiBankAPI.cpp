/*
 * Calls the central bank's rate web service over SOAP: a proxy turns each service method into
 * TSoapRemoteInvocation::Invoke with its named parameters, and Invoke builds the envelope, posts
 * it to URL with the operation's SOAP action and reads the answer. GetMNBArfolyamServiceSoap sets
 * the endpoint on a shared invocation object before wrapping it, so URL is set before any call.
 */
#include "rates/MagyarNemzetiBankAPI.h"

#include "rates/RateSourceAddresses.h"

namespace {

class TMNBArfolyamServiceSoapProxy : public MNBArfolyamServiceSoap
{
public:
    // The invocation object is shared, so the caller may keep it and change it after building the
    // proxy.
    explicit TMNBArfolyamServiceSoapProxy(std::shared_ptr<TSoapRemoteInvocation> rio) : fRio(std::move(rio)) {}

    QString GetCurrencies() override { return fRio->Invoke(QStringLiteral("GetCurrencies"), {}); }
    QString GetCurrencyUnits(const QString &currencyNames) override
    {
        return fRio->Invoke(QStringLiteral("GetCurrencyUnits"), {{QStringLiteral("currencyNames"), currencyNames}});
    }
    QString GetCurrentExchangeRates() override
    {
        return fRio->Invoke(QStringLiteral("GetCurrentExchangeRates"), {});
    }
    QString GetDateInterval() override { return fRio->Invoke(QStringLiteral("GetDateInterval"), {}); }
    QString GetExchangeRates(const QString &startDate, const QString &endDate,
                             const QString &currencyNames) override
    {
        return fRio->Invoke(QStringLiteral("GetExchangeRates"), {{QStringLiteral("startDate"), startDate},
                                                                 {QStringLiteral("endDate"), endDate},
                                                                 {QStringLiteral("currencyNames"), currencyNames}});
    }
    QString GetInfo() override { return fRio->Invoke(QStringLiteral("GetInfo"), {}); }

private:
    std::shared_ptr<TSoapRemoteInvocation> fRio;
};

} // namespace

const TMNBServiceRegistration &MNBArfolyamServiceRegistration()
{
    // Built once on first use; a function-local static's initialisation is thread-safe in C++11
    // and later.
    static const TMNBServiceRegistration registration = [] {
        TMNBServiceRegistration r;
        r.InterfaceGuid = QStringLiteral("{059D23E9-C567-5AD4-94C3-3A090B1CA894}");
        r.Namespace = QStringLiteral("http://www.mnb.hu/webservices/");
        // The "%operationName%" pattern is passed with the operation name to SoapActionHeader on
        // each call.
        r.SoapActionPattern = r.Namespace + QStringLiteral("MNBArfolyamServiceSoap/%operationName%");
        r.WsdlEncoding = QStringLiteral("utf-8");
        r.DocumentLiteral = true;
        r.FaultTypeName = QStringLiteral("string");
        r.FaultTypeNamespace = QStringLiteral("http://schemas.microsoft.com/2003/10/Serialization/");
        return r;
    }();
    return registration;
}

MNBArfolyamServiceSoap::~MNBArfolyamServiceSoap() = default;

TSoapRemoteInvocation::TSoapRemoteInvocation(std::shared_ptr<TSoapTransport> transport)
{
    // Without a transport an HTTP transport is made whose answers are capped at MNBMaxAnswerSize.
    if (!transport) {
        auto http = std::make_shared<THttpSoapTransport>();
        http->Client().SetMaxAnswerSize(MNBMaxAnswerSize);
        transport = std::move(http);
    }
    fTransport = std::move(transport);
}

QString TSoapRemoteInvocation::Invoke(const QString &operation, const QList<TSoapParameter> &parameters)
{
    const TMNBServiceRegistration &reg = MNBArfolyamServiceRegistration();
    const QByteArray envelope = BuildSoapRequest(reg.Namespace, operation, parameters);
    // The post happens before the try, so transport errors pass through untouched.
    const TWebResponse response = fTransport->Post(
        URL, QString::fromUtf8(SoapActionHeader(reg.SoapActionPattern, operation)), envelope);
    try {
        return ReadSoapResponse(response);
    } catch (const string_ &) {
        throw;
    } catch (const ESoapFault &fault) {
        // Only a fault whose detail name and namespace equal the registration's is turned into
        // string_, carrying code, message, detail name, namespace and text; any other fault is
        // rethrown as it is.
        if (fault.DetailName() == reg.FaultTypeName && fault.DetailNamespace() == reg.FaultTypeNamespace)
            throw string_(fault.FaultCode(), fault.Message(), fault.DetailName(), fault.DetailNamespace(),
                          fault.DetailText());
        throw;
    }
}

std::shared_ptr<MNBArfolyamServiceSoap> GetMNBArfolyamServiceSoap(bool useWSDL, const QString &addr,
                                                                  std::shared_ptr<TSoapRemoteInvocation> rio)
{
    QString address = addr;
    // An empty address picks the default service path on the configured host, with "?wsdl" when
    // useWSDL is set.
    if (address.isEmpty())
        address = MNBServiceBase() + (useWSDL ? QStringLiteral("/arfolyamok.asmx?wsdl") : QStringLiteral("/arfolyamok.asmx"));
    if (!rio)
        rio = std::make_shared<TSoapRemoteInvocation>();
    if (useWSDL) {
        // No WSDL engine here: the location's address without the query is the endpoint.
        rio->WSDLLocation = address;
        // Service and Port are stored on the invocation; Invoke reads only URL, the transport and
        // the registration.
        rio->Service = QStringLiteral("MNBArfolyamServiceSoapImpl");
        rio->Port = QStringLiteral("CustomBinding_MNBArfolyamServiceSoap");
        const qsizetype question = address.indexOf(QLatin1Char('?'));
        rio->URL = question < 0 ? address : address.left(question);
    } else {
        rio->URL = address;
    }
    return std::make_shared<TMNBArfolyamServiceSoapProxy>(std::move(rio));
}
