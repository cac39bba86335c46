#include "rates/EKB.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"
#include "rates/RateSourceAddresses.h"
#include "rates/XMLTools.h"

#include <map>

namespace {

const QString Cube = QStringLiteral("Cube");

double Divide(double dividend, double divisor)
{
    if (divisor == 0)
        throw EZeroDivide();
    return dividend / divisor;
}

QDomNode ChildNamed(const QDomNode &parent, const QString &name)
{
    for (QDomNode n = parent.firstChild(); !n.isNull(); n = n.nextSibling())
        if (n.nodeName() == name)
            return n;
    return QDomNode();
}

// An ISO 8601 date, or date and time (with an offset: converted to UTC).
TDateTime IsoToDateTime(const QString &text)
{
    // QDate would read the first ten characters of a longer text and drop the rest.
    if (text.size() == 10) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (date.isValid())
            return QDateToDateTime(date);
    }
    QDateTime dateTime = QDateTime::fromString(text, Qt::ISODate);
    if (dateTime.isValid()) {
        if (dateTime.timeSpec() != Qt::LocalTime)
            dateTime = dateTime.toUTC();
        return QDateToDateTime(dateTime.date()) + QTimeToDateTime(dateTime.time());
    }
    throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
}

} // namespace

QString ECBDailyRatesUrl() { return ECBRatesBase() + ECBDailyRatesPath; }

QString ECBHistoryUrl(const QString &currencyKey, const QString &startPeriod, const QString &endPeriod)
{
    QString path = ECBHistoryPath;
    path.replace(QChar(0x00A7), currencyKey);
    return ECBDataServiceBase() + path + QStringLiteral("?startPeriod=") + startPeriod
           + QStringLiteral("&endPeriod=") + endPeriod;
}

void ReadECBDailyRates(const QStringList &Lines, TEKBCurrencyRecordList &Records, QString &Text)
{
    Text = JoinListText(Lines);
    const QDomDocument document = LoadXmlDocument(Text);
    const QDomNodeList top = document.documentElement().childNodes();
    if (top.size() < 3)
        RaiseListIndexError(2);
    const QDomNode day = ChildNamed(top.at(2), Cube);
    if (day.isNull())
        return;

    double forint = 0;
    for (QDomNode n = day.firstChild(); !n.isNull(); n = n.nextSibling())
        if (n.nodeName() == Cube && n.toElement().attribute(QStringLiteral("currency")) == QLatin1String("HUF")) {
            forint = XmlValueToFloat(XmlAttributeValue(n, QStringLiteral("rate")));
            break;
        }
    const TDateTime date = XmlValueToDate(XmlAttributeValue(day, QStringLiteral("time")), QStringLiteral("yyyy-mm-dd"));

    for (QDomNode n = day.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.nodeName() != Cube)
            continue;
        const QString code = n.toElement().attribute(QStringLiteral("currency"));
        const double rate = XmlValueToFloat(XmlAttributeValue(n, QStringLiteral("rate")));
        auto record = std::make_unique<TEKBCurrencyRecord>();
        record->DateTime = date;
        record->PriceQty = 1;
        if (code == QLatin1String("HUF")) {
            record->Code = QStringLiteral("EUR");
            record->Price = rate;
        } else {
            record->Code = code;
            record->Price = Divide(forint, rate);
        }
        Records.push_back(std::move(record));
    }
}

void ReadECBHistoryRates(const QStringList &Lines, TEKBCurrencyHistoryRecordList &Records)
{
    const QDomDocument document = LoadXmlDocument(JoinListText(Lines));
    const QDomNode dataSet = ChildNamed(document.documentElement(), QStringLiteral("message:DataSet"));
    if (dataSet.isNull())
        throw Exception(QStringLiteral("DataSet node not found."));

    const size_t first = Records.size();
    try {
        const TFormatSettings invariant = TFormatSettings::Invariant();
        const TDateTime noDate = EncodeDate(1900, 1, 1);
        std::map<TDateTime, double> forintByDay;
        for (QDomNode series = dataSet.firstChild(); !series.isNull(); series = series.nextSibling()) {
            if (!SameText(series.nodeName(), QStringLiteral("generic:Series")))
                continue;
            QString code;
            bool forintSeries = false;
            const QDomNode key = ChildNamed(series, QStringLiteral("generic:SeriesKey"));
            for (QDomNode v = key.firstChild(); !v.isNull(); v = v.nextSibling()) {
                const QDomElement e = v.toElement();
                if (e.nodeName() == QLatin1String("generic:Value")
                    && e.attribute(QStringLiteral("id")) == QLatin1String("CURRENCY")) {
                    code = e.attribute(QStringLiteral("value"));
                    if (code == QLatin1String("HUF")) {
                        code = QStringLiteral("EUR");
                        forintSeries = true;
                    }
                    break;
                }
            }
            for (QDomNode obs = series.firstChild(); !obs.isNull(); obs = obs.nextSibling()) {
                if (!SameText(obs.nodeName(), QStringLiteral("generic:Obs")))
                    continue;
                TDateTime date = noDate;
                const QDomNode dimension = ChildNamed(obs, QStringLiteral("generic:ObsDimension"));
                if (!dimension.isNull())
                    date = IsoToDateTime(dimension.toElement().attribute(QStringLiteral("value")));
                const QDomNode value = ChildNamed(obs, QStringLiteral("generic:ObsValue"));
                if (value.isNull())
                    continue;
                const double price = StrToFloat(value.toElement().attribute(QStringLiteral("value")), invariant);
                auto record = std::make_unique<TEKBCurrencyHistoryRecord>();
                record->Valid = date;
                record->Code = code;
                record->PriceQty = 1;
                record->Price = price;
                Records.push_back(std::move(record));
                if (forintSeries && !forintByDay.emplace(date, price).second)
                    throw EListError(QStringLiteral("Duplicates not allowed"));
            }
        }

        // Forint per unit = forint per euro / units per euro. A record without the
        // forint value of its day would keep a figure in another currency: drop it.
        // Only this answer's records: those of an earlier download are already in forint.
        size_t kept = first;
        for (size_t i = first; i < Records.size(); ++i) {
            TEKBCurrencyHistoryRecord &record = *Records[i];
            if (record.Code != QLatin1String("EUR")) {
                const auto forint = forintByDay.find(record.Valid);
                if (forint == forintByDay.end())
                    continue;
                record.Price = Divide(forint->second, record.Price);
            }
            if (kept != i)
                Records[kept] = std::move(Records[i]);
            ++kept;
        }
        Records.resize(kept);
    } catch (...) {
        // Unconverted figures must not reach the caller.
        Records.resize(first);
        throw;
    }
}

void ECBHistoryToCurrencyObjects(const TEKBCurrencyHistoryRecordList &Records,
                                 std::unique_ptr<TCurrencyObjectList> &List)
{
    if (!List)
        List = std::make_unique<TCurrencyObjectList>();
    const QString place = QStringLiteral("EKB");
    for (const auto &record : Records) {
        auto object = std::make_unique<TCurrencyObject>();
        object->FillWithData(record->Code, QString(), place, record->Valid, record->PriceQty, record->Price,
                             record->Price, record->Price);
        List->AddCurrency(std::move(object));
    }
}
