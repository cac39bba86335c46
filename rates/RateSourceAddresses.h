#pragma once
// Base addresses (scheme, host, optional port) of the rate sources. Each has the
// public address built in and can be overridden from the program's own ini file,
// section "Web Addresses"; tests point them at a stand-in server.

#include "foundation/qzWebAddresses.h"

#include <QString>

inline const QString RateAddressSection = WebAddressSection;
inline const QString MNBServiceKey = QStringLiteral("MNBService");
inline const QString ECBRatesKey = QStringLiteral("ECBRates");
inline const QString ECBDataServiceKey = QStringLiteral("ECBDataService");
inline const QString OTPDownloadKey = QStringLiteral("OTPDownload");
inline const QString BudapestBankKey = QStringLiteral("BudapestBank");
inline const QString CitibankKey = QStringLiteral("Citibank");
inline const QString KHBankKey = QStringLiteral("KHBank");
inline const QString MKBBankKey = QStringLiteral("MKBBank");
inline const QString CIBBankKey = QStringLiteral("CIBBank");

inline const QString DefaultMNBServiceBase = QStringLiteral("http://www.mnb.hu");
inline const QString DefaultECBRatesBase = QStringLiteral("https://www.ecb.europa.eu");
inline const QString DefaultECBDataServiceBase = QStringLiteral("https://data-api.ecb.europa.eu");
inline const QString DefaultOTPDownloadBase = QStringLiteral("https://www.otpbank.hu");
inline const QString DefaultBudapestBankBase = QStringLiteral("https://www.bb.hu");
inline const QString DefaultCitibankBase = QStringLiteral("http://www.citibank.hu");
inline const QString DefaultKHBankBase = QStringLiteral("https://www.kh.hu");
inline const QString DefaultMKBBankBase = QStringLiteral("https://www.mkb.hu");
inline const QString DefaultCIBBankBase = QStringLiteral("https://www.cib.hu");

// The address without a trailing "/".
QString MNBServiceBase();
QString ECBRatesBase();
QString ECBDataServiceBase();
QString OTPDownloadBase();
QString BudapestBankBase();
QString CitibankBase();
QString KHBankBase();
QString MKBBankBase();
QString CIBBankBase();

// An empty text restores the built-in address. Only "http" and "https" addresses
// of a host (and port) are taken; anything else is refused with false and the
// address stays as it was.
bool SetMNBServiceBase(const QString &address);
bool SetECBRatesBase(const QString &address);
bool SetECBDataServiceBase(const QString &address);
bool SetOTPDownloadBase(const QString &address);
bool SetBudapestBankBase(const QString &address);
bool SetCitibankBase(const QString &address);
bool SetKHBankBase(const QString &address);
bool SetMKBBankBase(const QString &address);
bool SetCIBBankBase(const QString &address);

// Reads the section "Web Addresses" of the ini file `iniFileName` (the program's
// own ini): a missing or empty key keeps the built-in address; an address that is
// not a plain http/https base raises an Exception naming the key, so a mistyped
// setting never sends a download somewhere unexpected.
void LoadRateSourceAddresses(const QString &iniFileName);

// Every address back to its built-in value.
void ResetRateSourceAddresses();
