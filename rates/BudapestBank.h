#pragma once
// The Budapest Bank rate page, read with the sample-window reader.

#include "platform/rtl/rtlDateTime.h"
#include "rates/SampleFuncs.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

struct TBBCurrencyRecord
{
    TDateTime Date = 0;
    TDateTime Time = 0;
    QString Code;
    QString Name;
    quint16 PriceQty = 0;
    double Middle = 0;
    double Buy = 0;
    double Sale = 0;
};

using TBBCurrencyRecordList = std::vector<std::unique_ptr<TBBCurrencyRecord>>;

inline const QString BBSample = QStringLiteral(
    "<td>{CurrencyDate}</td><td>{CurrencyTime}</td><td>{CurrencyCode}</td><td></td><td>{CurrencyPriceQty}</td>"
    "<td>{CurrencyPrice}</td><td>{CurrencyPrice}</td><td>{CurrencyPrice}</td>");
// The work file the page's tokens are written to.
inline const QString PageTokensWorkFile = QStringLiteral("zvtemp.tmp");

// The page address for today and the rate type (0 "ECR", 1 "CCR", 2 "ACR", 3 "BCR", else "MNB").
QString BBRatesUrl(int rateType);
// True when the page holds today as "yyyy.mm.dd"; the rate time is then now.
bool BBRatesAreCurrent(const QStringList &lines, TDateTime &rateTime);
// Tokenizes the page, empties the records, writes the tokens to the work file and scans.
void ReadBBPage(const QStringList &lines, const TCurrencySamplePropertyList &properties,
                TBBCurrencyRecordList &records);
void ScanBBTokens(const QStringList &tokens, const TCurrencySamplePropertyList &properties,
                  TBBCurrencyRecordList &records);
// Appends the window's record when it has a code and a unit other than 0.
void ReadBBRow(const QStringList &sample, const QStringList &window, const TCurrencySamplePropertyList &properties,
               TBBCurrencyRecordList &records);
void FillBBSampleProperties(TCurrencySamplePropertyList &list);
