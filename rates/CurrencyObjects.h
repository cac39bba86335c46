#pragma once
// One downloaded exchange rate (forint per one unit of a foreign currency) and
// the owning, only growing list of them.

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlVariant.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <vector>

class TqzConnection;

class TCurrencyObject
{
public:
    TCurrencyObject() = default;

    // Stores the values; with a unit other than 0 the three rates are divided by it.
    void FillWithData(const QString &ACode, const QString &AName, const QString &APlace, TDateTime ADay,
                      quint16 AUnit, double ABuy, double ASell, double AMiddle);

    const QString &Code() const { return FCode; }
    quint16 CurrencyUnit() const { return FUnit; }
    double Buy() const { return FBuy; }
    double Sell() const { return FSell; }
    double Middle() const { return FMiddle; }
    TDateTime Day() const { return FDay; }

    // Stores the rate as one ARFOLYAM row (inserted, or updated when the row of
    // the same day, bank and currency pair exists) in ATransaction's transaction,
    // or ADatabase's when ATransaction is null. The values are bound parameters;
    // the database's error goes on to the caller.
    void WriteToDatabase(TqzConnection *ADatabase, TqzConnection *ATransaction) const;

    // The statement WriteToDatabase runs, and its parameter values by name.
    static const QString WriteToDatabaseSQL;
    QList<QPair<QString, TVariant>> WriteToDatabaseParams() const;

private:
    QString FCode;
    QString FName;
    QString FPlace;
    TDateTime FDay = 0;
    quint16 FUnit = 0;
    double FBuy = 0;
    double FSell = 0;
    double FMiddle = 0;
};

class TCurrencyObjectList
{
public:
    TCurrencyObjectList() = default;
    TCurrencyObjectList(const TCurrencyObjectList &) = delete;
    TCurrencyObjectList &operator=(const TCurrencyObjectList &) = delete;

    // Appends the rate (the list owns it) and returns its index.
    int AddCurrency(std::unique_ptr<TCurrencyObject> AObject);
    // The rate at Index; nullptr when Index is not below ListCount. A negative
    // index raises the list-index error.
    TCurrencyObject *GetCurrency(int Index) const;
    int ListCount() const { return static_cast<int>(FObjectList.size()); }

private:
    std::vector<std::unique_ptr<TCurrencyObject>> FObjectList;
};
