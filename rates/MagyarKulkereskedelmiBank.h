#pragma once
// The MKB bank rate pages (current and history), read with the sample-window reader.

#include "platform/rtl/rtlDateTime.h"
#include "rates/SampleFuncs.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

struct TMKBCurrencyRecord
{
    TDateTime DateTime = 0;
    QString Code;
    quint16 PriceQty = 0;
    double Middle = 0;
    double Buy = 0;
    double Sale = 0;
    double CBuy = 0;  // cash
    double CSale = 0;
};

struct TMKBCurrencyHistoryRecord
{
    QString Code;
    TDateTime Valid = 0;  // the day asked for
    quint16 PriceQty = 0;
    double Middle = 0;
    double Buy = 0;
    double Sale = 0;
    double CBuy = 0;
    double CSale = 0;
    bool Need = true;
};

using TMKBCurrencyRecordList = std::vector<std::unique_ptr<TMKBCurrencyRecord>>;
using TMKBCurrencyHistoryRecordList = std::vector<std::unique_ptr<TMKBCurrencyHistoryRecord>>;

// Rate types 0 and 3: three prices; 1 and 2 (cash): five.
inline const QString MKBSample = QStringLiteral(
    "<td>{CurrencyCode}</td><td>{CurrencyName}</td><td>{CurrencyPriceQty}</td><td>{CurrencyPrice}</td>"
    "<td>{CurrencyPrice}</td><td>{CurrencyPrice}</td>");
inline const QString MKBCashSample = QStringLiteral(
    "<td>{CurrencyCode}</td><td>{CurrencyName}</td><td>{CurrencyPriceQty}</td><td>{CurrencyPrice}</td>"
    "<td>{CurrencyPrice}</td><td>{CurrencyPrice}</td><td>{CurrencyPrice}</td><td>{CurrencyPrice}</td>");

// The page address of the rate type (0 "mkb-kereskedelmi?type=COM", 1 and 2
// "mkb-penztari?type=CAD", 3 "mkb-exclusive?type=EXC"); empty for another type.
QString MKBRatesUrl(int rateType);
// The same page for one day of the history.
QString MKBHistoryUrl(int rateType, TDateTime day);
// Looks for "yyyy-mm-dd" from today back to the start of today's year: true only
// for today; the day found (with the time after it when it converts) is the rate
// time, 0 when none.
bool MKBRatesAreCurrent(const QStringList &lines, TDateTime &rateTime);
// Empties the records first; the history reader appends to them.
void ReadMKBPage(const QStringList &lines, const TCurrencySamplePropertyList &properties,
                 TMKBCurrencyRecordList &records, TDateTime rateTime, int rateType);
void ReadMKBHistoryPage(const QStringList &lines, const TCurrencySamplePropertyList &properties,
                        TMKBCurrencyHistoryRecordList &records, TDateTime day, int rateType);
void ScanMKBTokens(const QStringList &tokens, const TCurrencySamplePropertyList &properties,
                   TMKBCurrencyRecordList &records, TDateTime rateTime, int rateType);
void ScanMKBHistoryTokens(const QStringList &tokens, const TCurrencySamplePropertyList &properties,
                          TMKBCurrencyHistoryRecordList &records, TDateTime day, int rateType);
void ReadMKBRow(const QStringList &sample, const QStringList &window, const TCurrencySamplePropertyList &properties,
                TMKBCurrencyRecordList &records, TDateTime rateTime, int rateType);
void ReadMKBHistoryRow(const QStringList &sample, const QStringList &window,
                       const TCurrencySamplePropertyList &properties, TMKBCurrencyHistoryRecordList &records,
                       TDateTime day, int rateType);
void FillMKBSampleProperties(TCurrencySamplePropertyList &list);
