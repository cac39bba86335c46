/*
 * Declares the Firebird variant of TqzDbStructureInfo: each override answers one schema question
 * about tables, fields and their types, domains, procedures, generators, indices, triggers or
 * temporary tables for the connection given at construction. Most lookups hand their results back
 * through reference out-parameters, while the field-structure and index-dataset lookups return
 * owned objects through std::unique_ptr. Besides the overrides, the class opens procedure
 * parameters, checks and quotes identifiers, and keeps a per-object count of executed statements.
 * Private helpers run query lines and gather field structures for a list of string pairs.
 */
#pragma once
// Structure inspection of Firebird databases through the system tables.

#include "database/qzDbStructureInfo.h"

class TqzFbStructureInfo : public TqzDbStructureInfo
{
public:
    // Both arguments are plain pointers, and nothing in this declaration takes ownership of them.
    TqzFbStructureInfo(TqzConnection *db, TqzFieldStructureMap *ifieldstructures);

    // The driver name is a fixed literal built by QStringLiteral, so it is the same whatever
    // connection the object holds.
    QString getConnectionDriverName() override { return QStringLiteral("FB"); }
    bool isTableExists(const QString &itablename) override;
    void getTableNames(bool includeSystemTables, QStringList &results) override;
    void getWritableTableNames(QStringList &results) override;
    // The computed-fields flag comes last here, while getTableNames and getGeneratorNames take
    // their flag first, so callers must watch the argument order.
    void getTableFieldNames(const QString &tableName, QStringList &results, bool includeComputedFields) override;
    bool isProcedureExists(const QString &procname) override;
    bool getStoredProcedureDDL(const QString &procname, QStringList &ddlLines) override;
    void getGeneratorNames(bool includeSystemGenerators, QStringList &results) override;
    // The result is a 64-bit qint64, which covers the full range of a Firebird generator.
    qint64 getGeneratorValue(const QString &generatorName, qint64 defaultValue) override;
    void getIndexNames(bool includeSystemIndices, QStringList &indexNames) override;
    bool getIndexFields(const QString &indexName, QStringList &fieldList) override;
    void getIndexnamesForTable(const QString &tableName, QStringList &indexNames) override;
    // The domain, base type, sub type, length and precision all come back through references, so
    // the caller supplies variables for all five.
    bool getFieldTypeStr(const QString &tableName, const QString &fieldName, QString &domain, QString &baseType,
                         QString &subType, int &fieldLength, int &fieldPrecision) override;
    bool isStringField(const QString &tableName, const QString &fieldName, int &fieldLength) override;
    bool getCharacterSetName(const QString &tableName, const QString &fieldName, QString &charsetId,
                             QString &charsetName) override;
    bool getDomainData(const QString &domainName, QString &baseType, QString &subType, int &fieldLength,
                       int &fieldPrecision) override;
    // Both field-structure lookups return an owned TqzFieldStructureRefs: one is keyed by a list
    // of names and the other by a parameter list.
    std::unique_ptr<TqzFieldStructureRefs> getFieldsTypeStructure(const QStringList &iFieldAndTableNames) override;
    std::unique_ptr<TqzFieldStructureRefs> getFieldsTypeStructureByParams(const TqzParamDataList &iparams) override;
    TqzDbFieldDataTypeCategory convertFieldTypeToDbFieldDataTypeCategory(const QString &tableName,
                                                                       const QString &fieldName,
                                                                       bool MemoBlobIsText) override;
    bool isFieldRequired(const QString &tablename, const QString &FieldName) override;
    bool isCalculatedField(const QString &tablename, const QString &FieldName) override;
    QString getCalculatedFieldDDL(const QString &tablename, const QString &FieldName) override;
    bool isValidatedField(const QString &tablename, const QString &FieldName) override;
    bool isBlobField(const QString &tablename, const QString &FieldName, int &mayBlobSubType) override;
    QString convertFieldDataTypeStrToSqlFieldDml(const QString &BaseType, const QString &SubType, int FieldLength,
                                                 int FieldPrecision) override;
    bool convertSqlFieldDmlDataTypeToFieldTypeStr(const QString &SqlFieldDmlDataType, QString &dmlDomain,
                                                  QString &dmlBaseType, QString &dmlSubType, int &dmlFieldLength,
                                                  int &dmlFieldPrecision) override;
    // Two type descriptions of four values each are compared, and the last four references receive
    // the wider type. The parameter names switch from lower to upper case for the second type and
    // the wider type.
    bool IsEqualFieldTypes(const QString &baseType1, const QString &subType1, int fieldLength1, int fieldPrecision1,
                           const QString &BaseType2, const QString &SubType2, int FieldLength2, int FieldPrecision2,
                           QString &WiderBaseType, QString &WiderSubType, int &WiderFieldLength,
                           int &WiderFieldPrecision) override;
    bool getUniqueIndexFields(const QString &tablename, QStringList &fieldList) override;
    bool getUniqueIndexPreferPrimaryFields(const QString &tablename, QStringList &fieldList) override;
    bool onlyNumbersAccepted(const QString &tableName, const QString &fieldName) override;
    // False when reading failed (the lists are then incomplete).
    bool getIndexDetailedDatas(const QString &tableName, QStringList &indexName, QStringList &fields,
                               QStringList &flags) override;
    // Raises the failure instead of returning a partial list.
    std::unique_ptr<TqzIndexInfoList> getIndexDetailedDataset(const QString &tableName,
                                                             bool onlyPrimaryKeyOrUniqueIndicesAccepted) override;
    // The TFields collection is passed by non-const reference, so this call can change it, and the
    // result is a raw TField pointer.
    TField *createTField(TFields &fields, const QString &tableName, const QString &fieldName) override;
    void fillTypeValueRangeList(QStringList &lTypeValueRangeList) override;
    std::unique_ptr<Ttemptablelist> getTemporaryTableList() override;
    void getTriggerNamesForTable(const QString &tableName, QStringList &results, bool onlyActiveTriggers) override;
    int getSqlInternalVariables(const QString &sqlStr, QStringList &internalVariableList) override;
    // This member is neither virtual nor an override, so it is reachable only through this class.
    // It returns void, so its result reaches the caller only through the TqzSQL object passed by
    // reference.
    void OpenProcedureParameters(const QString &procName, bool inputParams, TqzSQL &query);

    // A plain identifier: letters, digits, "_" and "$", starting with a letter, at most 63 characters.
    static bool IsPlainIdentifier(const QString &name);
    static QString QuotedStr(const QString &text);

    // The statements run by this object (tests count the field-structure queries).
    int QueryCount() const { return fQueryCount; }

private:
    void connectFirst();
    // Runs the lines and collects the column's text of every row.
    QStringList columnValues(const QStringList &lines, const QString &column);
    bool fieldSourceIsSet(const QString &tablename, const QString &FieldName, const QString &sourceColumn);
    // The keys are string pairs, and the result is an owned list of the same type that the public
    // field-structure lookups return.
    std::unique_ptr<TqzFieldStructureRefs> fieldStructures(const QList<QPair<QString, QString>> &keys);
    // The in-class initializer starts the count at zero for every object, and QueryCount reads it.
    int fQueryCount = 0;
};
