#pragma once
// Field and parameter routines through which every unit reads field values,
// finds fields and parameters by name and sets parameter values: string values
// lose their trailing blanks, a null string reads as empty text, look-ups by name
// ignore case and surrounding blanks, numbers read from text never raise.

#include "platform/fb/fbData.h"

#include <QString>
#include <QStringList>

// Data category of a field or function argument: the SQL parser's enumeration
// (TDataFieldCategory), shared so both headers can be used in one unit.
#include "database/qzSqlObjects.h"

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
