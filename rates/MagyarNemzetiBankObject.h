#pragma once
// Calls the central bank's service and collects the rates of its answers.

#include "platform/rtl/rtlDateTime.h"
#include "rates/CurrencyObjects.h"
#include "rates/MagyarNemzetiBankAPI.h"

#include <QString>

#include <memory>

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

    // Today's rates: returns the service's answer and appends its rates.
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
