/*
 * Reads the Citibank rate page, whose rates are written in script lines beginning "data[1]=".
 * CitiReadRates finds that line and takes the currency columns from its items
 * (CitiParseCurrencies). It takes each data line's day from its text up to the first "@"
 * (CitiParseDates) and copies CitiDataLineCount lines from there. CitiParseRates then builds the
 * records from the first data line only, which is the same line the columns came from. Days are
 * written with the month names of CitiMonthNames in lower case, both when CitiRatesAreCurrent
 * looks for today and when dates are parsed.
 */
#include "rates/CitiBank.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"
#include "rates/HTMLFuncs.h"
#include "rates/RateSourceAddresses.h"

// Stored capitalised; every comparison uses lower-case copies made by LowerMonthNames.
const std::array<QString, 12> CitiMonthNames = {
    QStringLiteral("Január"),  QStringLiteral("Február"), QStringLiteral("Március"),   QStringLiteral("Április"),
    QStringLiteral("Május"),   QStringLiteral("Június"),  QStringLiteral("Július"),    QStringLiteral("Augusztus"),
    QStringLiteral("Szeptember"), QStringLiteral("Október"), QStringLiteral("November"), QStringLiteral("December"),
};

namespace {

// The same prefix finds both the currency columns and the first data line.
const QString HeaderPrefix = QStringLiteral("data[1]=");
const QString ItemSeparator = QStringLiteral(":::");
const QChar At = QLatin1Char('@');

QStringList LowerMonthNames()
{
    QStringList names;
    for (const QString &name : CitiMonthNames)
        names.append(name.toLower());
    return names;
}

// Builds "yyyy. <month> d." with no leading zero on the day; month - 1 turns the month number
// 1..12 into an index into monthNames.
QString DateText(TDateTime day, const QStringList &monthNames)
{
    int year = 0, month = 0, dayOfMonth = 0;
    DecodeDate(day, year, month, dayOfMonth);
    return IntToStr(year) + QStringLiteral(". ") + monthNames[month - 1] + QLatin1Char(' ') + IntToStr(dayOfMonth)
           + QLatin1Char('.');
}

// The items of a script line: after its first ":::" and before the following "';".
QStringList LineItems(const QString &line)
{
    // Everything before the first ":::" is dropped; a line without ":::" has no items.
    const qsizetype start = line.indexOf(ItemSeparator);
    if (start < 0)
        return {};
    QString part = line.mid(start + ItemSeparator.size());
    const qsizetype end = part.indexOf(QStringLiteral("';"));
    if (end >= 0)
        part.truncate(end);
    // split keeps empty parts, so a doubled or trailing ":::" yields an empty item, which still
    // takes a column index.
    return part.split(ItemSeparator);
}

QString BeforeFirst(const QString &text, QChar c)
{
    const qsizetype p = text.indexOf(c);
    // Without c the whole text is returned.
    return p >= 0 ? text.left(p) : text;
}

QString AfterFirst(const QString &text, QChar c)
{
    const qsizetype p = text.indexOf(c);
    // Without c the result is empty, unlike BeforeFirst.
    return p >= 0 ? text.mid(p + 1) : QString();
}

// An empty text is no rate (0); any other text must convert.
double CitiPrice(const QString &text, const TFormatSettings &settings)
{
    return Trim(text).isEmpty() ? 0 : StrToFloat(text, settings);
}

} // namespace

QString CitiRatesUrl() { return CitibankBase() + QStringLiteral("/gcb/arfolyamok/cbluetplus0.html"); }

bool CitiRatesAreCurrent(const QStringList &lines, TDateTime &rateTime)
{
    const QString page = JoinListText(lines);
    const QStringList months = LowerMonthNames();
    const TDateTime today = Date();
    // The page text is searched as it is, so today's month name must appear in lower case there to
    // count.
    if (page.contains(DateText(today, months))) {
        rateTime = Now();
        return true;
    }
    const TDateTime yesterday = IncDay(today, -1);
    // The stop comes from yesterday's year, not today's, so on the first day of a year the search
    // covers the whole previous year, where the CIB check would try no day at all.
    const TDateTime stop = EncodeDate(YearOf(yesterday) - 1, 12, 31);
    rateTime = 0;
    for (TDateTime day = yesterday; day > stop; day = IncDay(day, -1))
        if (page.contains(DateText(day, months))) {
            // The latest earlier day found, plus the current time of day; the loop stops at the
            // first hit.
            rateTime = day + Time();
            break;
        }
    return false;
}

void CitiParseCurrencies(const QString &line, TCitiCurrenciesList &list)
{
    // Replaces the list; Index is the item's position k, which CitiParseRates matches against the
    // rate item's position j.
    list.clear();
    const QStringList items = LineItems(line);
    for (int k = 0; k < items.size(); ++k) {
        const QString title = BeforeFirst(items[k], At);
        auto record = std::make_unique<TCitiCurrenciesRecord>();
        record->Index = k;
        // A three-character title is the code itself with unit 1. Otherwise the code is its first
        // three characters, and the unit is the number in parentheses, or 1 when there is none or
        // it is not a number. For example "JPY (100)" gives code "JPY" and unit 100.
        if (title.size() == 3) {
            record->Code = title;
            record->PriceQty = 1;
        } else {
            record->Code = title.left(3);
            const QString unit = BeforeFirst(AfterFirst(title, QLatin1Char('(')), QLatin1Char(')'));
            record->PriceQty = static_cast<quint16>(StrToIntDef(unit, 1));
        }
        list.push_back(std::move(record));
    }
}

