/*
 * Reads the ECB's daily and history XML answers into records priced in forint per unit. The daily
 * reader loads a DOM document, finds the day's Cube under the root's third child and takes the HUF
 * rate. It turns every other per-euro rate into forint by dividing the HUF rate by it, and files
 * the HUF entry itself as EUR. The history reader streams through the first DataSet's series,
 * stores each forint observation as EUR with its day in a map, then converts or drops every other
 * record by that map. Both readers check the answer's size before parsing, and the history reader
 * removes whatever it appended when it fails.
 */
#include "rates/EKB.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlResStrings.h"
#include "platform/rtl/rtlStrings.h"
#include "rates/RateSourceAddresses.h"
#include "rates/XMLTools.h"

#include "platform/net/netXmlGuard.h"

#include <map>

namespace {

const QString Cube = QStringLiteral("Cube");

// The first direct child with exactly this name, or a null node when there is none.
QDomNode ChildNamed(const QDomNode &parent, const QString &name)
{
    for (QDomNode n = parent.firstChild(); !n.isNull(); n = n.nextSibling())
        if (n.nodeName() == name)
            return n;
    return QDomNode();
}

// An ISO 8601 date, or date and time (with an offset: converted to UTC). The zero
// date stands for no date and is refused like an invalid one.
TDateTime IsoToDateTime(const QString &text)
{
    TDateTime value = 0;
    // QDate would read the first ten characters of a longer text and drop the rest.
    if (text.size() == 10) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (date.isValid())
            value = QDateToDateTime(date);
    }
    if (value == 0) {
        QDateTime dateTime = QDateTime::fromString(text, Qt::ISODate);
        if (dateTime.isValid()) {
            // A time without an offset is kept as written. A UTC or offset time is converted, so
            // "T01:00+02:00" becomes 23:00 of the day before.
            if (dateTime.timeSpec() != Qt::LocalTime)
                dateTime = dateTime.toUTC();
            value = QDateToDateTime(dateTime.date()) + QTimeToDateTime(dateTime.time());
        }
    }
    if (DateOf(value) == 0)
        throw EConvertError(ResStringFmt(rsInvalidDate, {text}));
    return value;
}

// The characters of the lines joined, counted before they are joined.
qsizetype JoinedSize(const QStringList &lines)
{
    // Two characters per line on top of its own, so the size can be checked before the joined text
    // is built.
    qsizetype size = 0;
    for (const QString &line : lines)
        size += line.size() + 2;
    return size;
}

} // namespace

QString ECBDailyRatesUrl() { return ECBRatesBase() + ECBDailyRatesPath; }

QString ECBHistoryUrl(const QString &currencyKey, const QString &startPeriod, const QString &endPeriod)
{
    QString path = ECBHistoryPath;
    // Every U+00A7 character in the path is replaced by the currency key; the periods are appended
    // as given.
    path.replace(QChar(0x00A7), currencyKey);
    return ECBDataServiceBase() + path + QStringLiteral("?startPeriod=") + startPeriod
           + QStringLiteral("&endPeriod=") + endPeriod;
}

void ReadECBDailyRates(const QStringList &Lines, TEKBCurrencyRecordList &Records, QString &Text)
{
    // The size is checked twice: here on the count before joining, and again on the joined text in
    // ReadECBDailyText.
    CheckXmlTextSize(JoinedSize(Lines), ECBDailyMaxAnswerSize);
    // Text is set before parsing, so the caller gets the answer's text even when reading it
    // throws.
    Text = JoinListText(Lines);
    ReadECBDailyText(Text, Records);
}

