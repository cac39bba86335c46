#include "rates/OrszagosTakarekPenztar.h"

#include "foundation/StringGridFuncs.h"
#include "foundation/qzBaseNoDbStringFuncs.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"
#include "rates/RateSourceAddresses.h"

namespace {

const QString CodeField = QStringLiteral("{CurrencyCode}");
const QString UnitField = QStringLiteral("{CurrencyPriceQty}");
const QString PriceField = QStringLiteral("{CurrencyPrice}");

bool IsIntegerKind(const TVariant &value)
{
    return value.IsOrdinal() && value.VarType() != TVarType::Boolean;
}

} // namespace

void GetOTPUrl(QString &url)
{
    QString path = OTPDownloadPath;
    path.replace(QStringLiteral("###TODAY###"), FormatDateTime(QStringLiteral("yyyy-mm-dd"), Date()),
                 Qt::CaseInsensitive);
    url = OTPDownloadBase() + path;
}

QString OTPRatePageUrl() { return OTPDownloadBase() + OTPRatePagePath; }

bool LoadOTPRates(TqzStringTable &grid, const QStringList &lines, TDateTime &rateTime)
{
    QStringList work = lines;
    while (!work.isEmpty() && CountChar(QLatin1Char(';'), work.first()) < 3)
        work.removeFirst();
    StringGridLoadFromCsvLines(grid, work);

    const QString today = DayText("%d.%.2d.%.2d", Date());
    const QString text = JoinListText(work);
    rateTime = 0;
    const qsizetype p = text.indexOf(today);
    if (p < 0)
        return false;
    rateTime = ReadDateAndTimeAt(text, p, 14, QLatin1Char('.'));
    return true;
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
    AddSampleProperty(list, CodeField, cftString, 0, QChar(), 3, 3);
    AddSampleProperty(list, UnitField, cftInteger, 0, QChar(), 1, 4);
    AddSampleProperty(list, PriceField, cftDouble, 2, QLatin1Char(','), 0, 6);
}

bool GetOTPCellValue(const TqzStringTable &grid, int row, const TCurrencySamplePropertyList &properties,
                     const QString &placeholder, int column, TVariant &value)
{
    value = TVariant();
    if (column == -1)
        return false;
    const QString text = grid.Cells(column, row);
    if (!ValidateSampleValue(placeholder, text, properties))
        return false;
    SampleValueToVariant(placeholder, text, properties, value);
    if (SameText(placeholder, UnitField))
        return IsIntegerKind(value);
    if (SameText(placeholder, PriceField))
        return value.IsFloat();
    if (SameText(placeholder, CodeField))
        return value.IsString();
    return false;
}

void ReadOTPRow(const TqzStringTable &grid, const TOTPColumns &columns, int row,
                const TCurrencySamplePropertyList &properties, TDateTime rateTime, TOTPCurrencyRecordList &records)
{
    auto record = std::make_unique<TOTPCurrencyRecord>();
    record->DateTime = rateTime;
    TVariant value;
    if (GetOTPCellValue(grid, row, properties, CodeField, columns.Name, value))
        record->Code = UpperCaseAscii(value.AsString());
    if (GetOTPCellValue(grid, row, properties, UnitField, columns.Unit, value))
        record->PriceQty = static_cast<quint16>(value.AsInteger());

    const struct
    {
        int column;
        double TOTPCurrencyRecord::*field;
    } prices[] = {
        {columns.Middle, &TOTPCurrencyRecord::Middle},
        {columns.CashBuy, &TOTPCurrencyRecord::CashBuy},
        {columns.CashSale, &TOTPCurrencyRecord::CashSale},
        {columns.ChequeBuy, &TOTPCurrencyRecord::ChequeBuy},
        {columns.ChequeSale, &TOTPCurrencyRecord::ChequeSale},
        {columns.CurrencyBuy, &TOTPCurrencyRecord::CurrencyBuy},
        {columns.CurrencySale, &TOTPCurrencyRecord::CurrencySale},
    };
    QString notANumber;
    bool hasNotANumber = false;
    for (const auto &price : prices) {
        if (price.column == -1)
            continue;
        // Only an empty cell stands for 0: a text that is no number is an error of
        // the row, also when it is too long to pass the sample's checks.
        const QString text = grid.Cells(price.column, row);
        SampleValueToVariant(PriceField, text, properties, value);
        if (!hasNotANumber && value.VarType() == TVarType::Currency && !Trim(text).isEmpty()) {
            notANumber = text;
            hasNotANumber = true;
        }
        if (GetOTPCellValue(grid, row, properties, PriceField, price.column, value))
            (*record).*price.field = value.AsDouble();
    }

    if (record->Code.isEmpty() || record->PriceQty == 0)
        return;  // no rate: the row is dropped whatever its prices hold
    if (hasNotANumber)
        throw EConvertError(QStringLiteral("Row %1 of the OTP table: '%2' is not a valid floating point value")
                                .arg(row)
                                .arg(notANumber));
    records.push_back(std::move(record));
}

void ReadOTPRows(const TqzStringTable *grid, const TCurrencySamplePropertyList &properties,
                 TOTPCurrencyRecordList &records, TDateTime rateTime)
{
    if (!grid)
        return;
    const TOTPColumns columns = FindOTPColumns(*grid);
    for (int row = 1; row < grid->RowCount(); ++row)
        ReadOTPRow(*grid, columns, row, properties, rateTime, records);
}
