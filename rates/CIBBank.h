#pragma once
// The CIB bank rate pages (current and archive), read with the sample-window
// reader. The pages come in code page 1250.

#include "platform/rtl/rtlDateTime.h"
#include "rates/SampleFuncs.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

struct TCIBCurrencyRecord
{
    TDateTime DateTime = 0;
    QString Code;
    QString Name;
    quint16 PriceQty = 1;
    double Buy = 0;
    double Middle = 0;
    double Sale = 0;
};

struct TCIBCurrencyHistoryRecord
{
    QString Code;
    QString Name;
    TDateTime Valid = 0;
    quint16 PriceQty = 1;
    double Buy = 0;
    double Middle = 0;
    double Sale = 0;
};

using TCIBCurrencyRecordList = std::vector<std::unique_ptr<TCIBCurrencyRecord>>;
using TCIBCurrencyHistoryRecordList = std::vector<std::unique_ptr<TCIBCurrencyHistoryRecord>>;

inline const QString CIBSample = QStringLiteral(
    "<td>{CurrencyCode}</td><td>{CurrencyName}</td><td>{CurrencyPrice}</td><td>{CurrencyPrice}</td>"
    "<td>{CurrencyPrice}</td>");
inline const QString CIBHistorySample = QStringLiteral(
    "<td>{CurrencyDate}</td><td>{CurrencyPrice}</td><td>{CurrencyPrice}</td><td>{CurrencyPrice}</td>"
    "<td>{CurrencyVersion}</td>");
// The work file the archive page's token lines are written to.
inline const QString CIBHistoryWorkFile = QStringLiteral("zorvant.str");

// The page's lines from its bytes (code page 1250).
QStringList CIBPageLines(const QByteArray &bytes);
// The page address of the rate type (0 "devkerhuf", 1 "devarf", 2 "valarf") for
// today; empty for another type.
QString CIBRatesUrl(int rateType);
// The archive address for the days (yyyy-mm-dd) and the currency codes.
QString CIBHistoryUrl(int rateType, const QString &firstDay, const QString &lastDay, const QStringList &codes);
// True when the page holds today as "yyyy-mm-dd,"; otherwise the latest earlier
// day written "yyyy-mm-dd" (back to the start of today's year) gives the rate time
// with the current time of day, or 0.
bool CIBRatesAreCurrent(const QStringList &lines, TDateTime &rateTime);
void ReadCIBPage(const QStringList &lines, const TCurrencySamplePropertyList &properties,
                 TCIBCurrencyRecordList &records, TDateTime rateTime);
void ScanCIBTokens(const QStringList &tokens, const TCurrencySamplePropertyList &properties,
                   TCIBCurrencyRecordList &records, TDateTime rateTime);
void ReadCIBRow(const QStringList &sample, const QStringList &window, const TCurrencySamplePropertyList &properties,
                TCIBCurrencyRecordList &records, TDateTime rateTime);
// Replaces the lines by the page's token lines and appends the rows of every
// currency table, each under the code of the table's header row.
void ReadCIBHistoryPage(QStringList &lines, const TCurrencySamplePropertyList &properties,
                        TCIBCurrencyHistoryRecordList &records, const QString &currencyCode);
void ScanCIBHistoryTokens(const QStringList &lines, const TCurrencySamplePropertyList &properties,
                          TCIBCurrencyHistoryRecordList &records, const QString &currencyCode);
void ReadCIBHistoryRow(const QStringList &sample, const QStringList &window,
                       const TCurrencySamplePropertyList &properties, TCIBCurrencyHistoryRecordList &records,
                       const QString &currencyCode);
// The code of a table header row ("<tr>", "<td>", "EUR - Euro", ...) starting at
// line i; empty when line i is no such row. Raises the list-index error when the
// row's five lines are not all there.
void FindCIBCurrencyHeader(const QStringList &lines, int i, QString &code);
// The page never reports an error of its own.
void GetCIBPageError(const QStringList &lines, QString &text);
void FillCIBSampleProperties(TCurrencySamplePropertyList &list);
void FillCIBHistorySampleProperties(TCurrencySamplePropertyList &list);
