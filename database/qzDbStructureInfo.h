/*
 * Declares the contract for reading a database's schema through a connection, such as tables,
 * fields, types, indexes, generators, procedures, triggers and temporary tables. A
 * TqzDbStructureInfo stores a connection pointer and a field-structure map pointer. Its virtual
 * queries answer through bool or string results, caller-supplied QStringList out-parameters, or
 * unique_ptr results. Subclasses set the protected case-sensitivity flags and string delimiters
 * that the public accessors report. The qzFbTypes free functions hold Firebird type conversions.
 * The ones that take a TqzDbStructureInfo call back into that object, so a subclass's own
 * overrides take part.
 */
#pragma once
// How the framework asks a database about its own structure: tables, fields and
// their types, indexes, generators, triggers, procedures and temporary tables.
// The base class holds the operations built on the abstract ones.

#include "database/QzConnection.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

// Forward declarations are enough because these types appear only in declarations here; code that
// destroys a returned unique_ptr<Ttemptablelist> needs the complete type.
class TParamData;
class Ttemptablelist;

// Holds the same five type facts that getFieldTypeStr and getDomainData return through their
// reference parameters; length and precision start at zero.
class Tqzfieldstructure
{
public:
    QString domain;
    QString baseType;
    QString subType;
    int fieldLength = 0;
    int fieldPrecision = 0;
};

// One index as listed by getIndexDetailedDataset; FIELDS is a single string for all of the index's
// fields, not a list.
class TqzIndexInfo
{
public:
    QString INDEXNAME;
    QString FIELDS;
    bool PRIMARYKEY = false;
    bool UNIQUE = false;
};

// Explicit values zero to three, with zero as the unknown category, so a zero-initialised value
// reads as dtcUnknown.
enum TqzDbFieldDataTypeCategory { dtcUnknown = 0, dtcNumber = 1, dtcText = 2, dtcBlob = 3 };

// The default base name of new fields.
extern const QString QzAutoIdFieldName;  // "QZAUTOID"

// Field kinds a dataset field can be created as (the cached dataset's model).
enum TqzFieldClass {
    qfcBlob, qfcMemo, qfcDate, qfcFloat, qfcLargeInt, qfcFMTBcd, qfcInteger, qfcSmallInt, qfcString, qfcTime,
    qfcDateTime
};
// Maps a field kind to its name; FieldClassForType goes the other way, from a database type to a
// kind.
QString FieldClassName(TqzFieldClass kind);

// Result map of the field-structure requests: the structures belong to the
// connection's cache.
using TqzFieldStructureRefs = std::map<QString, Tqzfieldstructure *>;
using TqzIndexInfoList = std::vector<std::unique_ptr<TqzIndexInfo>>;

class TqzDbStructureInfo
{
public:
    // Both pointers are stored as given, in fDbConnection and fdatabasefieldstructures, and
    // nothing in this declaration takes ownership of them.
    TqzDbStructureInfo(TqzConnection *db, TqzFieldStructureMap *ifieldstructures);
    virtual ~TqzDbStructureInfo();
    // Copying is disabled, so two objects can never end up holding the same stored raw pointers.
    TqzDbStructureInfo(const TqzDbStructureInfo &) = delete;
    TqzDbStructureInfo &operator=(const TqzDbStructureInfo &) = delete;

    // The four accessors report protected fields that start false and empty, so they keep those
    // values unless a subclass sets them.
    bool caseSensitiveTableNames() const { return fCaseSensitiveTableNames; }
    bool caseSensitiveFieldNames() const { return fCaseSensitiveFieldNames; }
    bool caseSensitiveGeneratorNames() const { return fCaseSensitiveGeneratorNames; }
    QString StringDelimiterCharacters() const { return fStringDelimiterCharacters; }
    TqzConnection *DbConnection() const { return fDbConnection; }

