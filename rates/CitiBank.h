#pragma once
// The Citibank rate page: rates written into the page as script arrays
// ("data[1]='...';"), items separated by ":::" and fields by "@", days written
// with Hungarian month names ("2026. január 5.").

#include "platform/rtl/rtlDateTime.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

struct TCitiCurrenciesRecord
{
    int Index = 0;  // the column
    QString Code;
    quint16 PriceQty = 1;
};

struct TCitiDatesRecord
{
    int Index = 0;  // the data line
    TDateTime Date = 0;
    QString DateStr;
};

struct TCitiCurrencyRecord
{
    TDateTime DateTime = 0;  // the rate time found by the today check
    QString Code;
    QString Name;
    quint16 PriceQty = 0;
    double Buy = 0;
    double Sale = 0;
    TDateTime Date = 0;  // the row's day
    QString DateStr;
};

using TCitiCurrenciesList = std::vector<std::unique_ptr<TCitiCurrenciesRecord>>;
using TCitiDatesList = std::vector<std::unique_ptr<TCitiDatesRecord>>;
using TCitiCurrencyRecordList = std::vector<std::unique_ptr<TCitiCurrencyRecord>>;

// "Január" to "December".
extern const std::array<QString, 12> CitiMonthNames;
// The number of data lines from the "data[1]=" line on.
inline constexpr int CitiDataLineCount = 30;

// The page address (one page for every rate type).
QString CitiRatesUrl();
// True when today's date text occurs; otherwise the latest earlier day shown (back
// to the start of yesterday's year) gives the rate time with the current time of
// day, or 0.
bool CitiRatesAreCurrent(const QStringList &lines, TDateTime &rateTime);
// Reads the rates of the first data line.
void CitiReadRates(const QStringList &lines, TCitiCurrencyRecordList &records, TDateTime rateTime);
void CitiParseCurrencies(const QString &line, TCitiCurrenciesList &list);
// Raises the list-index error when the page has fewer than 30 lines from "data[1]=".
void CitiParseDates(const QStringList &lines, TCitiDatesList &list);
// "2026. január 5." (month names compared exactly with the lower-case names); 0 when incomplete.
TDateTime CitiParseDate(const QString &text, const QStringList &monthNames);
void CitiParseRates(const QStringList &dataLines, const TCitiCurrenciesList &currencies, const TCitiDatesList &dates,
                    bool firstLineOnly, TDateTime rateTime, TCitiCurrencyRecordList &records);
