#pragma once
// Field, parameter and data-set types of the database platform. They hold values
// only; the Firebird statement fills them (fbClient.h) and the cached datasets of
// the units above can fill them as well.

#include "platform/rtl/rtlVariant.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The platform's field types, in the platform's order.
enum TFieldType {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD, ftDate,
    ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo,
    ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString, ftLargeint, ftADT,
    ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob, ftVariant, ftInterface, ftIDispatch, ftGuid,
    ftTimeStamp, ftFMTBcd, ftFixedWideChar, ftWideMemo, ftOraTimeStamp, ftOraInterval, ftLongWord,
    ftShortint, ftByte, ftExtended, ftConnection, ftParams, ftStream, ftTimeStampOffset, ftObject,
    ftSingle
};

// The identifier of a field type ("ftString"), for messages and logs.
QString FieldTypeName(TFieldType type);
// True for the types whose values are text (string, fixed char and their wide forms).
bool IsStringFieldType(TFieldType type);

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };

class TDataSet;
class TParams;

// The value state of a field, as a cached data set keeps it per row.
struct TFieldValue
{
    TVariant Value;
    QByteArray Bytes;
    qint64 Bcd = 0;
    bool operator==(const TFieldValue &other) const
    {
        return Value == other.Value && Bytes == other.Bytes && Bcd == other.Bcd;
    }
};

// One column of a data set: its description and the value of the current row.
class TField
{
public:
    TField(const QString &fieldName, TFieldType dataType, int size = 0);

    const QString &FieldName() const { return fFieldName; }
    void SetFieldName(const QString &name) { fFieldName = name; }
    TFieldType DataType() const { return fDataType; }
    // Characters for text fields, bytes for binary ones, the scale for BCD fields.
    int Size() const { return fSize; }
    int Precision() const { return fPrecision; }
    void SetPrecision(int precision) { fPrecision = precision; }
    bool Required() const { return fRequired; }
    void SetRequired(bool required) { fRequired = required; }
    bool ReadOnly() const { return fReadOnly; }
    void SetReadOnly(bool readOnly) { fReadOnly = readOnly; }
    TFieldKind FieldKind() const { return fFieldKind; }
    void SetFieldKind(TFieldKind kind) { fFieldKind = kind; }
    const QString &DefaultExpression() const { return fDefaultExpression; }
    void SetDefaultExpression(const QString &text) { fDefaultExpression = text; }
    bool Calculated() const { return fCalculated; }
    void SetCalculated(bool calculated) { fCalculated = calculated; }
    // Table and column the value comes from, empty for expressions.
    const QString &OriginTable() const { return fOriginTable; }
    const QString &OriginField() const { return fOriginField; }
    void SetOrigin(const QString &table, const QString &field);

    TDataSet *DataSet() const { return fDataSet; }
    int Index() const { return fIndex; }

    // ---- value of the current row ----
    bool IsNull() const { return fValue.IsEmptyOrNull(); }
    // Text as string, integers as integers, BCD as currency (scale up to 4) or
    // double, dates as dates, memos as text, binary blobs one character per byte.
    TVariant AsVariant() const { return fValue; }
    // The field's own text form: numbers with FloatToStr, dates with the short date
    // format, date-times with DateTimeToStr, times with the long time format,
    // Booleans as "True"/"False"; empty for null.
    QString AsString() const;
    // Text converts with the process-wide settings and raises when it is no number.
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    TDateTime AsDateTime() const;
    bool AsBoolean() const;
    // Blob and binary content; the text bytes for other fields.
    QByteArray AsBytes() const;
    // BCD value kept exact: the unscaled integer and the scale (digits after the point).
    qint64 BcdUnscaled() const { return fBcd; }

    // The setters tell the data set (TDataSet::FieldChanging / FieldChanged), so a
    // cached data set can refuse writes outside editing and track empty values.
    void Clear();
    void SetValue(const TVariant &value);
    void SetBytes(const QByteArray &bytes);
    void SetBcd(qint64 unscaled, int scale);
    void SetAsString(const QString &value) { SetValue(TVariant::FromString(value)); }

    // The whole value state, read and restored without telling the data set.
    TFieldValue SaveValue() const { return TFieldValue{fValue, fBytes, fBcd}; }
    void RestoreValue(const TFieldValue &value)
    {
        fValue = value.Value;
        fBytes = value.Bytes;
        fBcd = value.Bcd;
    }

private:
    friend class TFields;
    void Changing();
    void Changed();
    QString fFieldName;
    TFieldType fDataType;
    int fSize;
    int fPrecision = 0;
    bool fRequired = false;
    bool fReadOnly = false;
    TFieldKind fFieldKind = fkData;
    QString fDefaultExpression;
    bool fCalculated = false;
    QString fOriginTable;
    QString fOriginField;
    TDataSet *fDataSet = nullptr;
    int fIndex = -1;

    TVariant fValue;
    QByteArray fBytes;
    qint64 fBcd = 0;
};

