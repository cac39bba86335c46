/*
 * Turns the bank's daily CSV rate download into records. GetOTPUrl builds today's address.
 * LoadOTPRates checks the lines' size and completeness, loads them into a string table and finds
 * the publication time. ReadOTPRows then locates the header columns and reads each data row with
 * the sample properties from FillOTPSampleProperties. TOTPUsedPrices decides which price columns
 * can raise errors. Rows are collected in a local list and handed over only when no row raises.
 */
#include "rates/OrszagosTakarekPenztar.h"

#include "foundation/StringGridFuncs.h"
#include "foundation/qzBaseNoDbStringFuncs.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"
#include "rates/RateSourceAddresses.h"

#include <cmath>
#include <utility>

namespace {

// These placeholders name the sample properties; GetOTPCellValue compares against them with
// SameText.
const QString CodeField = QStringLiteral("{CurrencyCode}");
const QString UnitField = QStringLiteral("{CurrencyPriceQty}");
const QString PriceField = QStringLiteral("{CurrencyPrice}");

// Booleans are excluded, so a converted true/false never counts as a unit.
bool IsIntegerKind(const TVariant &value)
{
    return value.IsOrdinal() && value.VarType() != TVarType::Boolean;
}

bool IsBlank(const QString &line)
{
    return Trim(line).isEmpty();
}

// The fields of a line, a trailing empty one included.
qsizetype FieldCount(const QString &line)
{
    // "a;b;" has 2 semicolons and so counts 3 fields.
    return CountChar(QLatin1Char(';'), line) + 1;
}

// The header's titled fields: trailing empty titles do not count.
qsizetype TitleCount(const QString &header)
{
    // "Név;Egység;;" splits into 4 titles; the two empty trailing ones are removed, which leaves
    // 2.
    QStringList titles = header.split(QLatin1Char(';'));
    while (!titles.isEmpty() && Trim(titles.last()).isEmpty())
        titles.removeLast();
    return titles.size();
}

// A row's text for an error message, shortened.
QString RowExcerpt(const QString &line)
{
    constexpr qsizetype MaxShown = 80;
    return line.size() > MaxShown ? line.left(MaxShown) + QStringLiteral("...") : line;
}

[[noreturn]] void RaiseRowError(int row, const QString &code, const QString &what)
{
    throw EConvertError(QString::fromUtf8("Az OTP árfolyamtábla %1. sorában (%2) %3").arg(row).arg(code, what));
}

} // namespace

TOTPUsedPrices OTPUsedPrices(int rateType, bool middleOnly)
{
    TOTPUsedPrices used;
    // At most one flag is set. A rateType outside 0..2, or middleOnly, clears all three, so only
    // the middle price is stored.
    used.Currency = !middleOnly && rateType == 0;
    used.Cash = !middleOnly && rateType == 1;
    used.Cheque = !middleOnly && rateType == 2;
    return used;
}

void GetOTPUrl(QString &url)
{
    // Both ###TODAY### markers are replaced, ignoring case, with the process clock's date.
    QString path = OTPDownloadPath;
    path.replace(QStringLiteral("###TODAY###"), FormatDateTime(QStringLiteral("yyyy-mm-dd"), Date()),
                 Qt::CaseInsensitive);
    url = OTPDownloadBase() + path;
}

QString OTPRatePageUrl() { return OTPDownloadBase() + OTPRatePagePath; }