    virtual QString getConnectionDriverName();
    virtual bool isTableExists(const QString &tableName);
    virtual void getTableNames(bool includeSystemTables, QStringList &results);
    virtual void getWritableTableNames(QStringList &results);
    virtual bool isTableFieldExists(const QString &tableName, const QString &fieldName);
    virtual void getTableFieldNames(const QString &tableName, QStringList &results, bool includeComputedFields);
    virtual bool isProcedureExists(const QString &procname);
    virtual bool getStoredProcedureDDL(const QString &procname, QStringList &ddlLines);
    virtual bool isGeneratorExists(const QString &generatorName);
    virtual bool isGeneratorExistsinList(const QStringList &l, const QString &generatorName);
    virtual void getGeneratorNames(bool includeSystemGenerators, QStringList &results);
    virtual qint64 getGeneratorValue(const QString &generatorName, qint64 defaultValue);
    virtual bool isIndexExists(const QString &IndexName);
    virtual bool isIndexExistsinList(const QStringList &l, const QString &indexName);
    virtual void getIndexNames(bool includeSystemIndices, QStringList &indexNames);
    virtual bool getIndexFields(const QString &indexName, QStringList &fieldList);
    virtual bool isIndexedField(const QString &indexName);
    virtual void getIndexnamesForTable(const QString &tableName, QStringList &indexNames);
    // Results come back through the five reference parameters, the same shape that
    // Tqzfieldstructure stores.
    virtual bool getFieldTypeStr(const QString &tableName, const QString &fieldName, QString &domain,
                                 QString &baseType, QString &subType, int &fieldLength, int &fieldPrecision);
    virtual bool isStringField(const QString &tableName, const QString &fieldName, int &fieldLength);
    virtual bool getCharacterSetName(const QString &tableName, const QString &fieldName, QString &charsetId,
                                     QString &charsetName);
    virtual bool getDomainData(const QString &domainName, QString &baseType, QString &subType, int &fieldLength,
                               int &fieldPrecision);
    // nullptr means "no map"; otherwise the caller owns the map, not its structures.
    virtual std::unique_ptr<TqzFieldStructureRefs> getFieldsTypeStructure(const QStringList &iFieldAndTableNames);
    virtual std::unique_ptr<TqzFieldStructureRefs> getFieldsTypeStructureByParams(const TqzParamDataList &iparams);
    virtual TqzDbFieldDataTypeCategory convertFieldTypeToDbFieldDataTypeCategory(const QString &tableName,
                                                                               const QString &fieldName,
                                                                               bool MemoBlobIsText);
    virtual bool isFieldRequired(const QString &tablename, const QString &FieldName);
    virtual bool isCalculatedField(const QString &tablename, const QString &FieldName);
    virtual QString getCalculatedFieldDDL(const QString &tablename, const QString &FieldName);
    virtual bool isValidatedField(const QString &tablename, const QString &FieldName);
    virtual bool isBlobField(const QString &tablename, const QString &FieldName, int &mayBlobSubType);
    virtual QString convertFieldDataTypeStrToSqlFieldDml(const QString &BaseType, const QString &SubType,
                                                         int FieldLength, int FieldPrecision);
    virtual bool convertSqlFieldDmlDataTypeToFieldTypeStr(const QString &SqlFieldDmlDataType, QString &dmlDomain,
                                                          QString &dmlBaseType, QString &dmlSubType,
                                                          int &dmlFieldLength, int &dmlFieldPrecision);
    // Compares two full type descriptions and also writes a combined type into the four Wider
    // reference parameters.
    virtual bool IsEqualFieldTypes(const QString &baseType1, const QString &subType1, int fieldLength1,
                                   int fieldPrecision1, const QString &BaseType2, const QString &SubType2,
                                   int FieldLength2, int FieldPrecision2, QString &WiderBaseType,
                                   QString &WiderSubType, int &WiderFieldLength, int &WiderFieldPrecision);
    virtual bool getUniqueIndexFields(const QString &tablename, QStringList &fieldList);
    virtual bool getUniqueIndexPreferPrimaryFields(const QString &tablename, QStringList &fieldList);
    virtual bool onlyNumbersAccepted(const QString &tableName, const QString &fieldName);
    virtual bool getIndexDetailedDatas(const QString &tableName, QStringList &indexName, QStringList &fields,
                                       QStringList &flags);
    // nullptr when there is no list.
    virtual std::unique_ptr<TqzIndexInfoList> getIndexDetailedDataset(const QString &tableName,
                                                                     bool onlyPrimaryKeyOrUniqueIndicesAccepted);
    // Adds a field of the matching kind to `fields` and returns it.
    virtual TField *createTField(TFields &fields, const QString &tableName, const QString &fieldName);
    virtual QString getNewFieldNameForTable(const QString &tableName, const QString &defaultValue);
    virtual QString getNewGeneratorName(const QString &defaultValue);
    virtual QString getNewIndexName(const QString &defaultValue);
    virtual void fillTypeValueRangeList(QStringList &lTypeValueRangeList);
    virtual QString getNonExistFielName(const QString &TableName, const QString &fieldPrefix);
    // nullptr means "no list".
    virtual std::unique_ptr<Ttemptablelist> getTemporaryTableList();
    virtual void getTriggerNamesForTable(const QString &tableName, QStringList &results, bool onlyActiveTriggers);
    virtual int getSqlInternalVariables(const QString &sqlStr, QStringList &internalVariableList);

