#pragma once
// The OTP bank's daily rate table, offered as a CSV download: its address, the
// table loaded into a string table, the publication time and one record per row.

#include "foundation/qzStringTable.h"
#include "platform/rtl/rtlDateTime.h"
#include "rates/SampleFuncs.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// One row of the table; prices as quoted for PriceQty units.
struct TOTPCurrencyRecord
{
    TDateTime DateTime = 0;
    QString Code;
    QString Name;
    quint16 PriceQty = 0;
    double Middle = 0;
    double CashBuy = 0;
    double CashSale = 0;
    double ChequeBuy = 0;
    double ChequeSale = 0;
    double CurrencyBuy = 0;
    double CurrencySale = 0;
};

using TOTPCurrencyRecordList = std::vector<std::unique_ptr<TOTPCurrencyRecord>>;

inline const QString OTPDownloadPath = QStringLiteral(
    "/apps/exchangerate/api/downloads/csv/###TODAY###/###TODAY###?currencies=EUR,USD,GBP,AUD,BGN,CAD,CHF,CNY,CZK,"
    "DKK,HRK,JPY,NOK,PLN,RON,RSD,RUB,SEK,TRY,UAH,ZAR&lang=HU");
// The bank's rate page, named in analysis errors.
inline const QString OTPRatePagePath = QStringLiteral("/portal/hu/Arfolyamok/OTP");

// Column numbers of the nine headers in the loaded table (-1: missing).
struct TOTPColumns
{
    int Name = -1;
    int Unit = -1;
    int Middle = -1;
    int CashBuy = -1;
    int CashSale = -1;
    int ChequeBuy = -1;
    int ChequeSale = -1;
    int CurrencyBuy = -1;
    int CurrencySale = -1;
};

// The download address for today (process clock), today to today, 21 currencies.
void GetOTPUrl(QString &url);
// The rate page's address on the same host.
QString OTPRatePageUrl();

// Drops the title lines (fewer than 3 ";"), loads the rest into the grid (first
// line the fixed title row) and looks for today's date ("yyyy.mm.dd"): true when
// found; the rate time is that date plus the time 14 characters after it when
// those convert, otherwise 0.
bool LoadOTPRates(TqzStringTable &grid, const QStringList &lines, TDateTime &rateTime);
// Finds the nine headers comparing only their ASCII letters and digits.
TOTPColumns FindOTPColumns(const TqzStringTable &grid);
// Appends the three OTP sample properties.
void FillOTPSampleProperties(TCurrencySamplePropertyList &list);
// ReadOTPRow for every data row; a null grid does nothing.
void ReadOTPRows(const TqzStringTable *grid, const TCurrencySamplePropertyList &properties,
                 TOTPCurrencyRecordList &records, TDateTime rateTime);
// Appends the row's record when it has a valid code and a unit other than 0. In
// such a row a price cell that is not empty and does not convert raises
// EConvertError naming the row, whether or not it passes the sample's checks: a
// price is never read as 0 from a text.
void ReadOTPRow(const TqzStringTable &grid, const TOTPColumns &columns, int row,
                const TCurrencySamplePropertyList &properties, TDateTime rateTime, TOTPCurrencyRecordList &records);
// The cell validated and converted by the placeholder's property; true only when
// the value has the kind the placeholder needs.
bool GetOTPCellValue(const TqzStringTable &grid, int row, const TCurrencySamplePropertyList &properties,
                     const QString &placeholder, int column, TVariant &value);
