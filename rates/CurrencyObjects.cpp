/*
 * Holds one downloaded rate converted to a price per single unit, and writes it as one ARFOLYAM
 * row with an update-or-insert matched on day, bank, currency and counter currency. The list owns
 * its rate objects and hands out plain pointers by index. Indexes stay valid because the list has
 * no way to remove an entry.
 */
#include "rates/CurrencyObjects.h"

#include "database/qzQuery.h"
#include "platform/rtl/rtlExceptions.h"

namespace {

// The quotient in extended precision, rounded to double once.
double DivideByUnit(double value, quint16 unit)
{
    // For example, 39050 quoted for 100 units gives 390.5 per unit.
    return static_cast<double>(static_cast<long double>(value) / unit);
}

} // namespace

// The counter currency DKKOD is always bound to "HUF", so the match is in effect on day, bank and
// currency.
const QString TCurrencyObject::WriteToDatabaseSQL = QStringLiteral(
    "UPDATE OR INSERT INTO ARFOLYAM (DAT,BANK,DKOD,DKKOD,ELAD,VESZ,KOZEP) "
    "VALUES (:DAT,:BANK,:DKOD,:DKKOD,:ELAD,:VESZ,:KOZEP) MATCHING (DAT,BANK,DKOD,DKKOD)");

void TCurrencyObject::FillWithData(const QString &ACode, const QString &AName, const QString &APlace,
                                   TDateTime ADay, quint16 AUnit, double ABuy, double ASell, double AMiddle)
{
    FCode = ACode;
    FName = AName;
    FPlace = APlace;
    FDay = ADay;
    FUnit = AUnit;
    // A unit of 0 would divide by zero, so the rates are then kept as given.
    if (AUnit != 0) {
        FBuy = DivideByUnit(ABuy, AUnit);
        FSell = DivideByUnit(ASell, AUnit);
        FMiddle = DivideByUnit(AMiddle, AUnit);
    } else {
        FBuy = ABuy;
        FSell = ASell;
        FMiddle = AMiddle;
    }
}

QList<QPair<QString, TVariant>> TCurrencyObject::WriteToDatabaseParams() const
{
    // The row is dated by the day alone, as its date text would be.
    return {
        {QStringLiteral("DAT"), TVariant::FromDate(DateOf(FDay))},
        {QStringLiteral("BANK"), TVariant::FromString(FPlace)},
        {QStringLiteral("DKOD"), TVariant::FromString(FCode)},
        {QStringLiteral("DKKOD"), TVariant::FromString(QStringLiteral("HUF"))},
        {QStringLiteral("ELAD"), TVariant::FromDouble(FSell)},
        {QStringLiteral("VESZ"), TVariant::FromDouble(FBuy)},
        {QStringLiteral("KOZEP"), TVariant::FromDouble(FMiddle)},
    };
}

void TCurrencyObject::WriteToDatabase(TqzConnection *ADatabase, TqzConnection *ATransaction) const
{
    TqzQuery query(nullptr);
    query.SetDatabase(ADatabase);
    // With no separate transaction the connection itself serves as the transaction.
    query.SetTransaction(ATransaction ? ATransaction : ADatabase);
    try {
        query.SetSQLText(WriteToDatabaseSQL);
        for (const auto &[name, value] : WriteToDatabaseParams())
            query.ParamByName(name)->SetValue(value);
        query.execSQL(false);
    } catch (...) {
        query.ClearSQL();
        throw;
    }
    query.ClearSQL();
}

int TCurrencyObjectList::AddCurrency(std::unique_ptr<TCurrencyObject> AObject)
{
    FObjectList.push_back(std::move(AObject));
    // The new object is always last, so its index is the old count.
    return static_cast<int>(FObjectList.size()) - 1;
}

TCurrencyObject *TCurrencyObjectList::GetCurrency(int Index) const
{
    if (Index < 0)
        RaiseListIndexError(Index);
    // An index past the end is not an error here, unlike a negative one.
    if (Index >= ListCount())
        return nullptr;
    return FObjectList[static_cast<size_t>(Index)].get();
}