// The fields of a data set, in column order; owns them.
class TFields
{
public:
    explicit TFields(TDataSet *dataSet = nullptr) : fDataSet(dataSet) {}
    int Count() const { return static_cast<int>(fItems.size()); }
    // Raises the list-index error outside 0..Count-1.
    TField *Field(int index) const;
    TField *operator[](int index) const { return Field(index); }
    // Case-insensitive (ASCII) search; nullptr when missing.
    TField *FindField(const QString &name) const;
    TField *Add(std::unique_ptr<TField> field);
    // A new field with the same description (name, type, size, flags, origin).
    TField *AddCopyOf(const TField &field);
    void Clear() { fItems.clear(); }

private:
    TDataSet *fDataSet;
    std::vector<std::unique_ptr<TField>> fItems;
};

// A statement parameter: name, type and value. The type follows the last
// typed setter; setting a value through SetValue keeps a type already chosen.
class TParam
{
public:
    explicit TParam(const QString &name) : fName(name) {}

    const QString &Name() const { return fName; }
    TFieldType DataType() const { return fDataType; }
    void SetDataType(TFieldType type) { fDataType = type; }
    bool IsNull() const { return fValue.IsEmptyOrNull(); }
    const TVariant &Value() const { return fValue; }
    // Takes the type from the value when none is chosen yet.
    void SetValue(const TVariant &value);
    const QByteArray &Bytes() const { return fBytes; }
    // Set by every value setter, cleared by Clear; a master data set fills only
    // the parameters that are not bound.
    bool Bound() const { return fBound; }
    void SetBound(bool bound) { fBound = bound; }

    void Clear();
    void SetAsString(const QString &v);
    void SetAsFixedChar(const QString &v);
    void SetAsSmallInt(qint16 v);
    void SetAsInteger(qint32 v);
    void SetAsLargeInt(qint64 v);
    void SetAsFloat(double v);
    void SetAsCurrency(double v);
    void SetAsBoolean(bool v);
    void SetAsDate(TDateTime v);
    void SetAsTime(TDateTime v);
    void SetAsDateTime(TDateTime v);
    // A text blob.
    void SetAsMemo(const QString &v);
    // A binary blob.
    void SetAsBlob(const QByteArray &v);

    QString AsString() const;
    int AsInteger() const;
    double AsFloat() const;
    TDateTime AsDateTime() const;
    bool AsBoolean() const;

private:
    QString fName;
    TFieldType fDataType = ftUnknown;
    TVariant fValue;
    QByteArray fBytes;
    bool fBound = false;
};

// The parameters of a statement, one per distinct name, in order of first use.
class TParams
{
public:
    int Count() const { return static_cast<int>(fItems.size()); }
    TParam *Param(int index) const;
    TParam *operator[](int index) const { return Param(index); }
    // Case-insensitive (ASCII); nullptr when missing.
    TParam *FindParam(const QString &name) const;
    // Raises EDatabaseError "Parameter '<name>' not found".
    TParam *ParamByName(const QString &name) const;
    TParam *Add(const QString &name);
    void Clear() { fItems.clear(); }
    // Keeps values of parameters whose names stay, drops the others, adds new ones.
    void Rebuild(const QStringList &names);

private:
    std::vector<std::unique_ptr<TParam>> fItems;
};

// The platform's data set: fields and a current row that moves forward.
class TDataSet
{
public:
    TDataSet();
    virtual ~TDataSet();
    TDataSet(const TDataSet &) = delete;
    TDataSet &operator=(const TDataSet &) = delete;

    const QString &Name() const { return fName; }
    void SetName(const QString &name) { fName = name; }
    TFields &Fields() { return fFields; }
    const TFields &Fields() const { return fFields; }
    // Aggregate fields; empty unless a descendant keeps some.
    TFields &AggFields() { return fAggFields; }
    const TFields &AggFields() const { return fAggFields; }

    virtual bool Active() const = 0;
    virtual bool Eof() const = 0;
    virtual void Next() = 0;
    // Opens or closes; data sets that open otherwise raise.
    virtual void SetActive(bool value);
    // Moves up to `distance` rows forward; returns the rows actually moved.
    int MoveBy(int distance);

    // True when the current row holds the field as null although the field has a
    // value (cached data sets keep such a set per row); false here.
    virtual bool FieldMarkedNull(const TField *field) const
    {
        (void)field;
        return false;
    }

    // Called by a field's setters before and after its value changes.
    virtual void FieldChanging(TField *field) { (void)field; }
    virtual void FieldChanged(TField *field) { (void)field; }

    // ---- what a data-set provider asks of its source ----
    // Runs a statement with parameters; returns the rows it changed.
    virtual qint64 PSExecuteStatement(const QString &sql, TParams &params);
    // The key fields, separated by ";"; empty when none are known.
    virtual QString PSGetKeyFields() { return QString(); }
    // The writable columns of a table as the database names them; empty when the
    // table is unknown.
    virtual QStringList PSGetTableColumns(const QString &table)
    {
        (void)table;
        return QStringList();
    }

    TField *FindField(const QString &name) const { return fFields.FindField(name); }
    // Raises EDatabaseError "Field '<name>' not found", prefixed with the data
    // set's name and ": " when it has one.
    TField *FieldByName(const QString &name) const;

protected:
    TFields fFields;
    TFields fAggFields;

private:
    QString fName;
};

// Raises the platform's database error, prefixed with the data set's name and ": "
// when the data set has a name.
[[noreturn]] void DatabaseError(const QString &message, const TDataSet *dataSet = nullptr);