bool LoadOTPRates(TqzStringTable &grid, const QStringList &lines, TDateTime &rateTime)
{
    // Each line counts 2 more characters for its line break: three lines of 10 characters count
    // 36.
    qsizetype size = 0;
    for (const QString &line : lines)
        size += line.size() + 2;
    if (size > OTPMaxAnswerSize)
        throw EConvertError(QString::fromUtf8("Az OTP árfolyamtábla %1 karakter hosszú, több az elfogadott %2 "
                                              "karakternél.")
                                .arg(size)
                                .arg(OTPMaxAnswerSize));
    QStringList work = lines;
    // Only leading lines with fewer than 3 semicolons are dropped; removal stops at the first line
    // with 3 or more, and later short lines stay.
    while (!work.isEmpty() && CountChar(QLatin1Char(';'), work.first()) < 3)
        work.removeFirst();
    // Blank lines are no rows. A row with fewer fields than the header has titles
    // was cut off: its last cells would be read short or missing.
    QStringList rows;
    rows.reserve(work.size());
    qsizetype titles = 0;
    for (const QString &line : std::as_const(work)) {
        if (IsBlank(line))
            continue;
        // The first non-blank line is the header, and its title count is the minimum for every
        // later row: with 9 titles, a row of 8 fields raises.
        if (rows.isEmpty())
            titles = TitleCount(line);
        else if (FieldCount(line) < titles)
            throw EConvertError(QString::fromUtf8("Az OTP árfolyamtábla %1. sora csonka: %2 mezőből áll, a fejléc %3 "
                                                  "mezőből ('%4').")
                                    .arg(rows.size())
                                    .arg(FieldCount(line))
                                    .arg(titles)
                                    .arg(RowExcerpt(line)));
        rows << line;
    }
    // The grid is loaded only after every row has passed the check above.
    StringGridLoadFromCsvLines(grid, rows);

    // The %.2d parts zero-pad month and day. The search runs over the joined text of all kept
    // lines, blank ones included.
    const QString today = DayText("%d.%.2d.%.2d", Date());
    const QString text = JoinListText(work);
    // The rate time is reset first, so a false return always leaves it at 0.
    rateTime = 0;
    const qsizetype p = text.indexOf(today);
    if (p < 0)
        return false;
    rateTime = ReadDateAndTimeAt(text, p, 14, QLatin1Char('.'));
    return true;
}

