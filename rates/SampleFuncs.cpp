/*
 * Matches and reads page samples. Properties describe each placeholder, and ValidateSampleValue
 * and SampleValueToVariant look a value's property up by name to check or convert it. MatchSample
 * compares a page window with a sample token by token. ScanSampleWindows runs MatchSampleWindowAt
 * at every page token and hands each matching lower-cased window to a callback. There
 * ReadSampleRow turns the window into a TSampleRowValues, and CheckSampleRowPrices rejects a kept
 * row whose price text would not convert. Each conversion works on a copy of the process-wide
 * FormatSettings, so the global settings are never changed.
 */
#include "rates/SampleFuncs.h"

#include "foundation/qzBaseNoDbFileFuncs.h"
#include "foundation/w32Utils.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"
#include "rates/HTMLFuncs.h"

namespace {

bool LengthWithin(const QString &value, const TCurrencySampleProperies &p)
{
    // Both bounds are inclusive: with MinLength 1 and MaxLength 3, "12" passes and "1234" fails,
    // and a MaxLength of 0 lets only the empty text through.
    return value.size() >= p.MinLength && value.size() <= p.MaxLength;
}

// The process-wide settings with the property's separator for one conversion.
TFormatSettings SettingsFor(const TCurrencySampleProperies &p)
{
    // This is a copy, so setting a separator here never changes the process-wide settings seen by
    // other code.
    TFormatSettings settings = FormatSettings;
    // The one DecimalSeparator field serves as the separator of whatever kind the field type
    // reads; integers and strings keep the process-wide settings unchanged.
    switch (p.FieldType) {
    case cftDouble:
        settings.DecimalSeparator = p.DecimalSeparator;
        break;
    case cftDate:
        settings.DateSeparator = p.DecimalSeparator;
        break;
    case cftTime:
        settings.TimeSeparator = p.DecimalSeparator;
        break;
    default:
        break;
    }
    return settings;
}

// Any token that is neither a whole nor a half tag counts: "{CurrencyCode}" does, while "<td>" and
// "<td" do not, so ReadSampleRow skips tags and half tags alike.
bool IsPlaceholder(const QString &token)
{
    return !token.startsWith(QLatin1Char('<')) && !token.endsWith(QLatin1Char('>'));
}

// A token list as its text, trimmed and split again (blank lines at the ends go).
QStringList TrimmedTokens(const QStringList &tokens)
{
    // Trimmed tokens without line breaks come back as they are: skip the round trip.
    bool plain = true;
    // A token that is empty, holds a line break, or has a space or control character at either end
    // forces the round trip; otherwise the list comes back unchanged.
    for (const QString &t : tokens)
        if (t.isEmpty() || t.contains(QLatin1Char('\r')) || t.contains(QLatin1Char('\n')) || t.front().unicode() <= 0x20
            || t.back().unicode() <= 0x20) {
            plain = false;
            break;
        }
    return plain ? tokens : SplitListText(Trim(JoinListText(tokens)));
}

} // namespace

void AddSampleProperty(TCurrencySamplePropertyList &list, const QString &fieldName, TCurrencySampleFieldType fieldType,
                       quint8 fieldPrecision, QChar decimalSeparator, quint16 minLength, quint16 maxLength)
{
    // The list owns each property through its unique_ptr, and FindSampleProperty hands out raw
    // pointers that stay valid only while the list keeps the entry.
    auto p = std::make_unique<TCurrencySampleProperies>();
    p->FieldName = fieldName;
    p->FieldType = fieldType;
    p->FieldPrecision = fieldPrecision;
    p->DecimalSeparator = decimalSeparator;
    p->MinLength = minLength;
    p->MaxLength = maxLength;
    list.push_back(std::move(p));
}

const TCurrencySampleProperies *FindSampleProperty(const TCurrencySamplePropertyList &properties, const QString &name)
{
    // Null entries are skipped and the first name match wins, so a later property with a duplicate
    // name is never used.
    for (const auto &p : properties)
        if (p && SameText(p->FieldName, name))
            return p.get();
    return nullptr;
}