    // Non-virtual, so every subclass shares this behaviour, and const, so it leaves the object's
    // fields unchanged.
    QString getSQlStrWithoutStringConstants(const QString &sqlStr) const;
    QString getSimpleTableStructure(const QString &tableName);

    // Field kind for a type name and sub-type; false when none matches.
    static bool FieldClassForType(const QString &baseType, const QString &subType, TqzFieldClass &kind);

protected:
    // Marked noreturn, so an override that must return a value can end by calling this without a
    // return statement.
    [[noreturn]] static void RaiseAbstract(const char *operation);
    QString FoldTableName(const QString &name) const;
    QString FoldFieldName(const QString &name) const;
    QString FoldGeneratorName(const QString &name) const;

    // Kept as a raw pointer, exposed by DbConnection().
    TqzConnection *fDbConnection;
    bool fCaseSensitiveTableNames = false;
    bool fCaseSensitiveFieldNames = false;
    bool fCaseSensitiveGeneratorNames = false;
    QString fStringDelimiterCharacters;
    // Stores the map passed to the constructor.
    TqzFieldStructureMap *fdatabasefieldstructures;
};

// The Firebird type conversions, shared by the Firebird and MySQL classes.
namespace qzFbTypes {
void fillTypeValueRangeList(QStringList &list);
bool convertSqlFieldDmlDataTypeToFieldTypeStr(const QString &SqlFieldDmlDataType, QString &dmlDomain,
                                              QString &dmlBaseType, QString &dmlSubType, int &dmlFieldLength,
                                              int &dmlFieldPrecision);
// mysqlNumeric: the INT64 clause is always "Numeric(precision, 2)".
QString convertFieldDataTypeStrToSqlFieldDml(const QString &BaseType, const QString &SubType, int FieldLength,
                                             int FieldPrecision, bool mysqlNumeric = false);
bool IsEqualFieldTypes(const QString &baseType1, const QString &subType1, int fieldLength1, int fieldPrecision1,
                       const QString &BaseType2, const QString &SubType2, int FieldLength2, int FieldPrecision2,
                       QString &WiderBaseType, QString &WiderSubType, int &WiderFieldLength,
                       int &WiderFieldPrecision);
// Through the object's getFieldTypeStr slot.
TqzDbFieldDataTypeCategory convertFieldTypeToDbFieldDataTypeCategory(TqzDbStructureInfo &info,
                                                                   const QString &tableName,
                                                                   const QString &fieldName, bool MemoBlobIsText);
// Like the function above, it reads the field's type through the given object.
bool onlyNumbersAccepted(TqzDbStructureInfo &info, const QString &tableName, const QString &fieldName);
// Adds the new field to the given TFields and returns it, using the object to look up the column's
// type.
TField *createTField(TqzDbStructureInfo &info, TFields &fields, const QString &tableName, const QString &fieldName);
} // namespace qzFbTypes
