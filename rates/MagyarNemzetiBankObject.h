#pragma once
// Calls the central bank's service and collects the rates of its answers.

#include "platform/rtl/rtlDateTime.h"
#include "rates/CurrencyObjects.h"
#include "rates/MagyarNemzetiBankAPI.h"

#include <QString>

#include <memory>

// Quotation units accepted (the service quotes per 1 or per 100).
inline constexpr int MNBMaxUnit = 10000;

class TMagyarNemzetiBankObject
{
public:
    // The service at its configured address.
    TMagyarNemzetiBankObject();
    // The given service; nullptr leaves the object without one (every call answers "").
    explicit TMagyarNemzetiBankObject(std::shared_ptr<MNBArfolyamServiceSoap> api);
    ~TMagyarNemzetiBankObject();
    TMagyarNemzetiBankObject(const TMagyarNemzetiBankObject &) = delete;
    TMagyarNemzetiBankObject &operator=(const TMagyarNemzetiBankObject &) = delete;

    // The object's own list: every parsed rate is appended, nothing is ever removed.
    TCurrencyObjectList *GetCurrencyObjectList() const { return CurrencyObjectList.get(); }
    // Hands the list over to the caller (no copy of the rates); the object goes on with an empty one.
    std::unique_ptr<TCurrencyObjectList> TakeCurrencyObjectList();

    // Today's rates: returns the service's answer and appends its rates. Only `Day`
    // and `Rate` elements are read; a rate needs a code of three capital letters, a
    // unit of 1..10000 and a number above 0 in the service's notation (sign, digits,
    // one decimal comma), a day a valid date other than the zero date: otherwise
    // EConvertError, and nothing of the answer is appended. A malformed or oversized
    // answer raises EDOMParseError.
    QString GetCurrentExchangeRates();
    // Rates of a period for the currencies ("EUR,USD"): returns the answer and appends its rates.
    QString GetExchangeRates(TDateTime StartDate, TDateTime EndDate, const QString &Currencies);

    QString GetCurrencies();
    QString GetCurrencyUnits();
    QString GetDateInterval();
    QString GetInfo();

private:
    void AppendRates(const QString &answer);

    std::shared_ptr<MNBArfolyamServiceSoap> MNBAPI;
    std::unique_ptr<TCurrencyObjectList> CurrencyObjectList;
};
