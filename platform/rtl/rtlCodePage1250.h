#pragma once
// Windows code page 1250 (Central European), the program's "ANSI code page".

#include <QByteArray>
#include <QString>

// Bytes that the code page leaves undefined map to the code point of the same number.
QString Cp1250ToString(const QByteArray &bytes);
// Characters outside the code page become "?".
QByteArray StringToCp1250(const QString &text);
// True when every character of the text has a byte in the code page.
bool IsCp1250Encodable(const QString &text);
