/*
 * Holds the base web addresses of the rate sources in one process-wide set, starting from the
 * built-in defaults. Getters return copies; each setter replaces one entry through
 * AssignWebAddress with NormalizeBaseAddress and its own default. The ini loader runs every setter
 * from its key, and ResetRateSourceAddresses restores all the defaults.
 */
#include "rates/RateSourceAddresses.h"

#include "platform/ini/iniFile.h"

namespace {

struct TAddresses
{
    QString MNBService = DefaultMNBServiceBase;
    QString ECBRates = DefaultECBRatesBase;
    QString ECBDataService = DefaultECBDataServiceBase;
    QString OTPDownload = DefaultOTPDownloadBase;
    QString BudapestBank = DefaultBudapestBankBase;
    QString Citibank = DefaultCitibankBase;
    QString KHBank = DefaultKHBankBase;
    QString MKBBank = DefaultMKBBankBase;
    QString CIBBank = DefaultCIBBankBase;
};

TAddresses &Addresses()
{
    // A function-local static is built on first use, so the defaults are in place before any
    // getter or setter touches them.
    static TAddresses addresses;
    return addresses;
}

// Each setter passes its own built-in default together with the normalizer; its result is
// AssignWebAddress's.
bool SetAddress(QString &target, const QString &address, const QString &builtIn)
{
    return AssignWebAddress(target, address, builtIn, NormalizeBaseAddress);
}

} // namespace

QString MNBServiceBase() { return Addresses().MNBService; }
QString ECBRatesBase() { return Addresses().ECBRates; }
QString ECBDataServiceBase() { return Addresses().ECBDataService; }
QString OTPDownloadBase() { return Addresses().OTPDownload; }
QString BudapestBankBase() { return Addresses().BudapestBank; }
QString CitibankBase() { return Addresses().Citibank; }
QString KHBankBase() { return Addresses().KHBank; }
QString MKBBankBase() { return Addresses().MKBBank; }
QString CIBBankBase() { return Addresses().CIBBank; }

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

bool SetOTPDownloadBase(const QString &address)
{
    return SetAddress(Addresses().OTPDownload, address, DefaultOTPDownloadBase);
}

bool SetBudapestBankBase(const QString &address)
{
    return SetAddress(Addresses().BudapestBank, address, DefaultBudapestBankBase);
}

bool SetCitibankBase(const QString &address)
{
    return SetAddress(Addresses().Citibank, address, DefaultCitibankBase);
}

bool SetKHBankBase(const QString &address)
{
    return SetAddress(Addresses().KHBank, address, DefaultKHBankBase);
}

bool SetMKBBankBase(const QString &address)
{
    return SetAddress(Addresses().MKBBank, address, DefaultMKBBankBase);
}

bool SetCIBBankBase(const QString &address)
{
    return SetAddress(Addresses().CIBBank, address, DefaultCIBBankBase);
}

// Assigning a default-built set restores every address in one step.
void ResetRateSourceAddresses() { Addresses() = TAddresses(); }

void LoadRateSourceAddresses(const QString &iniFileName)
{
    // Each entry pairs an ini key with the setter for that address.
    const TIniFile ini(iniFileName);
    const struct
    {
        const QString &key;
        bool (*set)(const QString &);
    } entries[] = {
        {MNBServiceKey, SetMNBServiceBase},
        {ECBRatesKey, SetECBRatesBase},
        {ECBDataServiceKey, SetECBDataServiceBase},
        {OTPDownloadKey, SetOTPDownloadBase},
        {BudapestBankKey, SetBudapestBankBase},
        {CitibankKey, SetCitibankBase},
        {KHBankKey, SetKHBankBase},
        {MKBBankKey, SetMKBBankBase},
        {CIBBankKey, SetCIBBankBase},
    };
    for (const auto &entry : entries) {
        // Every key's setter runs, and return values are ignored, so a rejected address does not
        // stop the others.
        entry.set(ReadWebAddress(ini, entry.key, NormalizeBaseAddress));
    }
}
