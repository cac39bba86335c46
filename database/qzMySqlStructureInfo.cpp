/*
 * Sets the MySQL rules for names and string delimiters, then hands every type conversion and field
 * construction to the shared qzFbTypes helpers. MySQL columns are therefore described with the
 * same type names as Firebird columns. Comparing field types is not supported and raises.
 */
#include "database/qzMySqlStructureInfo.h"

#include "database/qztemporarytablelist.h"
#include "platform/rtl/rtlExceptions.h"

TqzMySqlStructureInfo::TqzMySqlStructureInfo(TqzConnection *db, TqzFieldStructureMap *ifieldstructures)
    : TqzDbStructureInfo(db, ifieldstructures)
{
    // Table, field and generator names are matched without regard to case.
    fCaseSensitiveTableNames = false;
    fCaseSensitiveFieldNames = false;
    fCaseSensitiveGeneratorNames = false;
    // Both the single and the double quote open a string literal.
    fStringDelimiterCharacters = QStringLiteral("'\"");
}

std::unique_ptr<Ttemptablelist> TqzMySqlStructureInfo::getTemporaryTableList()
{
    // An empty list: no temporary table is ever reported.
    return std::make_unique<Ttemptablelist>();
}

void TqzMySqlStructureInfo::fillTypeValueRangeList(QStringList &lTypeValueRangeList)
{
    qzFbTypes::fillTypeValueRangeList(lTypeValueRangeList);
}

bool TqzMySqlStructureInfo::convertSqlFieldDmlDataTypeToFieldTypeStr(const QString &SqlFieldDmlDataType,
                                                                     QString &dmlDomain, QString &dmlBaseType,
                                                                     QString &dmlSubType, int &dmlFieldLength,
                                                                     int &dmlFieldPrecision)
{
    return qzFbTypes::convertSqlFieldDmlDataTypeToFieldTypeStr(SqlFieldDmlDataType, dmlDomain, dmlBaseType,
                                                               dmlSubType, dmlFieldLength, dmlFieldPrecision);
}

QString TqzMySqlStructureInfo::convertFieldDataTypeStrToSqlFieldDml(const QString &BaseType, const QString &SubType,
                                                                    int FieldLength, int FieldPrecision)
{
    // Passes true as the fifth argument, the one value this class adds to the shared conversion.
    return qzFbTypes::convertFieldDataTypeStrToSqlFieldDml(BaseType, SubType, FieldLength, FieldPrecision, true);
}

bool TqzMySqlStructureInfo::IsEqualFieldTypes(const QString &, const QString &, int, int, const QString &,
                                              const QString &, int, int, QString &, QString &, int &, int &)
{
    // Raises for every comparison of field types, whatever the arguments.
    throw Exception(QStringLiteral("Undefinied"));
}

bool TqzMySqlStructureInfo::onlyNumbersAccepted(const QString &tableName, const QString &fieldName)
{
    // The structure object itself is passed so the helper can call back into its look-ups, which
    // in this class answer false or empty.
    return qzFbTypes::onlyNumbersAccepted(*this, tableName, fieldName);
}

TField *TqzMySqlStructureInfo::createTField(TFields &fields, const QString &tableName, const QString &fieldName)
{
    return qzFbTypes::createTField(*this, fields, tableName, fieldName);
}
