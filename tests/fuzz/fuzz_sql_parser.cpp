// The SQL parser with the Firebird dialect: the analyses the connection runs on
// a statement's text (statement kind, clauses, result columns, tables, parameters).
// The dictionary look-ups answer from a small fixed dictionary.

#include "database/qzFbParser.h"

#include <cstddef>
#include <cstdint>

namespace {

class TFixedDictionary : public IqzSqlParserQuery
{
public:
    QStringList openFirstColumn(const QString &, const QList<QPair<QString, QString>> &params) override
    {
        const QString table = params.isEmpty() ? QString() : params.first().second;
        if (table == QLatin1String("T") || table == QLatin1String("ARFOLYAM"))
            return {QStringLiteral("ID  "), QStringLiteral("NAME"), QStringLiteral("DAT")};
        return {};
    }
    int openRecordCount(const QString &) override { return 1; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static TFixedDictionary dictionary;
    const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const std::unique_ptr<TfbParser> parser = TfbParser::create(&dictionary);
        parser->isSelectSql(sql);
        parser->isDDLSql(sql);
        parser->removeComments(sql);
        parser->removeConstantsAndComments(sql);
        parser->containParam(sql);
        QStringList tables;
        parser->getCountOfTables(sql, &tables);
        QStringList commands;
        parser->fillParamParserCommandsBySqlStr(sql, commands);
        TParamDataList params;
        QString paramSql = sql;
        parser->getParamDatasBySql(params, paramSql);

        parser->setSqlText(sql);
        parser->Parse();
        parser->getParsedFieldsStr(true, true, true, true, true);
        TstructList fields;
        parser->copyParsedFieldsTo(fields);
        parser->getSqlForDbPlatform();
    } catch (const Exception &) {
        // A statement the parser refuses is reported as an error.
    }
    return 0;
}
