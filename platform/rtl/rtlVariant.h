#pragma once
// A variant value with the platform's kinds: empty, null, integers, floats,
// currency, date, Boolean, byte and string. The kind is part of the value.

#include "platform/rtl/rtlDateTime.h"

#include <QString>
#include <variant>

enum class TVarType { Empty, Null, SmallInt, Integer, Int64, Byte, Boolean, Double, Currency, Date, String };

class TVariant
{
public:
    TVariant() = default;
    static TVariant Null();
    static TVariant FromSmallInt(qint16 v);
    static TVariant FromInteger(qint32 v);
    static TVariant FromInt64(qint64 v);
    static TVariant FromByte(quint8 v);
    static TVariant FromBoolean(bool v);
    static TVariant FromDouble(double v);
    // A currency amount, kept to four decimals as the platform's currency type does.
    static TVariant FromCurrency(double v);
    static TVariant FromDate(TDateTime v);
    static TVariant FromString(const QString &v);

    TVarType VarType() const { return fType; }
    bool IsEmpty() const { return fType == TVarType::Empty; }
    bool IsNull() const { return fType == TVarType::Null; }
    bool IsEmptyOrNull() const { return IsEmpty() || IsNull(); }
    bool IsOrdinal() const;
    bool IsFloat() const { return fType == TVarType::Double || fType == TVarType::Currency; }
    bool IsNumeric() const { return IsOrdinal() || IsFloat(); }
    bool IsString() const { return fType == TVarType::String; }
    bool IsDate() const { return fType == TVarType::Date; }

    // Conversions (floats to integers round halves to even; a value out of the target's
    // range raises EConvertError "Overflow while converting ..."); a string converts with the process-wide format settings and
    // raises EConvertError when it does not; empty and null raise as well.
    qint64 AsInt64() const;
    int AsInteger() const;
    double AsDouble() const;
    bool AsBoolean() const;
    TDateTime AsDate() const;
    // Text of the value: numbers with FloatToStr, dates with DateTimeToStr, empty
    // and null as the empty text.
    QString AsString() const;

    bool operator==(const TVariant &other) const;

private:
    TVarType fType = TVarType::Empty;
    std::variant<std::monostate, qint64, double, QString> fValue;
};
