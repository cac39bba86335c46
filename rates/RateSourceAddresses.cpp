#include "rates/RateSourceAddresses.h"

#include "platform/ini/iniFile.h"

namespace {

struct TAddresses
{
    QString MNBService = DefaultMNBServiceBase;
    QString ECBRates = DefaultECBRatesBase;
    QString ECBDataService = DefaultECBDataServiceBase;
};

TAddresses &Addresses()
{
    static TAddresses addresses;
    return addresses;
}

bool SetAddress(QString &target, const QString &address, const QString &builtIn)
{
    return AssignWebAddress(target, address, builtIn, NormalizeBaseAddress);
}

} // namespace

QString MNBServiceBase() { return Addresses().MNBService; }
QString ECBRatesBase() { return Addresses().ECBRates; }
QString ECBDataServiceBase() { return Addresses().ECBDataService; }

bool SetMNBServiceBase(const QString &address)
{
    return SetAddress(Addresses().MNBService, address, DefaultMNBServiceBase);
}

bool SetECBRatesBase(const QString &address)
{
    return SetAddress(Addresses().ECBRates, address, DefaultECBRatesBase);
}

bool SetECBDataServiceBase(const QString &address)
{
    return SetAddress(Addresses().ECBDataService, address, DefaultECBDataServiceBase);
}

void ResetRateSourceAddresses() { Addresses() = TAddresses(); }

void LoadRateSourceAddresses(const QString &iniFileName)
{
    const TIniFile ini(iniFileName);
    const struct
    {
        const QString &key;
        bool (*set)(const QString &);
    } entries[] = {
        {MNBServiceKey, SetMNBServiceBase},
        {ECBRatesKey, SetECBRatesBase},
        {ECBDataServiceKey, SetECBDataServiceBase},
    };
    for (const auto &entry : entries) {
        entry.set(ReadWebAddress(ini, entry.key, NormalizeBaseAddress));
    }
}
