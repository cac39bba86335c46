/*
 * Converts field and parameter values between their stored forms and implements the base data
 * set's lookup and error helpers. A TField keeps three representations side by side: a variant
 * value, raw bytes for binary and memo types, and an unscaled integer for BCD types. Every setter
 * calls Changing before the write and Changed after it, and both forward to the owning data set.
 * TFields and TParams own their items and find them by name without regard to case. The base
 * TDataSet raises "Operation not supported" from opening and statement execution, so a descendant
 * must override both.
 */
#include "platform/fb/fbData.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlResStrings.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Indexed by TFieldType, so the entries must follow the enum's declaration order from ftUnknown to
// ftSingle.
const std::array<const char *, ftSingle + 1> kFieldTypeNames = {
    "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat", "ftCurrency",
    "ftBCD", "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes", "ftAutoInc", "ftBlob", "ftMemo",
    "ftGraphic", "ftFmtMemo", "ftParadoxOle", "ftDBaseOle", "ftTypedBinary", "ftCursor", "ftFixedChar",
    "ftWideString", "ftLargeint", "ftADT", "ftArray", "ftReference", "ftDataSet", "ftOraBlob",
    "ftOraClob", "ftVariant", "ftInterface", "ftIDispatch", "ftGuid", "ftTimeStamp", "ftFMTBcd",
    "ftFixedWideChar", "ftWideMemo", "ftOraTimeStamp", "ftOraInterval", "ftLongWord", "ftShortint",
    "ftByte", "ftExtended", "ftConnection", "ftParams", "ftStream", "ftTimeStampOffset", "ftObject",
    "ftSingle"};

// Multiplies by ten n times, so n = 3 gives 1000 and any n of zero or below gives 1.
double Pow10(int n)
{
    double r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

} // namespace

QString FieldTypeName(TFieldType type)
{
    // A type outside the table's range answers an empty string instead of reading past the array.
    if (type < ftUnknown || type > ftSingle)
        return QString();
    return QString::fromLatin1(kFieldTypeNames[type]);
}

bool IsStringFieldType(TFieldType type)
{
    return type == ftString || type == ftFixedChar || type == ftWideString || type == ftFixedWideChar;
}

// Always throws; the message is prefixed with the data set's name when it has one, so "Orders" and
// "x" give "Orders: x".
[[noreturn]] void DatabaseError(const QString &message, const TDataSet *dataSet)
{
    if (dataSet && !dataSet->Name().isEmpty())
        throw EDatabaseError(dataSet->Name() + QStringLiteral(": ") + message);
    throw EDatabaseError(message);
}

// ---- TField ------------------------------------------------------------------

TField::TField(const QString &fieldName, TFieldType dataType, int size)
    : fFieldName(fieldName), fDataType(dataType), fSize(size)
{
}

void TField::SetOrigin(const QString &table, const QString &field)
{
    fOriginTable = table;
    fOriginField = field;
}

QString TField::AsString() const
{
    if (IsNull())
        return QString();
    // Date, time and floating types are formatted through the runtime conversion helpers; every
    // other type uses the variant's own string form.
    switch (fDataType) {
    case ftDate:
        return DateToStr(fValue.AsDate());
    case ftTime:
        return TimeToStr(fValue.AsDate(), FormatSettings);
    case ftDateTime:
    case ftTimeStamp:
        return DateTimeToStr(fValue.AsDate());
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftExtended:
    case ftSingle:
        return FloatToStr(fValue.AsDouble());
    default:
        return fValue.AsString();
    }
}

int TField::AsInteger() const
{
    if (IsNull())
        return 0;
    if (fValue.IsString())
        return StrToInt(fValue.AsString());
    return fValue.AsInteger();  // floats round halves to even; out of range raises
}

qint64 TField::AsLargeInt() const
{
    if (IsNull())
        return 0;
    // fBcd holds the value times 10^fSize, so fBcd 12345 with fSize 2 is 123.45, which then goes
    // through the variant's integer conversion.
    if (fDataType == ftBCD || fDataType == ftFMTBcd) {
        const double p = Pow10(fSize);
        return TVariant::FromDouble(static_cast<double>(fBcd) / p).AsInt64();
    }
    if (fValue.IsString()) {
        qint64 v;
        // The text is trimmed before parsing, but the error message quotes it untrimmed.
        if (!TryStrToInt64(Trim(fValue.AsString()), v))
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(fValue.AsString()));
        return v;
    }
    return fValue.AsInt64();
}

double TField::AsFloat() const
{
    if (IsNull())
        return 0;
    if (fValue.IsString())
        return StrToFloat(fValue.AsString());
    return fValue.AsDouble();
}

TDateTime TField::AsDateTime() const
{
    if (IsNull())
        return 0;
    return fValue.AsDate();
}

bool TField::AsBoolean() const
{
    if (IsNull())
        return false;
    return fValue.AsBoolean();
}

