#include "database/qzDatasetObjs.h"

#include "foundation/qzBaseNoDbStringFuncs.h"
#include "foundation/qzNoDbNumberFuncs.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <cmath>

namespace {

const TField *Checked(const TField *field)
{
    if (!field)
        throw EDatabaseError(QStringLiteral("No field given"));
    return field;
}

bool IsFloatField(TFieldType type)
{
    return type == ftFloat || type == ftCurrency || type == ftBCD || type == ftFMTBcd || type == ftExtended
           || type == ftSingle;
}

// The platform's string field class and its descendants (wide strings, GUIDs).
bool IsStringFieldClass(TFieldType type)
{
    return IsStringFieldType(type) || type == ftGuid;
}

} // namespace

TVariant GetFieldAsVariant(const TField *field)
{
    Checked(field);
    if (IsStringFieldType(field->DataType()) && !field->IsNull())
        return TVariant::FromString(TrimRight(field->AsVariant().AsString()));
    return field->AsVariant();
}

QString GetFieldAsString(const TField *field)
{
    Checked(field);
    if (IsStringFieldClass(field->DataType())) {
        const TVariant v = GetFieldAsVariant(field);
        return v.IsEmptyOrNull() ? QString() : v.AsString();
    }
    return field->AsString();
}

int GetFieldAsInteger(const TField *field)
{
    Checked(field);
    if (IsFloatField(field->DataType()))
        return TVariant::FromDouble(GetFieldAsFloat(field)).AsInteger();  // halves to even; out of range raises
    return TrimStrToInt(field->AsString());
}

double GetFieldAsFloat(const TField *field)
{
    Checked(field);
    if (IsStringFieldType(field->DataType())) {
        double v;
        return TryStrToFloat(GetFieldAsString(field), v, FormatSettings) ? v : 0;
    }
    return field->AsFloat();
}

bool GetFieldIsNull(const TField *field)
{
    Checked(field);
    if (field->IsNull())
        return true;
    return field->DataSet() && field->DataSet()->FieldMarkedNull(field);
}

TField *FindFieldInList(const TFields &fields, const QString &name)
{
    return fields.FindField(name);
}

TField *FindFieldByName(const TDataSet *dataSet, const QString &name)
{
    if (!dataSet)
        return nullptr;
    if (TField *f = FindFieldInList(dataSet->Fields(), name))
        return f;
    return FindFieldInList(dataSet->AggFields(), name);
}

TField *GetFieldByName(const TDataSet *dataSet, const QString &name)
{
    if (Trim(name).isEmpty())
        return nullptr;
    if (TField *f = FindFieldByName(dataSet, name))
        return f;
    const QChar last = name.back();
    if (last.isDigit() || QStringLiteral("+,-.").contains(last)) {
        const QString second = name.left(name.size() - 1) + QLatin1Char('_') + last;
        if (TField *f = FindFieldByName(dataSet, second))
            return f;
    }
    DatabaseError(QStringLiteral("Field '%1' not found").arg(name), dataSet);
}

int IndexOfFieldName(const TDataSet *dataSet, const QString &name)
{
    if (!dataSet)
        return -1;
    const QString key = TrimUpper(name);
    const TFields &fields = dataSet->Fields();
    for (int i = 0; i < fields.Count(); ++i)
        if (TrimUpper(fields[i]->FieldName()) == key)
            return i;
    return -1;
}

int FieldIndexIfActive(const TDataSet *dataSet, const QString &name)
{
    if (!dataSet || !dataSet->Active())
        return -1;
    return IndexOfFieldName(dataSet, name);
}

void AddColumnValuesToList(TDataSet *dataSet, const QString &fieldName, QStringList &list, bool clearFirst)
{
    if (clearFirst)
        list.clear();
    const TField *field = GetFieldByName(dataSet, fieldName);
    while (!dataSet->Eof()) {
        list.append(GetFieldAsString(field));
        dataSet->Next();
    }
}

QString GetParamAsString(const TParam *param)
{
    return param->AsString();
}

int GetParamAsInteger(const TParam *param)
{
    return param->AsInteger();
}

bool GetParamAsBoolean(const TParam *param)
{
    return GetParamAsInteger(param) != 0;
}

void SetParamAsInteger(TParam *param, int value)
{
    if (param->DataType() == ftSmallint)
        param->SetValue(TVariant::FromSmallInt(static_cast<qint16>(value)));
    else
        param->SetValue(TVariant::FromInteger(value));
}

void SetParamAsString(TParam *param, const QString &text)
{
    param->SetValue(TVariant::FromString(text));
}

QString NormalizeParamName(const QString &name)
{
    QString s = TrimUpper(name);
    s = StripAffix(QStringLiteral("'"), s);
    return StripAffix(QStringLiteral("\""), s);
}

int IndexOfParamName(const TParams &params, const QString &name)
{
    const QString key = NormalizeParamName(name);
    for (int i = 0; i < params.Count(); ++i)
        if (NormalizeParamName(params[i]->Name()) == key)
            return i;
    return -1;
}

void ClearNonDataFieldDefaults(TDataSet *dataSet)
{
    TFields &fields = dataSet->Fields();
    for (int i = 0; i < fields.Count(); ++i) {
        TField *f = fields[i];
        if (f->FieldKind() == fkData)
            continue;
        f->SetDefaultExpression(QString());
        if (f->FieldKind() == fkCalculated)
            f->SetCalculated(true);
    }
}

TDataFieldCategory FieldTypeToDataFieldCategory(TFieldType fieldType)
{
    switch (fieldType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    case ftWideMemo:
        return dfcString;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint:
    case ftFMTBcd:
    case ftLongWord:
    case ftShortint:
    case ftByte:
    case ftExtended:
    case ftSingle:
        return dfcNumeric;
    case ftBoolean:
        return dfcBoolean;
    case ftDate:
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp:
    case ftTimeStampOffset:
        return dfcDate;
    case ftTime:
        return dfcTime;
    default:
        return dfcUnknown;
    }
}

QString DataFieldCategoryName(int category)
{
    static const char *const names[] = {"dfcUnknown", "dfcString", "dfcNumeric", "dfcDate", "dfcTime", "dfcBoolean"};
    if (category < dfcUnknown || category > dfcBoolean)
        return QString();
    return QString::fromLatin1(names[category]);
}
