#pragma once
// Page samples: a sample is a token list of tags and placeholders such as
// "{CurrencyCode}", each placeholder described by a sample property. Values are
// validated and converted by the properties; a window of page tokens matches a
// sample when its tags are equal and its values valid. The sample-window reader
// of the bank pages is built on these.

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlVariant.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

enum TCurrencySampleFieldType : quint8 { cftInteger, cftString, cftDouble, cftDate, cftTime };

struct TCurrencySampleProperies
{
    QString FieldName;  // the placeholder with its braces; looked up ignoring case
    TCurrencySampleFieldType FieldType = cftString;
    quint8 FieldPrecision = 0;  // most digits after the decimal separator (cftDouble)
    // Decimal separator (cftDouble), date separator (cftDate), time separator
    // (cftTime); QChar() for the others.
    QChar DecimalSeparator;
    quint16 MinLength = 0;  // cftInteger, cftString, cftDouble
    quint16 MaxLength = 0;
};

using TCurrencySamplePropertyList = std::vector<std::unique_ptr<TCurrencySampleProperies>>;

// Appends a property.
void AddSampleProperty(TCurrencySamplePropertyList &list, const QString &fieldName, TCurrencySampleFieldType fieldType,
                       quint8 fieldPrecision, QChar decimalSeparator, quint16 minLength, quint16 maxLength);

// The first property of that name (ASCII letters in any case); nullptr when none.
const TCurrencySampleProperies *FindSampleProperty(const TCurrencySamplePropertyList &properties,
                                                    const QString &name);
// Whether the value fits the placeholder's property; without a property it does not.
bool ValidateSampleValue(const QString &name, const QString &value, const TCurrencySamplePropertyList &properties);
// The value converted by the placeholder's property: an integer (empty when it
// does not convert), a string, a double (a currency 0 when it does not convert),
// a date or time (a byte 0 when it does not convert); empty without a property.
void SampleValueToVariant(const QString &name, const QString &value, const TCurrencySamplePropertyList &properties,
                          TVariant &result);
// Page tokens against sample tokens of the same count: tags equal exactly,
// values valid for the sample token's property; a half tag passes.
bool MatchSample(const QStringList *page, const QStringList *sample, const TCurrencySamplePropertyList *properties);

// ---- dates on pages -----------------------------------------------------------------

// The day's year, month and day put into a printf pattern ("%d.%.2d.%.2d").
QString DayText(const char *pattern, TDateTime day);
// True when the page's text holds today in the pattern; the rate time is then now
// and otherwise left as it is.
bool PageShowsToday(const QStringList &lines, const char *pattern, TDateTime &rateTime);
// The 10 characters at p (0-based) read as a date with `dateSeparator`, plus the 5
// characters at p + timeOffset read as a time with ":" (a one-digit hour drops the
// fifth character) when they convert; either part that does not convert adds nothing.
TDateTime ReadDateAndTimeAt(const QString &text, qsizetype p, qsizetype timeOffset, QChar dateSeparator);

// ---- the sample-window reader ------------------------------------------------------

// The tag names the bank readers drop.
inline const QString PageDropTags = QStringLiteral("span;div;b;img");

// A sample text cut into its tokens (tags and placeholders).
QStringList SampleTokens(const QString &sample);
// Writes the lines to the work file `fileName` in the program's private
// temporary folder (for inspection; nothing reads it back).
void WritePageWorkFile(const QString &fileName, const QStringList &lines);
// For every token equal to the sample's first token (both lower-cased), the
// window of the lower-cased tokens from it, as long as the sample but never
// reaching the last token, is matched; `onMatch` gets each matching window.
void ScanSampleWindows(const QStringList &tokens, const QStringList &sample,
                       const TCurrencySamplePropertyList &properties,
                       const std::function<void(const QStringList &window)> &onMatch);
// ScanSampleWindows for a window starting at token `i` only.
void MatchSampleWindowAt(const QStringList &tokens, qsizetype i, const QStringList &sample,
                         const TCurrencySamplePropertyList &properties,
                         const std::function<void(const QStringList &window)> &onMatch);

// The values of a matching window, converted by their placeholders.
struct TSampleRowValues
{
    TDateTime Date = 0;
    TDateTime Time = 0;
    QString Code;  // upper-cased
    quint16 PriceQty = 0;
    std::vector<double> Prices;  // in sample order
    // The first price text that is not empty and does not convert (it reads as 0).
    QString NotANumber;
    bool HasNotANumber = false;
};
// Converts every placeholder of the sample found in the window.
TSampleRowValues ReadSampleRow(const QStringList &sample, const QStringList &window,
                               const TCurrencySamplePropertyList &properties);
// Raises EConvertError when a price of the row is a text that does not convert:
// the readers call it for the rows they keep, so a price is never read as 0 from
// a text, while a row they drop raises nothing.
void CheckSampleRowPrices(const TSampleRowValues &row);
// The n-th price of the row (0-based), 0 when the row has fewer.
double SamplePrice(const TSampleRowValues &row, size_t n);
// Code, unit and the three prices of a row whose sample lists buy, middle and sell.
template <typename Record>
void FillBuyMiddleSale(Record &record, const TSampleRowValues &row)
{
    record.Code = row.Code;
    record.PriceQty = row.PriceQty;
    record.Buy = SamplePrice(row, 0);
    record.Middle = SamplePrice(row, 1);
    record.Sale = SamplePrice(row, 2);
}
