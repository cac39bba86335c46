#pragma once
// The K&H bank rate page, read with the sample-window reader.

#include "platform/rtl/rtlDateTime.h"
#include "rates/SampleFuncs.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

struct TKHBCurrencyRecord
{
    TDateTime DateTime = 0;
    QString Code;
    quint16 PriceQty = 0;
    double Middle = 0;
    double Buy = 0;
    double Sale = 0;
};

using TKHBCurrencyRecordList = std::vector<std::unique_ptr<TKHBCurrencyRecord>>;

inline const QString KHBSample = QStringLiteral(
    "<td>{CurrencyCode}</td><td>{CurrencyPriceQty}</td><td>{CurrencyPrice}</td><td>{CurrencyPrice}</td>"
    "<td>{CurrencyPrice}</td>");

// The page address for the rate type (0 "VALUTA", 1 "DEVIZA1", 2 "DEVIZA2") and
// today in the short date format; empty for another type.
QString KHBRatesUrl(int rateType);
// True when the page holds ">" + today as "yyyy.mm.dd" + "<"; the rate time is then now.
bool KHBRatesAreCurrent(const QStringList &lines, TDateTime &rateTime);
void ReadKHBPage(const QStringList &lines, const TCurrencySamplePropertyList &properties,
                 TKHBCurrencyRecordList &records, TDateTime rateTime);
void ScanKHBTokens(const QStringList &tokens, const TCurrencySamplePropertyList &properties,
                   TKHBCurrencyRecordList &records, TDateTime rateTime);
void ReadKHBRow(const QStringList &sample, const QStringList &window, const TCurrencySamplePropertyList &properties,
                TKHBCurrencyRecordList &records, TDateTime rateTime);
void FillKHBSampleProperties(TCurrencySamplePropertyList &list);