QByteArray TField::AsBytes() const
{
    if (IsNull())
        return QByteArray();
    // Binary and memo types answer the stored bytes; every other type answers the UTF-8 encoding
    // of its string form.
    if (fDataType == ftBlob || fDataType == ftMemo || fDataType == ftBytes || fDataType == ftVarBytes
        || fDataType == ftGraphic || fDataType == ftWideMemo || fDataType == ftFmtMemo)
        return fBytes;
    return fValue.AsString().toUtf8();
}

void TField::Changing()
{
    if (fDataSet)
        fDataSet->FieldChanging(this);
}

void TField::Changed()
{
    if (fDataSet)
        fDataSet->FieldChanged(this);
}

void TField::Clear()
{
    Changing();
    // All three representations are reset so that none of them keeps a stale value.
    fValue = TVariant::Null();
    fBytes.clear();
    fBcd = 0;
    Changed();
}

void TField::SetValue(const TVariant &value)
{
    Changing();
    // An empty variant is stored as Null, so IsNull covers both.
    fValue = value.IsEmpty() ? TVariant::Null() : value;
    fBytes.clear();
    // Keeps the unscaled integer in step with the variant: with size 1, a value of 3.75 scales to
    // 37.5, which llround takes to 38.
    if ((fDataType == ftBCD || fDataType == ftFMTBcd) && !fValue.IsNull()) {
        const double scaled = fValue.AsDouble() * Pow10(fSize);
        // The bound sits just under the qint64 limit so llround cannot overflow, and the negated
        // comparison also rejects NaN.
        if (!(std::fabs(scaled) < 9.2e18))
            throw EConvertError(QStringLiteral("'%1' does not fit the field %2").arg(fValue.AsString(), fFieldName));
        fBcd = static_cast<qint64>(std::llround(scaled));
    }
    Changed();
}

void TField::SetBytes(const QByteArray &bytes)
{
    Changing();
    fBytes = bytes;
    // The bytes are mirrored as Latin-1 text, one character per byte, so the string readers still
    // work on a blob.
    fValue = TVariant::FromString(QString::fromLatin1(bytes));
    Changed();
}

void TField::SetBcd(qint64 unscaled, int scale)
{
    Changing();
    fBcd = unscaled;
    fBytes.clear();
    // The exact integer is kept; the variant carries the nearest double, or a
    // currency when four decimals hold the value.
    const double v = static_cast<double>(unscaled) / Pow10(scale);
    // SetBcd(12345, 2) stores fBcd 12345 and the currency value 123.45.
    fValue = scale <= 4 ? TVariant::FromCurrency(v) : TVariant::FromDouble(v);
    Changed();
}

// ---- TFields -----------------------------------------------------------------

TField *TFields::Field(int index) const
{
    return ListItem(fItems, index).get();
}

TField *TFields::FindField(const QString &name) const
{
    for (const auto &f : fItems)
        if (SameText(f->FieldName(), name))
            return f.get();
    return nullptr;
}

TField *TFields::Add(std::unique_ptr<TField> field)
{
    // The field's index is its position at the time it is appended.
    field->fDataSet = fDataSet;
    field->fIndex = Count();
    fItems.push_back(std::move(field));
    return fItems.back().get();
}

TField *TFields::AddCopyOf(const TField &field)
{
    // Only the description is copied; the new field starts without the source field's value.
    auto copy = std::make_unique<TField>(field.FieldName(), field.DataType(), field.Size());
    copy->SetPrecision(field.Precision());
    copy->SetRequired(field.Required());
    copy->SetReadOnly(field.ReadOnly());
    copy->SetFieldKind(field.FieldKind());
    copy->SetOrigin(field.OriginTable(), field.OriginField());
    return Add(std::move(copy));
}

// ---- TParam ------------------------------------------------------------------

namespace {
// Variant types not listed map to ftUnknown.
TFieldType TypeOfVariant(const TVariant &v)
{
    switch (v.VarType()) {
    case TVarType::SmallInt: return ftSmallint;
    case TVarType::Integer: return ftInteger;
    case TVarType::Int64: return ftLargeint;
    case TVarType::Byte: return ftByte;
    case TVarType::Boolean: return ftBoolean;
    case TVarType::Double: return ftFloat;
    case TVarType::Currency: return ftCurrency;
    case TVarType::Date: return ftDateTime;
    case TVarType::String: return ftString;
    default: return ftUnknown;
    }
}
} // namespace

void TParam::SetValue(const TVariant &value)
{
    fBound = true;
    fValue = value;
    fBytes.clear();
    // The type is inferred only while it is still unknown, so a later value of another kind keeps
    // the first inferred type.
    if (fDataType == ftUnknown)
        fDataType = TypeOfVariant(value);
}

void TParam::Clear()
{
    fBound = false;
    fValue = TVariant::Null();
    fBytes.clear();
}