void ReadECBDailyText(const QString &Text, TEKBCurrencyRecordList &Records)
{
    try {
        CheckXmlTextSize(Text.size(), ECBDailyMaxAnswerSize);
        const QDomDocument document = LoadXmlDocument(Text);
        const QDomNodeList top = document.documentElement().childNodes();
        // Fewer than three children of the root raise the list-index error for index 2.
        if (top.size() < 3)
            RaiseListIndexError(2);
        const QDomNode day = ChildNamed(top.at(2), Cube);
        // An answer without the day's Cube yields no records and no error.
        if (day.isNull())
            return;

        // The file's numbers have a decimal point whatever the process settings are.
        const TFormatSettings notation = TFormatSettings::Invariant();
        QDomElement forintCube;
        // The loop stops at the first HUF Cube; any later one is only read as an ordinary entry
        // below.
        for (QDomNode n = day.firstChild(); !n.isNull() && forintCube.isNull(); n = n.nextSibling())
            if (n.nodeName() == Cube && n.toElement().attribute(QStringLiteral("currency")) == QLatin1String("HUF"))
                forintCube = n.toElement();
        // Without the forint nothing can be priced: no rates, not bad ones.
        if (forintCube.isNull())
            return;
        // The forint price of one euro. Every other Cube rate is units per euro, so with 400
        // forint per euro and 1.25 dollars per euro, one dollar is 400 / 1.25 = 320 forint.
        const double forint = XmlRateValue(QStringLiteral("HUF"), forintCube.attribute(QStringLiteral("rate")), notation);
        const TDateTime date = XmlDayValue(day.toElement().attribute(QStringLiteral("time")));

        // Rates are collected apart and moved into Records only after all have been read, so an
        // error halfway through leaves Records unchanged.
        TEKBCurrencyRecordList read;
        for (QDomNode n = day.firstChild(); !n.isNull(); n = n.nextSibling()) {
            if (n.nodeName() != Cube)
                continue;
            const QString code = CheckedCurrencyCode(n.toElement().attribute(QStringLiteral("currency")));
            const double rate = XmlRateValue(code, n.toElement().attribute(QStringLiteral("rate")), notation);
            auto record = std::make_unique<TEKBCurrencyRecord>();
            record->DateTime = date;
            record->PriceQty = 1;
            // The HUF entry is the forint price of a euro, so it becomes the EUR record without
            // division.
            if (code == QLatin1String("HUF")) {
                record->Code = QStringLiteral("EUR");
                record->Price = rate;
            } else {
                record->Code = code;
                record->Price = CheckedRate(code, forint / rate);
            }
            read.push_back(std::move(record));
        }
        for (auto &record : read)
            Records.push_back(std::move(record));
    } catch (const std::bad_alloc &) {
        throw XmlOutOfMemoryError();
    }
}

namespace {

struct TObservation
{
    // The day; 0 when dated is false.
    TDateTime date;
    QString value;
    // Whether an ObsDimension was present; an undated value is kept so the caller can refuse it.
    bool dated;
};

// One series of the answer: its currency and its observations with a value.
struct TSeriesReading
{
    QString code;           // "EUR" for the forint series; empty without a CURRENCY key
    bool forintSeries = false;
    // Only the first SeriesKey of a series is read; later ones are skipped.
    bool keySeen = false;
    std::vector<TObservation> observations;
};

void ReadSeriesKey(TXmlGuardedReader &r, TSeriesReading &series)
{
    // Only the first CURRENCY value decides the code. Every child is skipped after it is looked
    // at, so the reader returns at the key's own level.
    bool decided = false;
    while (r.NextChild()) {
        if (!decided && r.QualifiedName() == QLatin1String("generic:Value")
            && r.Attribute(u"id") == QLatin1String("CURRENCY")) {
            decided = true;
            const QString code = r.Attribute(u"value");
            if (code == QLatin1String("HUF")) {
                series.code = QStringLiteral("EUR");
                series.forintSeries = true;
            } else {
                series.code = CheckedCurrencyCode(code);
            }
        }
        r.SkipCurrentElement();
    }
}

void ReadObservation(TXmlGuardedReader &r, TSeriesReading &series)
{
    TDateTime date = 0;
    bool dimensionSeen = false;
    bool valueSeen = false;
    QString value;
    while (r.NextChild()) {
        // Only the first ObsDimension and the first ObsValue count; later ones are ignored.
        if (!dimensionSeen && r.QualifiedName() == QLatin1String("generic:ObsDimension")) {
            dimensionSeen = true;
            date = IsoToDateTime(r.Attribute(u"value"));
        } else if (!valueSeen && r.QualifiedName() == QLatin1String("generic:ObsValue")) {
            valueSeen = true;
            value = r.Attribute(u"value");
        }
        r.SkipCurrentElement();
    }
    // An observation without a value is dropped without an error.
    if (valueSeen)
        series.observations.push_back({date, value, dimensionSeen});
}

void ReadSeries(TXmlGuardedReader &r, TSeriesReading &series)
{
    while (r.NextChild()) {
        const QString name = r.QualifiedName().toString();
        if (!series.keySeen && name == QLatin1String("generic:SeriesKey")) {
            series.keySeen = true;
            ReadSeriesKey(r, series);
        } else if (SameText(name, QStringLiteral("generic:Obs"))) {
            ReadObservation(r, series);
        } else {
            r.SkipCurrentElement();
        }
    }
}

} // namespace

void ReadECBHistoryRates(const QStringList &Lines, TEKBCurrencyHistoryRecordList &Records)
{
    CheckXmlTextSize(JoinedSize(Lines), ECBHistoryMaxAnswerSize);
    ReadECBHistoryText(JoinListText(Lines), Records);
}

