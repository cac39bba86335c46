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

// Largest table read, in characters; the download passes the same figure to the
// web client's byte limit. A real file (21 currencies, a row or two each) has a
// few kilobytes.
inline constexpr qsizetype OTPMaxAnswerSize = 256 * 1024;
// Quotation units accepted, as for the central bank.
inline constexpr int OTPMaxUnit = 10000;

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

// The price columns a run stores: the middle always; unless middle-only, the sell
// and buy prices of the rate type (0 transfer, 1 cash, 2 cheque). Only the cells a
// run stores can make the table an error.
struct TOTPUsedPrices
{
    bool Cash = true;
    bool Cheque = true;
    bool Currency = true;  // transfer ("Deviza")
};
TOTPUsedPrices OTPUsedPrices(int rateType, bool middleOnly);

// The download address for today (process clock), today to today, 21 currencies.
void GetOTPUrl(QString &url);
// The rate page's address on the same host.
QString OTPRatePageUrl();

// Drops the title lines (fewer than 3 ";"), loads the rest into the grid (first
// line the fixed title row; blank lines are no rows) and looks for today's date
// ("yyyy.mm.dd"): true when found; the rate time is that date plus the time 14
// characters after it when those convert, otherwise 0. Raises EConvertError on a
// table larger than OTPMaxAnswerSize characters and on a row with fewer fields than
// the header has titles (an answer cut off inside a row); then the grid is not loaded.
bool LoadOTPRates(TqzStringTable &grid, const QStringList &lines, TDateTime &rateTime);
// The validity ("Érvényesség") of the first data row that has one; empty without.
QString OTPValidityText(const TqzStringTable &grid);
// Finds the nine headers comparing only their ASCII letters and digits.
TOTPColumns FindOTPColumns(const TqzStringTable &grid);
// Appends the three OTP sample properties.
void FillOTPSampleProperties(TCurrencySamplePropertyList &list);
// ReadOTPRow for every data row; a null grid does nothing. Nothing is appended
// when a row raises.
void ReadOTPRows(const TqzStringTable *grid, const TCurrencySamplePropertyList &properties,
                 TOTPCurrencyRecordList &records, TDateTime rateTime, const TOTPUsedPrices &used = {});
// Appends the row's record when it has a valid code and a unit other than 0. Such
// a row raises EConvertError naming the row, its code and the cell's text when its
// unit reads as a number outside 0..OTPMaxUnit, or when a price cell of a used
// column is not empty and does not convert or is below 0, whether or not it passes
// the sample's checks: a price is never read as 0 from a text. Cells of unused
// columns are read as the sample allows, without errors.
void ReadOTPRow(const TqzStringTable &grid, const TOTPColumns &columns, int row,
                const TCurrencySamplePropertyList &properties, TDateTime rateTime, TOTPCurrencyRecordList &records,
                const TOTPUsedPrices &used = {});
// The cell validated and converted by the placeholder's property; true only when
// the value has the kind the placeholder needs.
bool GetOTPCellValue(const TqzStringTable &grid, int row, const TCurrencySamplePropertyList &properties,
                     const QString &placeholder, int column, TVariant &value);
