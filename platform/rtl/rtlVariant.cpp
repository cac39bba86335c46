/*
 * Implements the platform variant as a kind tag plus a std::variant store. Every integer kind and
 * Boolean are stored as qint64, Double, Currency and Date as double, and String as QString. The As
 * conversions read the store according to the kind and parse strings with the format functions.
 * Failures raise EConvertError with the platform's wording.
 */
#include "platform/rtl/rtlVariant.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <cmath>
#include <limits>

// Builds one static factory per kind, which sets the tag and stores the value in the form that
// kind is read back in.
#define ZV_VARIANT_CTOR(name, ctype, kind, store)                                 \
    TVariant TVariant::name(ctype v)                                              \
    {                                                                             \
        TVariant r;                                                               \
        r.fType = TVarType::kind;                                                 \
        r.fValue = store;                                                         \
        return r;                                                                 \
    }

ZV_VARIANT_CTOR(FromSmallInt, qint16, SmallInt, qint64(v))
ZV_VARIANT_CTOR(FromInteger, qint32, Integer, qint64(v))
ZV_VARIANT_CTOR(FromInt64, qint64, Int64, qint64(v))
ZV_VARIANT_CTOR(FromByte, quint8, Byte, qint64(v))
ZV_VARIANT_CTOR(FromBoolean, bool, Boolean, qint64(v ? 1 : 0))
ZV_VARIANT_CTOR(FromDouble, double, Double, double(v))
ZV_VARIANT_CTOR(FromCurrency, double, Currency, double(std::round(v * 10000.0) / 10000.0))
ZV_VARIANT_CTOR(FromDate, TDateTime, Date, double(v))
ZV_VARIANT_CTOR(FromString, const QString &, String, QString(v))
#undef ZV_VARIANT_CTOR

TVariant TVariant::Null()
{
    TVariant r;
    r.fType = TVarType::Null;
    return r;
}

bool TVariant::IsOrdinal() const
{
    switch (fType) {
    case TVarType::SmallInt:
    case TVarType::Integer:
    case TVarType::Int64:
    case TVarType::Byte:
    case TVarType::Boolean:
        return true;
    default:
        return false;
    }
}

namespace {
QLatin1String TypeName(TVarType type)
{
    // Indexed by the enumerator's position, so this array follows TVarType's order, Empty first.
    static const char *const names[] = {"Empty", "Null", "Smallint", "Integer", "Int64", "Byte",
                                        "Boolean", "Double", "Currency", "Date", "String"};
    return QLatin1String(names[static_cast<int>(type)]);
}

[[noreturn]] void CannotConvert(TVarType from, const char *to)
{
    throw EConvertError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                            .arg(TypeName(from), QLatin1String(to)));
}

[[noreturn]] void Overflow(TVarType from, const char *to)
{
    throw EConvertError(QStringLiteral("Overflow while converting variant of type (%1) into type (%2)")
                            .arg(TypeName(from), QLatin1String(to)));
}

// The nearest integer, halves to even; a value outside the 64-bit range (or not
// a number) raises instead of converting to an arbitrary integer.
qint64 RoundToInt64(double value, TVarType from)
{
    // In the default rounding mode halves go to the even integer: 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(value);
    // 2^63 is exactly representable; every double below it converts.
    if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0))
        Overflow(from, "Int64");
    return static_cast<qint64>(rounded);
}
} // namespace

double TVariant::AsDouble() const
{
    // Dates are stored as their double serial, so they convert without any change.
    if (IsOrdinal())
        return static_cast<double>(std::get<qint64>(fValue));
    if (IsFloat() || IsDate())
        return std::get<double>(fValue);
    if (IsString()) {
        double v;
        if (TryStrToFloat(std::get<QString>(fValue), v))
            return v;
        throw EConvertError(QStringLiteral("Could not convert variant of type (String) into type (Double)"));
    }
    CannotConvert(fType, "Double");
}

qint64 TVariant::AsInt64() const
{
    if (IsOrdinal())
        return std::get<qint64>(fValue);
    if (IsFloat() || IsDate())
        return RoundToInt64(std::get<double>(fValue), fType);
    if (IsString()) {
        qint64 v;
        // The integer parse is tried first. "12.5" then parses as a float and rounds to 12.
        if (TryStrToInt64(std::get<QString>(fValue), v))
            return v;
        double d;
        if (TryStrToFloat(std::get<QString>(fValue), d))
            return RoundToInt64(d, fType);
        throw EConvertError(QStringLiteral("Could not convert variant of type (String) into type (Int64)"));
    }
    CannotConvert(fType, "Int64");
}

int TVariant::AsInteger() const
{
    const qint64 value = AsInt64();
    // The range check runs on the 64-bit result, so 3000000000 raises an Integer overflow that
    // names the variant's own kind.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        Overflow(fType, "Integer");
    return static_cast<int>(value);
}

bool TVariant::AsBoolean() const
{
    if (IsString()) {
        const QString s = std::get<QString>(fValue);
        // "true" in any ASCII case gives true. Any other string goes to AsDouble, so "0" gives
        // false, "2.5" gives true and text that is not a number raises.
        if (SameText(s, QStringLiteral("True")))
            return true;
        if (SameText(s, QStringLiteral("False")))
            return false;
    }
    return AsDouble() != 0;
}

TDateTime TVariant::AsDate() const
{
    if (IsString()) {
        TDateTime v;
        if (TryStrToDateTime(std::get<QString>(fValue), v, FormatSettings))
            return v;
        throw EConvertError(QStringLiteral("Could not convert variant of type (String) into type (Date)"));
    }
    // Non-string kinds go through AsDouble, so an integer becomes the date with that serial
    // number, and empty or null raise.
    return AsDouble();
}

QString TVariant::AsString() const
{
    switch (fType) {
    case TVarType::Empty:
    case TVarType::Null:
        return QString();
    case TVarType::Boolean:
        return std::get<qint64>(fValue) ? QStringLiteral("True") : QStringLiteral("False");
    case TVarType::String:
        return std::get<QString>(fValue);
    case TVarType::Date:
        return DateTimeToStr(std::get<double>(fValue));
    case TVarType::Double:
    case TVarType::Currency:
        return FloatToStr(std::get<double>(fValue));
    // The remaining kinds are the integer kinds and Byte, all stored as qint64.
    default:
        return QString::number(std::get<qint64>(fValue));
    }
}

bool TVariant::operator==(const TVariant &other) const
{
    // The kind must match as well, so FromInteger(1) differs from FromInt64(1), and Double differs
    // from Currency with the same amount.
    return fType == other.fType && fValue == other.fValue;
}
