/*
 * Forwards calls to the exchange-rate service interface it holds, and turns the XML answers of the
 * two rate calls into currency objects appended to its own list. Without a service, every call
 * returns an empty string and nothing is parsed. AppendRates first collects an answer's rates in a
 * local vector and moves them into the list only after the whole document has been read without
 * error, so a failing answer leaves the list as it was. TakeCurrencyObjectList swaps in an empty
 * list, and later calls fill that new one.
 */
#include "rates/MagyarNemzetiBankObject.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"
#include "rates/XMLTools.h"

#include "platform/net/netXmlGuard.h"

#include <utility>
#include <vector>

namespace {

// The service's own notation of a rate: an optional sign, digits and at most one
// decimal comma, blanks around; no exponent, no other separator.
bool IsServiceNumber(const QString &text)
{
    // Only spaces are trimmed, not tabs: i moves forward and n moves back, so " -12,5 " gives i=1
    // and n=6.
    qsizetype i = 0, n = text.size();
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    while (n > i && text[n - 1] == QLatin1Char(' '))
        --n;
    // A sign is accepted once, and only before the first digit.
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    bool comma = false;
    bool digitsBefore = false;
    bool digitsAfter = false;
    // Each digit is marked as falling before or after the comma; a second comma or any other
    // character rejects the text. For example "12,5" passes, while "1.5" and "1,2,3" fail.
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            (comma ? digitsAfter : digitsBefore) = true;
        } else if (c == QLatin1Char(',') && !comma) {
            comma = true;
        } else {
            return false;
        }
    }
    // Digits before the comma are required, and digits after it too when a comma is present: ",5"
    // and "12," both fail.
    return digitsBefore && (!comma || digitsAfter);
}

} // namespace

TMagyarNemzetiBankObject::TMagyarNemzetiBankObject()
    : TMagyarNemzetiBankObject(GetMNBArfolyamServiceSoap())
{
}

// A null api is kept as given, but the list is always created, so GetCurrencyObjectList never
// returns null.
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
    // When parsing raises, the exception leaves this method and the fetched answer is not
    // returned.
    AppendRates(answer);
    return answer;
}

QString TMagyarNemzetiBankObject::GetExchangeRates(TDateTime StartDate, TDateTime EndDate, const QString &Currencies)
{
    if (!MNBAPI)
        return QString();
    // Invariant settings and quoted dashes give year-month-day with dashes, whatever the locale.
    const TFormatSettings invariant = TFormatSettings::Invariant();
    const QString format = QStringLiteral("yyyy\"-\"mm\"-\"dd");
    const QString answer = MNBAPI->GetExchangeRates(FormatDateTime(format, StartDate, invariant),
                                                    FormatDateTime(format, EndDate, invariant), Currencies);
    AppendRates(answer);
    return answer;
}

std::unique_ptr<TCurrencyObjectList> TMagyarNemzetiBankObject::TakeCurrencyObjectList()
{
    // std::exchange hands the current list to the caller and installs an empty one in the same
    // step.
    return std::exchange(CurrencyObjectList, std::make_unique<TCurrencyObjectList>());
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
    // Rates are gathered here so that any exception below leaves CurrencyObjectList untouched.
    std::vector<std::unique_ptr<TCurrencyObject>> read;
    try {
        // An answer longer than MNBMaxAnswerSize characters is rejected before the reader sees it.
        CheckXmlTextSize(answer.size(), MNBMaxAnswerSize);
        TXmlGuardedReader r(answer, false);
        // Rates are quoted with a decimal comma and no thousand separator.
        TFormatSettings notation = TFormatSettings::Invariant();
        notation.DecimalSeparator = QLatin1Char(',');
        const QString place = QStringLiteral("MNB");
        // The first NextChild enters the root element. The loops then visit its Day children and
        // their Rate children, and skip every other element together with its content.
        if (r.NextChild()) {
            while (r.NextChild()) {
                if (r.QualifiedName() != QLatin1String("Day")) {
                    r.SkipCurrentElement();
                    continue;
                }
                // The date is read once per Day and shared by all of that day's rates.
                const TDateTime date = XmlDayValue(r.Attribute(u"date"));
                while (r.NextChild()) {
                    if (r.QualifiedName() != QLatin1String("Rate")) {
                        r.SkipCurrentElement();
                        continue;
                    }
                    const QString code = r.Attribute(u"curr");
                    CheckedCurrencyCode(code);
                    const QString unitText = r.Attribute(u"unit");
                    int unit = 0;
                    // The unit must parse as an integer in 1..MNBMaxUnit: "0", "10001" and "x" all
                    // raise.
                    if (!TryStrToInt(unitText, unit) || unit < 1 || unit > MNBMaxUnit)
                        throw EConvertError(QString::fromUtf8("A(z) %1 árfolyamának egysége ('%2') nem 1 és %3 közötti "
                                                              "egész szám.")
                                                .arg(code, unitText)
                                                .arg(MNBMaxUnit));
                    const QString text = r.ReadElementText(false);
                    // A reader error ends this day's loop; it is reported after ReadToEnd below.
                    if (r.HasError())
                        break;
                    if (!IsServiceNumber(text))
                        throw EConvertError(QString::fromUtf8("A(z) %1 árfolyama ('%2') nem a szolgáltatás számírásában "
                                                              "áll: csak előjel, számjegyek és egy tizedesvessző lehet "
                                                              "benne.")
                                                .arg(code, text));
                    // The notation reads the decimal comma, so "385,12" gives 385.12.
                    const double value = XmlRateValue(code, text, notation);
                    auto object = std::make_unique<TCurrencyObject>();
                    // The service gives one rate per currency, so it fills buy, sell and middle
                    // alike; the name stays empty and the place is "MNB".
                    object->FillWithData(code, QString(), place, date, static_cast<quint16>(unit), value, value, value);
                    CheckedRate(code, object->Middle());
                    read.push_back(std::move(object));
                }
            }
        }
        // Reading to the end makes malformed markup after the last rate fail the whole answer as
        // well.
        r.ReadToEnd();
        if (r.HasError())
            throw EDOMParseError(XmlParseErrorText(r.ErrorText()));
        for (auto &object : read)
            CurrencyObjectList->AddCurrency(std::move(object));
    } catch (const std::bad_alloc &) {
        // Running out of memory while reading or collecting becomes XmlOutOfMemoryError.
        throw XmlOutOfMemoryError();
    }
}