// Each typed setter marks the parameter bound, fixes its type and drops any bytes left from an
// earlier blob.
void TParam::SetAsString(const QString &v) { fBound = true; fDataType = ftString; fValue = TVariant::FromString(v); fBytes.clear(); }
void TParam::SetAsFixedChar(const QString &v) { fBound = true; fDataType = ftFixedChar; fValue = TVariant::FromString(v); fBytes.clear(); }
void TParam::SetAsSmallInt(qint16 v) { fBound = true; fDataType = ftSmallint; fValue = TVariant::FromSmallInt(v); fBytes.clear(); }
void TParam::SetAsInteger(qint32 v) { fBound = true; fDataType = ftInteger; fValue = TVariant::FromInteger(v); fBytes.clear(); }
void TParam::SetAsLargeInt(qint64 v) { fBound = true; fDataType = ftLargeint; fValue = TVariant::FromInt64(v); fBytes.clear(); }
void TParam::SetAsFloat(double v) { fBound = true; fDataType = ftFloat; fValue = TVariant::FromDouble(v); fBytes.clear(); }
void TParam::SetAsCurrency(double v) { fBound = true; fDataType = ftCurrency; fValue = TVariant::FromCurrency(v); fBytes.clear(); }
void TParam::SetAsBoolean(bool v) { fBound = true; fDataType = ftBoolean; fValue = TVariant::FromBoolean(v); fBytes.clear(); }
void TParam::SetAsDate(TDateTime v) { fBound = true; fDataType = ftDate; fValue = TVariant::FromDate(v); fBytes.clear(); }
void TParam::SetAsTime(TDateTime v) { fBound = true; fDataType = ftTime; fValue = TVariant::FromDate(v); fBytes.clear(); }
void TParam::SetAsDateTime(TDateTime v) { fBound = true; fDataType = ftDateTime; fValue = TVariant::FromDate(v); fBytes.clear(); }
void TParam::SetAsMemo(const QString &v) { fBound = true; fDataType = ftMemo; fValue = TVariant::FromString(v); fBytes.clear(); }

void TParam::SetAsBlob(const QByteArray &v)
{
    fBound = true;
    fDataType = ftBlob;
    fBytes = v;
    // The bytes are kept for binding and mirrored as Latin-1 text, as TField::SetBytes does.
    fValue = TVariant::FromString(QString::fromLatin1(v));
}

QString TParam::AsString() const { return fValue.AsString(); }
// The numeric, date and boolean readers map a null parameter to zero or false.
int TParam::AsInteger() const { return IsNull() ? 0 : fValue.AsInteger(); }
double TParam::AsFloat() const { return IsNull() ? 0 : fValue.AsDouble(); }
TDateTime TParam::AsDateTime() const { return IsNull() ? 0 : fValue.AsDate(); }
bool TParam::AsBoolean() const { return IsNull() ? false : fValue.AsBoolean(); }

// ---- TParams -----------------------------------------------------------------

TParam *TParams::Param(int index) const
{
    return ListItem(fItems, index).get();
}

TParam *TParams::FindParam(const QString &name) const
{
    for (const auto &p : fItems)
        if (SameText(p->Name(), name))
            return p.get();
    return nullptr;
}

TParam *TParams::ParamByName(const QString &name) const
{
    TParam *p = FindParam(name);
    if (!p)
        throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
    return p;
}

TParam *TParams::Add(const QString &name)
{
    fItems.push_back(std::make_unique<TParam>(name));
    return fItems.back().get();
}

// Builds the list in the order of names, keeping each name once whatever its case; a parameter
// whose name existed before is moved over with its value, new names get fresh parameters, and
// unmatched old ones are destroyed with `old`. For example, names {"ID", "id", "Name"} with an old
// "Name" give a new ID and the old Name.
void TParams::Rebuild(const QStringList &names)
{
    std::vector<std::unique_ptr<TParam>> old;
    old.swap(fItems);
    for (const QString &name : names) {
        // Searches the list being rebuilt, which is what skips repeated names.
        if (FindParam(name))
            continue;
        auto it = std::find_if(old.begin(), old.end(),
                               [&](const std::unique_ptr<TParam> &p) { return p && SameText(p->Name(), name); });
        if (it != old.end())
            fItems.push_back(std::move(*it));
        else
            fItems.push_back(std::make_unique<TParam>(name));
    }
}

// ---- TDataSet ----------------------------------------------------------------

TDataSet::TDataSet() : fFields(this), fAggFields(this) {}

TDataSet::~TDataSet() = default;

// The base class cannot open; a descendant overrides this.
void TDataSet::SetActive(bool value)
{
    (void)value;
    DatabaseError(QStringLiteral("Operation not supported"), this);
}

qint64 TDataSet::PSExecuteStatement(const QString &sql, TParams &params)
{
    (void)sql;
    (void)params;
    DatabaseError(QStringLiteral("Operation not supported"), this);
}

// Moves forward only and counts the steps that land on a row, so a distance of zero or less
// returns 0. With two rows and the cursor on the first, MoveBy(5) moves onto the second row, then
// the next Next reaches Eof, and the call returns 1.
int TDataSet::MoveBy(int distance)
{
    int moved = 0;
    while (moved < distance && !Eof()) {
        Next();
        if (Eof())
            break;
        ++moved;
    }
    return moved;
}

TField *TDataSet::FieldByName(const QString &name) const
{
    // Raises with the data set name prefix when no field matches the name, whatever its case.
    TField *f = FindField(name);
    if (!f)
        DatabaseError(ResStringFmt(rsFieldNotFound, {name}), this);
    return f;
}