bool ValidateSampleValue(const QString &name, const QString &value, const TCurrencySamplePropertyList &properties)
{
    const TCurrencySampleProperies *p = FindSampleProperty(properties, name);
    // A placeholder with no property, or a tag passed as the name, is invalid.
    if (!p)
        return false;
    const TFormatSettings settings = SettingsFor(*p);
    switch (p->FieldType) {
    case cftInteger: {
        int number = 0;
        // Both the conversion and the length must pass, so "0012" is a valid integer only when
        // MaxLength is at least 4.
        return TryStrToInt(value, number) && LengthWithin(value, *p);
    }
    case cftString:
        return LengthWithin(value, *p);
    case cftDouble: {
        double number = 0;
        // A text that does not convert fails only when MinLength is not 0. With MinLength 0, an
        // empty cell still passes, and ReadSampleRow later flags a non-empty one that did not
        // convert.
        if (!TryStrToFloat(value, number, settings) && p->MinLength != 0)
            return false;
        if (!LengthWithin(value, *p))
            return false;
        // This counts the digits after the first separator. With separator ',' and precision 2,
        // "123,45" gives 6-3-1=2 and passes, while "1,234" gives 3 and fails. A text without the
        // separator always passes this check.
        const qsizetype sep = p->DecimalSeparator.isNull() ? -1 : value.indexOf(p->DecimalSeparator);
        return sep < 0 || value.size() - sep - 1 <= p->FieldPrecision;
    }
    // Dates and times have no length check; they pass exactly when they convert with the
    // property's separator.
    case cftDate: {
        TDateTime date = 0;
        return TryStrToDate(value, date, settings);
    }
    case cftTime: {
        TDateTime time = 0;
        return TryStrToTime(value, time, settings);
    }
    }
    return false;
}

void SampleValueToVariant(const QString &name, const QString &value, const TCurrencySamplePropertyList &properties,
                          TVariant &result)
{
    // The result is cleared first, so every early return, including a missing property, leaves an
    // empty variant.
    result = TVariant();
    const TCurrencySampleProperies *p = FindSampleProperty(properties, name);
    if (!p)
        return;
    const TFormatSettings settings = SettingsFor(*p);
    switch (p->FieldType) {
    case cftInteger: {
        int number = 0;
        // A failed integer leaves the variant empty, so ReadSampleRow never takes it as a price
        // unit.
        if (TryStrToInt(value, number))
            result = TVariant::FromInteger(number);
        return;
    }
    case cftString:
        result = TVariant::FromString(value);
        return;
    case cftDouble: {
        double number = 0;
        // A failed double becomes a currency 0 rather than a double 0, and ReadSampleRow uses that
        // mark to tell a bad text from a real 0.
        result = TryStrToFloat(value, number, settings) ? TVariant::FromDouble(number) : TVariant::FromCurrency(0);
        return;
    }
    case cftDate: {
        TDateTime date = 0;
        // A failed date or time becomes a byte 0, so IsDate is false and ReadSampleRow leaves Date
        // or Time at 0.
        result = TryStrToDate(value, date, settings) ? TVariant::FromDate(date) : TVariant::FromByte(0);
        return;
    }
    case cftTime: {
        TDateTime time = 0;
        result = TryStrToTime(value, time, settings) ? TVariant::FromDate(time) : TVariant::FromByte(0);
        return;
    }
    }
}

bool MatchSample(const QStringList *page, const QStringList *sample, const TCurrencySamplePropertyList *properties)
{
    // The counts must match exactly, and an empty property list fails even a sample made only of
    // tags.
    if (!page || !sample || !properties || page->size() != sample->size() || properties->empty())
        return false;
    for (qsizetype i = 0; i < page->size(); ++i) {
        const QString &p = (*page)[i];
        const bool opens = p.startsWith(QLatin1Char('<'));
        const bool closes = p.endsWith(QLatin1Char('>'));
        // Whole tags compare case-sensitively, and windows arrive lower-cased, so the sample's
        // tags must be lower-case to match. A token with only one bracket is neither compared nor
        // validated.
        if (opens && closes) {
            if (p != (*sample)[i])
                return false;
        } else if (!opens && !closes) {
            // The sample token serves as the property name and the page token as the value.
            if (!ValidateSampleValue((*sample)[i], p, *properties))
                return false;
        }
    }
    return true;
}

QString DayText(const char *pattern, TDateTime day)
{
    int year = 0, month = 0, dayOfMonth = 0;
    DecodeDate(day, year, month, dayOfMonth);
    // The pattern must take three ints in the order year, month, day; "%d.%.2d.%.2d" gives
    // "2024.03.05" for 5 March 2024.
    return QString::asprintf(pattern, year, month, dayOfMonth);
}

bool PageShowsToday(const QStringList &lines, const char *pattern, TDateTime &rateTime)
{
    if (!JoinListText(lines).contains(DayText(pattern, Date())))
        return false;
    // The rate time becomes the current moment with its time of day, not midnight of the date
    // found on the page.
    rateTime = Now();
    return true;
}

TDateTime ReadDateAndTimeAt(const QString &text, qsizetype p, qsizetype timeOffset, QChar dateSeparator)
{
    TFormatSettings settings = FormatSettings;
    settings.DateSeparator = dateSeparator;
    settings.TimeSeparator = QLatin1Char(':');
    TDateTime result = 0;
    TDateTime value = 0;
    // A date that does not convert leaves result at 0, so the value returned is then the time
    // alone.
    if (TryStrToDate(text.mid(p, 10), value, settings))
        result = value;
    QString time = text.mid(p + timeOffset, 5);
    // A one-digit hour makes the 5 characters one too many: "9:30<" has ':' at index 1 and is cut
    // to "9:30".
    if (time.indexOf(QLatin1Char(':')) == 1)
        time.chop(1);
    if (TryStrToTime(time, value, settings))
        result += value;
    return result;
}