TDateTime CitiParseDate(const QString &text, const QStringList &monthNames)
{
    QString rest = Trim(text);
    // For "yyyy. <month> d.": the year comes before the first '.', the month word before the next
    // space, and the day before the following '.'.
    const int year = StrToIntDef(Trim(BeforeFirst(rest, QLatin1Char('.'))), 0);
    rest = Trim(AfterFirst(rest, QLatin1Char('.')));
    // An unknown month name gives an index of -1, hence a month of 0, and the date becomes 0.
    const int month = static_cast<int>(monthNames.indexOf(BeforeFirst(rest, QLatin1Char(' ')))) + 1;
    rest = Trim(AfterFirst(rest, QLatin1Char(' ')));
    const int day = StrToIntDef(Trim(BeforeFirst(rest, QLatin1Char('.'))), 0);
    TDateTime date = 0;
    // TryEncodeDate also refuses impossible days, such as the 31st of a 30-day month.
    if (year != 0 && month != 0 && day != 0 && TryEncodeDate(year, month, day, date))
        return date;
    return 0;
}

void CitiParseDates(const QStringList &lines, TCitiDatesList &list)
{
    list.clear();
    const QStringList months = LowerMonthNames();
    const int first = FindLineStartingWith(lines, HeaderPrefix);
    if (first < 0)
        return;
    // Exactly CitiDataLineCount entries, indexed by the line's offset from the header line,
    // whatever each date parses to.
    for (int i = 0; i < CitiDataLineCount; ++i) {
        const QString &line = ListItem(lines, first + i);
        auto record = std::make_unique<TCitiDatesRecord>();
        record->Index = i;
        // The date text is taken between the line's first apostrophe and its first '@'.
        record->DateStr = BeforeFirst(AfterFirst(line, QLatin1Char('\'')), At);
        record->Date = CitiParseDate(record->DateStr, months);
        list.push_back(std::move(record));
    }
}

void CitiParseRates(const QStringList &dataLines, const TCitiCurrenciesList &currencies, const TCitiDatesList &dates,
                    bool firstLineOnly, TDateTime rateTime, TCitiCurrencyRecordList &records)
{
    // A copy of the process settings with a comma as the decimal separator; everything else is
    // inherited.
    TFormatSettings settings = FormatSettings;
    settings.DecimalSeparator = QLatin1Char(',');
    TDateTime lineDate = 0;
    QString lineDateStr;
    // The count is also capped by dataLines.size(), so with no header found (empty dataLines) no
    // record is made.
    const int lineCount = firstLineOnly ? 1 : CitiDataLineCount;
    for (int i = 0; i < lineCount && i < dataLines.size(); ++i) {
        // A line whose date did not parse keeps the date of the line before it; before any valid
        // date, the date stays 0 and its text stays empty.
        for (const auto &d : dates)
            if (d->Index == i && d->Date != 0) {
                lineDate = d->Date;
                lineDateStr = d->DateStr;
                break;
            }
        const QStringList items = LineItems(dataLines[i]);
        for (int j = 0; j < items.size(); ++j) {
            auto record = std::make_unique<TCitiCurrencyRecord>();
            record->DateTime = rateTime;
            record->Date = lineDate;
            record->DateStr = lineDateStr;
            // A column with no currency entry leaves Code empty and PriceQty at its default of 0.
            for (const auto &c : currencies)
                if (c->Index == j && !c->Code.isEmpty()) {
                    record->Code = c->Code;
                    record->PriceQty = c->PriceQty;
                    break;
                }
            // For an item "EUR@390,5@400,1", value is "390,5@400,1". The '@' found from position 1
            // is at 5, so buy is "390,5" and sell is "400,1".
            QString value = AfterFirst(items[j], At);
            const qsizetype semicolon = value.indexOf(QLatin1Char(';'), 1);
            if (semicolon > 0)
                value.truncate(semicolon);
            // Each item starts without rates: no item inherits the one before.
            QString buy, sell;
            // The search starts at 1 and needs at > 0, so a value that starts with '@' or has no
            // later '@' leaves both prices empty, that is 0.
            const qsizetype at = value.indexOf(At, 1);
            if (at > 0) {
                buy = value.left(at);
                sell = value.mid(at + 1);
            }
            // Prices are stored as quoted, for PriceQty units; no division happens here.
            record->Buy = CitiPrice(buy, settings);
            record->Sale = CitiPrice(sell, settings);
            records.push_back(std::move(record));
        }
    }
}

// Records are appended, never cleared here; a page without the header line adds nothing.
void CitiReadRates(const QStringList &lines, TCitiCurrencyRecordList &records, TDateTime rateTime)
{
    const int header = FindLineStartingWith(lines, HeaderPrefix);
    const QString headerLine = header >= 0 ? lines[header] : QString();
    TCitiCurrenciesList currencies;
    TCitiDatesList dates;
    CitiParseCurrencies(headerLine, currencies);
    CitiParseDates(lines, dates);
    QStringList dataLines;
    if (header >= 0)
        CopyLines(lines, dataLines, header, CitiDataLineCount);
    CitiParseRates(dataLines, currencies, dates, true, rateTime, records);
}
