/*
 * Describes a MySQL database as empty. Name lists are left as they were given, yes-or-no questions
 * answer false and counts are zero. Pointer results are null and a generator value is the caller's
 * default. Type conversion and field creation are implemented in the source file.
 */
#pragma once
// Structure inspection of MySQL connections: a placeholder that asks the
// database nothing and shares the Firebird type conversions.

#include "database/qzDbStructureInfo.h"

class TqzMySqlStructureInfo : public TqzDbStructureInfo
{
public:
    TqzMySqlStructureInfo(TqzConnection *db, TqzFieldStructureMap *ifieldstructures);

    QString getConnectionDriverName() override { return QStringLiteral("MYSQL"); }
    // The lists are not cleared, so whatever the caller put in them stays there.
    void getTableNames(bool, QStringList &) override {}
    void getIndexNames(bool, QStringList &) override {}
    void getTriggerNamesForTable(const QString &, QStringList &, bool) override {}
    void getTableFieldNames(const QString &, QStringList &, bool) override {}
    void getGeneratorNames(bool, QStringList &) override {}
    void getIndexnamesForTable(const QString &, QStringList &) override {}
    // Null rather than an empty list; callers must test the pointer before using it.
    std::unique_ptr<TqzIndexInfoList> getIndexDetailedDataset(const QString &, bool) override { return nullptr; }
    bool getIndexDetailedDatas(const QString &, QStringList &, QStringList &, QStringList &) override { return false; }
    bool getIndexFields(const QString &, QStringList &) override { return false; }
    bool getUniqueIndexFields(const QString &, QStringList &) override { return false; }
    // The output arguments are left untouched when false is returned.
    bool getFieldTypeStr(const QString &, const QString &, QString &, QString &, QString &, int &, int &) override
    {
        return false;
    }
    bool isStringField(const QString &, const QString &, int &) override { return false; }
    bool getStoredProcedureDDL(const QString &, QStringList &) override { return false; }
    bool isProcedureExists(const QString &) override { return false; }
    bool isFieldRequired(const QString &, const QString &) override { return false; }
    bool isCalculatedField(const QString &, const QString &) override { return false; }
    bool isValidatedField(const QString &, const QString &) override { return false; }
    bool isBlobField(const QString &, const QString &, int &) override { return false; }
    std::unique_ptr<TqzFieldStructureRefs> getFieldsTypeStructure(const QStringList &) override { return nullptr; }
    std::unique_ptr<TqzFieldStructureRefs> getFieldsTypeStructureByParams(const TqzParamDataList &) override
    {
        return nullptr;
    }
    // Zero variables, so a block with DECLARE VARIABLE keeps all of its parameters in
    // validateParams of the SQL statement.
    int getSqlInternalVariables(const QString &, QStringList &) override { return 0; }
    TqzDbFieldDataTypeCategory convertFieldTypeToDbFieldDataTypeCategory(const QString &, const QString &,
                                                                       bool) override
    {
        // Every type falls into the unknown category.
        return dtcUnknown;
    }
    // The database is never asked; the default comes back unchanged, e.g. 42 for a default of 42.
    qint64 getGeneratorValue(const QString &, qint64 defaultValue) override { return defaultValue; }
    // The declarations from here on are implemented in the source file; most of them pass straight
    // through to the Firebird type helpers.
    std::unique_ptr<Ttemptablelist> getTemporaryTableList() override;
    void fillTypeValueRangeList(QStringList &lTypeValueRangeList) override;
    bool convertSqlFieldDmlDataTypeToFieldTypeStr(const QString &SqlFieldDmlDataType, QString &dmlDomain,
                                                  QString &dmlBaseType, QString &dmlSubType, int &dmlFieldLength,
                                                  int &dmlFieldPrecision) override;
    QString convertFieldDataTypeStrToSqlFieldDml(const QString &BaseType, const QString &SubType, int FieldLength,
                                                 int FieldPrecision) override;
    bool IsEqualFieldTypes(const QString &, const QString &, int, int, const QString &, const QString &, int, int,
                           QString &, QString &, int &, int &) override;
    bool onlyNumbersAccepted(const QString &tableName, const QString &fieldName) override;
    TField *createTField(TFields &fields, const QString &tableName, const QString &fieldName) override;
};
