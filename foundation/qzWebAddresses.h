#pragma once
// Web addresses that the program's own ini file may override, section
// "Web Addresses": the check of an address and the reading of one setting.

#include <QString>

class TIniFile;

inline const QString WebAddressSection = QStringLiteral("Web Addresses");

// A base address (http or https, a host, an optional port, no path, query or
// user info) without its trailing "/"; an empty text when `address` is not one.
QString NormalizeBaseAddress(const QString &address);
// A page address (http or https, a host, path and query allowed, no user info);
// an empty text when `address` is not one.
QString NormalizePageAddress(const QString &address);

// Sets `target` to the address passed through `normalize`, or to `builtIn` for an
// empty text; an address that `normalize` refuses gives false and `target` stays.
bool AssignWebAddress(QString &target, const QString &address, const QString &builtIn,
                      QString (*normalize)(const QString &));

// The address of `key` in [Web Addresses] passed through `normalize`; an empty
// text when the key is missing or empty. An address that `normalize` refuses
// raises an Exception naming the key and the ini file, so a mistyped setting
// never sends a request somewhere unexpected.
QString ReadWebAddress(const TIniFile &ini, const QString &key, QString (*normalize)(const QString &));
