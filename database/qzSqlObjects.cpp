/*
 * Implements the two TParamData methods. reset returns every field to its empty state: positions
 * 0, function index -1, category dfcUnknown and no database field. The constructor calls reset.
 * getForDisplay renders the entry as diagnostic lines, adding the function block only when a
 * function name is set and the database-field block only when DbFieldExists is true.
 */
#include "database/qzSqlObjects.h"

#include "database/qzDatasetObjs.h"

#include "platform/rtl/rtlStrings.h"

#include <QStringList>

void TParamData::reset()
{
    paramStartPos = 0;
    paramEndPos = 0;
    paramname.clear();
    relatedFieldStr.clear();
    tableName.clear();
    fieldName.clear();
    TableNameAndFieldName.clear();
    FunctionName.clear();
    // -1 means the parameter is not tied to a function argument.
    functionParamIndex = -1;
    functionParamDataType = dfcUnknown;
    DbFieldExists = false;
    DbFieldDomain.clear();
    DbFieldBaseType.clear();
    DbFieldSubType.clear();
    DbFieldFieldLength = 0;
    DbFieldFieldPrecision = 0;
}

QString TParamData::getForDisplay() const
{
    QStringList lines;
    lines << QStringLiteral("paramname = ") + paramname;
    // A whitespace-only function name counts as no function.
    if (!Trim(FunctionName).isEmpty()) {
        lines << QStringLiteral("functionName = ") + FunctionName;
        lines << QStringLiteral("   functionParamIndex     = ") + QString::number(functionParamIndex);
        lines << QStringLiteral("   functionParamDataType  = ") + DataFieldCategoryName(functionParamDataType);
    }
    lines << QStringLiteral("tableNameAndFieldName = ") + TableNameAndFieldName;
    if (DbFieldExists) {
        lines << QStringLiteral("   DbFieldDomain          = ") + DbFieldDomain;
        lines << QStringLiteral("   DbFieldBaseType        = ") + DbFieldBaseType;
        lines << QStringLiteral("   DbFieldSubType         = ") + DbFieldSubType;
        lines << QStringLiteral("   DbFieldFieldLength     = ") + QString::number(DbFieldFieldLength);
        lines << QStringLiteral("   DbFieldFieldPrecision  = ") + QString::number(DbFieldFieldPrecision);
    }
    // The "---" line separates entries when several displays are concatenated.
    lines << QStringLiteral("---");
    return JoinListText(lines);
}
