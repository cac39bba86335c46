#include "rates/MagyarNemzetiBankObject.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"
#include "rates/XMLTools.h"

TMagyarNemzetiBankObject::TMagyarNemzetiBankObject()
    : TMagyarNemzetiBankObject(GetMNBArfolyamServiceSoap())
{
}

TMagyarNemzetiBankObject::TMagyarNemzetiBankObject(std::shared_ptr<MNBArfolyamServiceSoap> api)
    : MNBAPI(std::move(api)), CurrencyObjectList(std::make_unique<TCurrencyObjectList>())
{
}

TMagyarNemzetiBankObject::~TMagyarNemzetiBankObject() = default;

QString TMagyarNemzetiBankObject::GetCurrentExchangeRates()
{
    if (!MNBAPI)
        return QString();
    const QString answer = MNBAPI->GetCurrentExchangeRates();
    AppendRates(answer);
    return answer;
}

QString TMagyarNemzetiBankObject::GetExchangeRates(TDateTime StartDate, TDateTime EndDate, const QString &Currencies)
{
    if (!MNBAPI)
        return QString();
    const TFormatSettings invariant = TFormatSettings::Invariant();
    const QString format = QStringLiteral("yyyy\"-\"mm\"-\"dd");
    const QString answer = MNBAPI->GetExchangeRates(FormatDateTime(format, StartDate, invariant),
                                                    FormatDateTime(format, EndDate, invariant), Currencies);
    AppendRates(answer);
    return answer;
}

QString TMagyarNemzetiBankObject::GetCurrencies() { return MNBAPI ? MNBAPI->GetCurrencies() : QString(); }

QString TMagyarNemzetiBankObject::GetCurrencyUnits()
{
    return MNBAPI ? MNBAPI->GetCurrencyUnits(QStringLiteral("EUR,USD")) : QString();
}

QString TMagyarNemzetiBankObject::GetDateInterval() { return MNBAPI ? MNBAPI->GetDateInterval() : QString(); }

QString TMagyarNemzetiBankObject::GetInfo() { return MNBAPI ? MNBAPI->GetInfo() : QString(); }

void TMagyarNemzetiBankObject::AppendRates(const QString &answer)
{
    // An empty answer is a document without days.
    if (Trim(answer).isEmpty())
        return;
    const QDomDocument document = LoadXmlDocument(answer);
    const QDomElement root = document.documentElement();
    const QString place = QStringLiteral("MNB");
    const QString dateFormat = QStringLiteral("yyyy-mm-dd");
    for (QDomElement day = root.firstChildElement(); !day.isNull(); day = day.nextSiblingElement()) {
        const TDateTime date = XmlValueToDate(XmlAttributeValue(day, QStringLiteral("date")), dateFormat);
        for (QDomElement rate = day.firstChildElement(); !rate.isNull(); rate = rate.nextSiblingElement()) {
            const int unit = XmlValueToInteger(XmlAttributeValue(rate, QStringLiteral("unit")));
            const QString code = rate.attribute(QStringLiteral("curr"));
            const double value = XmlValueToFloatSep(XmlNodeValue(rate), QChar(), QLatin1Char(','));
            auto object = std::make_unique<TCurrencyObject>();
            object->FillWithData(code, QString(), place, date, static_cast<quint16>(unit), value, value, value);
            CurrencyObjectList->AddCurrency(std::move(object));
        }
    }
}