QString OTPValidityText(const TqzStringTable &grid)
{
    const int column = StringGridFindColumn(grid, QString::fromUtf8("Érvényesség"));
    if (column < 0)
        return QString();
    // Row 0 is the header, so the search starts at the first data row.
    for (int row = 1; row < grid.RowCount(); ++row) {
        const QString text = Trim(grid.Cells(column, row));
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

TOTPColumns FindOTPColumns(const TqzStringTable &grid)
{
    TOTPColumns c;
    c.Name = StringGridFindColumn(grid, QStringLiteral("Név"));
    c.Unit = StringGridFindColumn(grid, QStringLiteral("Egység"));
    c.Middle = StringGridFindColumn(grid, QStringLiteral("Közép"));
    c.CashBuy = StringGridFindColumn(grid, QStringLiteral("Valuta vételi"));
    c.CashSale = StringGridFindColumn(grid, QStringLiteral("Valuta eladási"));
    c.ChequeBuy = StringGridFindColumn(grid, QStringLiteral("Csekk vételi"));
    c.ChequeSale = StringGridFindColumn(grid, QStringLiteral("Csekk eladási"));
    c.CurrencyBuy = StringGridFindColumn(grid, QStringLiteral("Deviza vételi"));
    c.CurrencySale = StringGridFindColumn(grid, QStringLiteral("Deviza eladási"));
    return c;
}

void FillOTPSampleProperties(TCurrencySamplePropertyList &list)
{
    // Code is a string, unit an integer and price a double with a decimal comma; the readers look
    // these properties up by placeholder.
    AddSampleProperty(list, CodeField, cftString, 0, QChar(), 3, 3);
    AddSampleProperty(list, UnitField, cftInteger, 0, QChar(), 1, 4);
    AddSampleProperty(list, PriceField, cftDouble, 2, QLatin1Char(','), 0, 6);
}

bool GetOTPCellValue(const TqzStringTable &grid, int row, const TCurrencySamplePropertyList &properties,
                     const QString &placeholder, int column, TVariant &value)
{
    // The value is cleared first, so a false return for a missing column leaves an empty variant.
    value = TVariant();
    if (column == -1)
        return false;
    const QString text = grid.Cells(column, row);
    if (!ValidateSampleValue(placeholder, text, properties))
        return false;
    SampleValueToVariant(placeholder, text, properties, value);
    // The converted kind must match the placeholder; an unknown placeholder always returns false.
    if (SameText(placeholder, UnitField))
        return IsIntegerKind(value);
    if (SameText(placeholder, PriceField))
        return value.IsFloat();
    if (SameText(placeholder, CodeField))
        return value.IsString();
    return false;
}

void ReadOTPRow(const TqzStringTable &grid, const TOTPColumns &columns, int row,
                const TCurrencySamplePropertyList &properties, TDateTime rateTime, TOTPCurrencyRecordList &records,
                const TOTPUsedPrices &used)
{
    auto record = std::make_unique<TOTPCurrencyRecord>();
    record->DateTime = rateTime;
    TVariant value;
    if (GetOTPCellValue(grid, row, properties, CodeField, columns.Name, value))
        record->Code = UpperCaseAscii(value.AsString());
    // A unit that fails the sample leaves PriceQty at 0, and the row is dropped further on.
    if (GetOTPCellValue(grid, row, properties, UnitField, columns.Unit, value))
        record->PriceQty = static_cast<quint16>(value.AsInteger());
    // A unit that reads as a number is checked whether or not it passes the sample:
    // it never wraps round into another unit.
    QString unitText;
    int unit = 0;
    bool badUnit = false;
    if (columns.Unit != -1) {
        unitText = grid.Cells(columns.Unit, row);
        // Only text that parses as an integer outside 0..OTPMaxUnit is flagged. "70000" would wrap
        // to 4464 in quint16, so it raises instead; text that does not parse only leaves the unit
        // at 0.
        badUnit = TryStrToInt(unitText, unit) && (unit < 0 || unit > OTPMaxUnit);
    }

    // Each price column is tied to its record field through a member pointer; Middle is always
    // used.
    const struct
    {
        int column;
        double TOTPCurrencyRecord::*field;
        bool used;
    } prices[] = {
        {columns.Middle, &TOTPCurrencyRecord::Middle, true},
        {columns.CashBuy, &TOTPCurrencyRecord::CashBuy, used.Cash},
        {columns.CashSale, &TOTPCurrencyRecord::CashSale, used.Cash},
        {columns.ChequeBuy, &TOTPCurrencyRecord::ChequeBuy, used.Cheque},
        {columns.ChequeSale, &TOTPCurrencyRecord::ChequeSale, used.Cheque},
        {columns.CurrencyBuy, &TOTPCurrencyRecord::CurrencyBuy, used.Currency},
        {columns.CurrencySale, &TOTPCurrencyRecord::CurrencySale, used.Currency},
    };
    QString badPrice;
    bool hasBadPrice = false;
    bool negative = false;
    for (const auto &price : prices) {
        if (price.column == -1)
            continue;
        // Only an empty cell stands for 0: a text that is no number is an error of
        // the row, also when it is too long to pass the sample's checks. So is a
        // price below 0.
        const QString text = grid.Cells(price.column, row);
        // The cell is converted even when it fails the sample, so an over-long non-number is still
        // caught.
        SampleValueToVariant(PriceField, text, properties, value);
        if (price.used && !hasBadPrice) {
            // A Currency-typed result from non-blank text counts as an unconvertible price. Only
            // the first bad price among the used columns is kept.
            if (value.VarType() == TVarType::Currency && !Trim(text).isEmpty()) {
                badPrice = text;
                hasBadPrice = true;
            } else if (value.IsFloat() && std::signbit(value.AsDouble())) {
                badPrice = text;
                hasBadPrice = negative = true;
            }
        }
        // A field is set only when the cell passes the sample; otherwise it stays 0.
        if (GetOTPCellValue(grid, row, properties, PriceField, price.column, value))
            (*record).*price.field = value.AsDouble();
    }

    // Order of checks: a missing code drops the row silently, before any error; then a bad unit
    // raises, a zero unit drops, and a bad price raises.
    if (record->Code.isEmpty())
        return;  // no rate: the row is dropped whatever its cells hold
    if (badUnit)
        RaiseRowError(row, record->Code,
                      QString::fromUtf8("az egység ('%1') nem 1 és %2 közötti egész szám.").arg(unitText).arg(OTPMaxUnit));
    if (record->PriceQty == 0)
        return;
    if (hasBadPrice)
        RaiseRowError(row, record->Code,
                      QString::fromUtf8(negative ? "a(z) '%1' ár negatív." : "a(z) '%1' ár nem érvényes szám.")
                          .arg(badPrice));
    records.push_back(std::move(record));
}

void ReadOTPRows(const TqzStringTable *grid, const TCurrencySamplePropertyList &properties,
                 TOTPCurrencyRecordList &records, TDateTime rateTime, const TOTPUsedPrices &used)
{
    if (!grid)
        return;
    const TOTPColumns columns = FindOTPColumns(*grid);
    // Rows go into a local list, so a raising row leaves the caller's records unchanged.
    TOTPCurrencyRecordList read;
    for (int row = 1; row < grid->RowCount(); ++row)
        ReadOTPRow(*grid, columns, row, properties, rateTime, read, used);
    for (auto &record : read)
        records.push_back(std::move(record));
}
