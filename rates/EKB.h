#pragma once
// The European Central Bank's euro reference rates turned into forint prices:
// the daily reference-rate file and the data service's SDMX-ML generic answer.

#include "platform/rtl/rtlDateTime.h"
#include "rates/CurrencyObjects.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// One rate of the daily file.
struct TEKBCurrencyRecord
{
    TDateTime DateTime = 0;
    QString Code;
    QString Name;
    quint16 PriceQty = 1;
    double Price = 0;  // forint per one unit
};

// One observation of the history.
struct TEKBCurrencyHistoryRecord
{
    TDateTime Valid = 0;
    QString Code;
    QString Name;
    quint16 PriceQty = 1;
    double Price = 0;  // forint per one unit
};

using TEKBCurrencyRecordList = std::vector<std::unique_ptr<TEKBCurrencyRecord>>;
using TEKBCurrencyHistoryRecordList = std::vector<std::unique_ptr<TEKBCurrencyHistoryRecord>>;

inline const QString ECBDailyRatesPath = QStringLiteral("/stats/eurofxref/eurofxref-daily.xml");
inline const QString ECBHistoryPath = QStringLiteral("/service/data/EXR/D.\u00a7.EUR.SP00.A");

// The daily file's address on the configured host.
QString ECBDailyRatesUrl();
// The history's address: "§" replaced by the currency key ("HUF+USD+GBP"), the days as yyyy-mm-dd.
QString ECBHistoryUrl(const QString &currencyKey, const QString &startPeriod, const QString &endPeriod);

// Largest documents the readers accept, in characters; the download passes the
// same figure to the web client's byte limit. The daily file is a few kilobytes.
// The largest history the wizard asks for (one calendar year, every currency the
// bank quotes: about 42 series of 261 days at some 330 bytes an observation) is
// about 3.8 MB.
inline constexpr qsizetype ECBDailyMaxAnswerSize = 1024 * 1024;
inline constexpr qsizetype ECBHistoryMaxAnswerSize = 16 * 1024 * 1024;

// Appends one record per currency of the daily file; the euro comes as "EUR" with
// the forint rate, every other currency as forint rate / its rate. `Text` receives
// the lines joined. A file without a forint rate gives no records. Numbers are read
// in the file's own notation (decimal point). Raises EDOMParseError on a document
// that does not parse, is too large or has a type declaration or deep nesting, and
// EConvertError on a bad day, currency code (three capital letters) or rate, or a
// price out of range; then nothing of this file is appended.
void ReadECBDailyRates(const QStringList &Lines, TEKBCurrencyRecordList &Records, QString &Text);
// The same over the downloaded text as it is.
void ReadECBDailyText(const QString &Text, TEKBCurrencyRecordList &Records);

// Appends one record per observation, priced in forint by the forint series of the
// same day. Observations of a day without a forint value are left out. Raises
// "DataSet node not found." without a data set; EDOMParseError as the daily reader;
// EConvertError on a bad or missing date (the zero date included), a series without
// its currency key, a bad currency code or rate or a price out of range; EListError
// on a duplicate forint day. Then nothing of this answer stays in the list.
// Reads the text as a stream: no document tree is built.
void ReadECBHistoryRates(const QStringList &Lines, TEKBCurrencyHistoryRecordList &Records);
// The same over the downloaded text as it is.
void ReadECBHistoryText(const QString &Text, TEKBCurrencyHistoryRecordList &Records);

// Appends a rate object (place "EKB") per history record; creates the list when there is none.
void ECBHistoryToCurrencyObjects(const TEKBCurrencyHistoryRecordList &Records,
                                 std::unique_ptr<TCurrencyObjectList> &List);