void ReadECBHistoryText(const QString &Text, TEKBCurrencyHistoryRecordList &Records)
{
    // Marks where this call's records begin; only records from here on are converted, filtered or
    // removed on failure.
    const size_t first = Records.size();
    try {
        CheckXmlTextSize(Text.size(), ECBHistoryMaxAnswerSize);
        TXmlGuardedReader r(Text, false);
        const TFormatSettings notation = TFormatSettings::Invariant();
        std::map<TDateTime, double> forintByDay;
        bool dataSetSeen = false;
        // The first NextChild enters the root element. Only the first message:DataSet is read, and
        // any later one is skipped.
        if (r.NextChild()) {
            while (r.NextChild()) {
                if (dataSetSeen || r.QualifiedName() != QLatin1String("message:DataSet")) {
                    r.SkipCurrentElement();
                    continue;
                }
                dataSetSeen = true;
                while (r.NextChild()) {
                    if (!SameText(r.QualifiedName().toString(), QStringLiteral("generic:Series"))) {
                        r.SkipCurrentElement();
                        continue;
                    }
                    // The key decides the code of every observation, wherever it stands.
                    TSeriesReading series;
                    ReadSeries(r, series);
                    // Every stored row names its currency.
                    if (series.code.isEmpty() && !r.HasError())
                        throw EConvertError(QString::fromUtf8("Az EKB válaszában egy idősor kulcsából hiányzik a "
                                                              "devizakód (CURRENCY)."));
                    const QString rateCode = series.forintSeries ? QStringLiteral("HUF") : series.code;
                    for (const TObservation &obs : series.observations) {
                        // A value without its day cannot be stored, nor is it dropped silently.
                        if (!obs.dated)
                            throw EConvertError(QString::fromUtf8("Az EKB válaszában a(z) %1 egyik árfolyama ('%2') "
                                                                  "dátum nélkül áll.")
                                                    .arg(rateCode, obs.value));
                        const double price = XmlRateValue(rateCode, obs.value, notation);
                        auto record = std::make_unique<TEKBCurrencyHistoryRecord>();
                        record->Valid = obs.date;
                        record->Code = series.code;
                        record->PriceQty = 1;
                        record->Price = price;
                        Records.push_back(std::move(record));
                        // A second forint value for the same day raises, so each day has exactly
                        // one forint price.
                        if (series.forintSeries && !forintByDay.emplace(obs.date, price).second)
                            throw EListError(QStringLiteral("Duplicates not allowed"));
                    }
                }
            }
        }
        // Reading to the end reports XML errors that stand after the data as well.
        r.ReadToEnd();
        if (r.HasError())
            throw EDOMParseError(XmlParseErrorText(r.ErrorText()));
        if (!dataSetSeen)
            throw Exception(QStringLiteral("DataSet node not found."));

        // Forint per unit = forint per euro / units per euro. A record without the
        // forint value of its day would keep a figure in another currency: drop it.
        // Only this answer's records: those of an earlier download are already in forint.
        size_t kept = first;
        // Records keep their order. EUR records, from the forint series, stay as read; every other
        // record is divided into its day's forint price or dropped when that day has none.
        for (size_t i = first; i < Records.size(); ++i) {
            TEKBCurrencyHistoryRecord &record = *Records[i];
            if (record.Code != QLatin1String("EUR")) {
                const auto forint = forintByDay.find(record.Valid);
                if (forint == forintByDay.end())
                    continue;
                // With 400 forint per euro and 1.25 units per euro on that day, the price becomes
                // 320.
                record.Price = CheckedRate(record.Code, forint->second / record.Price);
            }
            if (kept != i)
                Records[kept] = std::move(Records[i]);
            ++kept;
        }
        // Cuts off the slots emptied by moving the kept records forward.
        Records.resize(kept);
    } catch (const std::bad_alloc &) {
        // Unconverted figures must not reach the caller.
        Records.resize(first);
        throw XmlOutOfMemoryError();
    } catch (...) {
        Records.resize(first);
        throw;
    }
}

void ECBHistoryToCurrencyObjects(const TEKBCurrencyHistoryRecordList &Records,
                                 std::unique_ptr<TCurrencyObjectList> &List)
{
    // A missing list is created; an existing one is appended to.
    if (!List)
        List = std::make_unique<TCurrencyObjectList>();
    const QString place = QStringLiteral("EKB");
    for (const auto &record : Records) {
        auto object = std::make_unique<TCurrencyObject>();
        // The one price serves as buy, sell and middle rate. PriceQty is 1 for every history
        // record, so FillWithData divides it by 1.
        object->FillWithData(record->Code, QString(), place, record->Valid, record->PriceQty, record->Price,
                             record->Price, record->Price);
        List->AddCurrency(std::move(object));
    }
}