QStringList SampleTokens(const QString &sample)
{
    QString text = sample;
    QStringList tokens;
    while (text.contains(QLatin1Char('<'))) {
        QString token = text;
        CutNextToken(text, token);
        tokens.append(token);
    }
    // Sample tokens get the same trimming as page windows, so a sample and a window line up token
    // for token.
    return TrimmedTokens(tokens);
}

void WritePageWorkFile(const QString &fileName, const QStringList &lines)
{
    // A set TempDir takes precedence over the system folder, and the file name is appended to it
    // without a separator.
    const QString path = (TempDir.isEmpty() ? GetTempDir() : TempDir) + fileName;
    PrepareFileForWrite(path);
    SaveListToFileUTF8(lines, path);
}

void MatchSampleWindowAt(const QStringList &tokens, qsizetype i, const QStringList &sample,
                         const TCurrencySamplePropertyList &properties,
                         const std::function<void(const QStringList &window)> &onMatch)
{
    // A window opens only at a token equal, ignoring ASCII case, to the sample's first token; an
    // empty sample or an index outside the list does nothing.
    if (sample.isEmpty() || i < 0 || i >= tokens.size()
        || LowerCaseAscii(tokens[i]) != LowerCaseAscii(sample.first()))
        return;
    // The window never reaches the page's last token.
    const qsizetype end = std::min(i + sample.size(), tokens.size() - 1);
    QStringList window;
    // The window is lower-cased, so currency codes reach ReadSampleRow in lower case and are
    // upper-cased there.
    for (qsizetype k = i; k < end; ++k)
        window.append(LowerCaseAscii(tokens[k]));
    window = TrimmedTokens(window);
    // A window cut short at the page's end fails the size check: with 10 tokens, i=7 and a 4-token
    // sample, end is 9 and the window has only 2 tokens.
    if (MatchSample(&window, &sample, &properties))
        onMatch(window);
}

void ScanSampleWindows(const QStringList &tokens, const QStringList &sample,
                       const TCurrencySamplePropertyList &properties,
                       const std::function<void(const QStringList &window)> &onMatch)
{
    // Each start index is tried on its own, so windows may overlap and one part of a page can
    // match more than once.
    for (qsizetype i = 0; i < tokens.size(); ++i)
        MatchSampleWindowAt(tokens, i, sample, properties, onMatch);
}

TSampleRowValues ReadSampleRow(const QStringList &sample, const QStringList &window,
                               const TCurrencySamplePropertyList &properties)
{
    TSampleRowValues row;
    // A window shorter than the sample gives an all-default row.
    if (window.size() < sample.size())
        return row;
    for (qsizetype j = 0; j < sample.size(); ++j) {
        const QString &placeholder = sample[j];
        if (!IsPlaceholder(placeholder))
            continue;
        TVariant value;
        SampleValueToVariant(placeholder, window[j], properties, value);
        // Each known placeholder is taken only when its variant has the expected type; a value of
        // another type, such as a failed integer, is dropped without notice.
        if (SameText(placeholder, QStringLiteral("{CurrencyDate}")) && value.IsDate()) {
            row.Date = value.AsDate();
        } else if (SameText(placeholder, QStringLiteral("{CurrencyTime}")) && value.IsDate()) {
            row.Time = value.AsDate();
        } else if (SameText(placeholder, QStringLiteral("{CurrencyCode}")) && value.IsString()) {
            row.Code = UpperCaseAscii(value.AsString());
        } else if (SameText(placeholder, QStringLiteral("{CurrencyPriceQty}")) && value.VarType() == TVarType::Integer) {
            row.PriceQty = static_cast<quint16>(value.AsInteger());
        } else if (SameText(placeholder, QStringLiteral("{CurrencyPrice}")) && value.IsFloat()) {
            // A failed conversion gives a currency 0; only an empty cell may mean 0.
            if (!row.HasNotANumber && value.VarType() == TVarType::Currency && !Trim(window[j]).isEmpty()) {
                row.NotANumber = window[j];
                row.HasNotANumber = true;
            }
            // A failed price is still appended as 0, which keeps the prices in their sample
            // positions.
            row.Prices.push_back(value.AsDouble());
        }
    }
    return row;
}

void CheckSampleRowPrices(const TSampleRowValues &row)
{
    if (row.HasNotANumber)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(row.NotANumber));
}

double SamplePrice(const TSampleRowValues &row, size_t n)
{
    // Asking for Prices[3] of a three-price row gives 0 instead of failing.
    return n < row.Prices.size() ? row.Prices[n] : 0;
}
