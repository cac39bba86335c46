#pragma once
// Field and parameter routines through which every unit reads field values,
// finds fields and parameters by name and sets parameter values: string values
// lose their trailing blanks, a null string reads as empty text, look-ups by name
// ignore case and surrounding blanks, numbers read from text never raise.

#include "database/qzSqlObjects.h"
#include "platform/fb/fbClientDataSet.h"
#include "platform/fb/fbData.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <bitset>
#include <functional>

class TqzConnection;
class TqzLogger;

// ---- field values (a null field pointer raises EDatabaseError) ----
TVariant GetFieldAsVariant(const TField *field);
QString GetFieldAsString(const TField *field);
int GetFieldAsInteger(const TField *field);
double GetFieldAsFloat(const TField *field);
bool GetFieldIsNull(const TField *field);

// ---- finding fields ----
TField *FindFieldInList(const TFields &fields, const QString &name);
TField *FindFieldByName(const TDataSet *dataSet, const QString &name);
// nullptr for a blank name; raises "Field '<name>' not found" when missing.
TField *GetFieldByName(const TDataSet *dataSet, const QString &name);
int IndexOfFieldName(const TDataSet *dataSet, const QString &name);
int FieldIndexIfActive(const TDataSet *dataSet, const QString &name);
// Adds the named field's text of every row from the current one to the end.
void AddColumnValuesToList(TDataSet *dataSet, const QString &fieldName, QStringList &list, bool clearFirst);

// ---- parameters ----
QString GetParamAsString(const TParam *param);
int GetParamAsInteger(const TParam *param);
bool GetParamAsBoolean(const TParam *param);
void SetParamAsInteger(TParam *param, int value);
void SetParamAsString(TParam *param, const QString &text);
QString NormalizeParamName(const QString &name);
int IndexOfParamName(const TParams &params, const QString &name);

// ---- other routines ----
void ClearNonDataFieldDefaults(TDataSet *dataSet);
TDataFieldCategory FieldTypeToDataFieldCategory(TFieldType fieldType);
QString DataFieldCategoryName(int category);

// ---- Hungarian alphabetical order ----
// 0 when equal; otherwise the sign gives the order and the magnitude the position
// (from 1) of the first difference, or the compared length plus 1 when one text
// begins the other. The digraphs cs, gy, ly, ny, sz, ty, zs follow their first
// letter; í follows i.
int HungarianCompareStr(const QString &s1, const QString &s2);
// The same on the upper-case forms; the texts as they are decide a tie.
int HungarianCompareText(const QString &s1, const QString &s2);

// Timing log of the record search; unset unless a caller sets it.
extern TqzLogger *LocateLogger;

// The in-memory, editable result set: a client data set filled packet by packet,
// with a required-field check that treats an empty string as a missing value,
// record search in Hungarian order and small look-up and dump routines.
class TqzClientDataset : public TClientDataSet
{
public:
    TqzClientDataset();
    ~TqzClientDataset() override;
    // After loading from a form: the packet size is 5 again.
    void Loaded() { SetPacketRecords(5); }

    virtual TqzConnection *getDatabase() const = 0;
    virtual void setDatabase(TqzConnection *value) = 0;
    TqzConnection *Database() const { return getDatabase(); }
    void SetDatabase(TqzConnection *value) { setDatabase(value); }
    int BufferChunks = 0;

    // Names of fields for which an empty string is a value, not a missing one.
    QStringList EmptyIsNotNullList;
    // Names of fields set to null or to an empty string during the current edit.
    QStringList ActiveRecordNullSet;
    // Descending positions of the current ORDER BY list (record search).
    std::bitset<256> backwardfields;
    // Gives the input focus to a field's control when the required check stops on it.
    std::function<void(TField *)> OnFocusField;

    void addfieldEmptyIsNotNull(const QString &fieldname);
    void RemovefieldEmptyIsNotNull(const QString &fieldname);
    bool IsFieldInEmptyIsNotNullList(const QString &fieldname) const;
    bool IsfieldInNullList(const QString &fieldname) const;

    int GetRecordCount() const override;
    int GetRecNo() const override;
    void SetRecNo(int value) override;
    bool BookmarkValid(TBookmark bookmark) const override;
    bool FieldMarkedNull(const TField *field) const override;
    void FieldChanged(TField *field) override;

    // Fetches every remaining row, 5000 at a time.
    void fetchAll();
    int fieldIndex(const QString &str) const;
    bool hasAllFields(const QString &fieldsStr) const;
    QString getActiveRecordDataStr(const QString &fieldNames) const;
    QString getStateStr() const;
    static QString quoteidentifier(int sqlDialect, const QString &s);
    void addFieldsByStr(const QString &tableName, const QString &fieldEnumeration);
    TDataSetState SetTempStateEX(TDataSetState value) { return SetTempState(value); }
    void RestoreStateEX(TDataSetState value) { RestoreState(value); }
    void InitFieldDefsFromFields() {}

    // ---- record search ----
    void SetBackwardFields(const QString &SQLText);
    // Key values: one per key field, or one for all of them.
    virtual bool Locate(const QString &KeyFields, const QList<TVariant> &KeyValues, TLocateOptions Options);
    virtual bool Locate(const QString &KeyFields, const QList<TVariant> &KeyValues, TLocateOptions Options,
                        bool iNearestResult);
    bool LocateNearest(const QString &KeyFields, const QList<TVariant> &KeyValues, TLocateOptions Options);
    bool LocateNext(const QString &KeyFields, const QList<TVariant> &KeyValues, TLocateOptions Options);
    // The value of the result field of the first row whose key fields equal the
    // key values; Null when none is found or ResultFields is empty. The current
    // row stays.
    TVariant Lookup(const QString &KeyFields, const QList<TVariant> &KeyValues, const QString &ResultFields);
    bool InternalLocate(const QString &KeyFields, const QList<TVariant> &KeyValues, TLocateOptions Options,
                        bool &NearestResult);

protected:
    void InternalEdit() override;
    void InternalInsert() override;
    void InternalCancel() override;
    bool InternalPost() override;
    // The SQL text whose ORDER BY the search follows; only a query has one.
    virtual bool searchSqlText(QString &sqlText) const
    {
        (void)sqlText;
        return false;
    }

private:
    bool locateFrom(const QString &KeyFields, const QList<TVariant> &KeyValues, TLocateOptions Options,
                    bool iNearestResult, bool fromNext, const char *logName);
};
