/*
 * Declares the abstract base of the SQL dialect parsers: the base keeps the statement, its clause
 * fragments, keyword positions and the resulting column, table and parameter lists, while a
 * subclass supplies the word lists and every database-specific step through the pure virtual
 * methods. A parser comes into use through createParser, which builds the dialect object and then
 * fills its lists, so the word lists are in place before any scanning method reads them. The
 * results sit in protected fields that the const accessors hand out by reference. The tposition
 * records and their comparers give found positions an order by their first position.
 */
#pragma once
// TsqlParser: the analyser of one SQL statement at a time. It finds the
// positions of signs and keywords, ignores what lies inside string constants,
// comments and brackets, and cuts the statement into clause fragments, result
// columns, tables and parameters. A dialect subclass supplies the word lists
// and the database look-ups.
//
// Positions are 1-based character positions of UTF-16 texts. Parsers are made
// by the factory createParser: a dialect's lists are filled after its object
// exists.

#include "database/qzCatalogObjects.h"
#include "database/qzSqlFieldProps.h"
#include "database/qzSqlObjects.h"
#include "platform/rtl/rtlExceptions.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

// The kind of the analysed statement, kept in _sqlKind; skUnknown is what a new parser holds until
// a kind is set.
enum TsqlKind { skUnknown, skSelect, skInsert, skUpdate, skDelete, skCreate, skAlter, skDrop, skExecProc };

// Both fields start at 0, which no 1-based position can be, so a pair that was never set can be
// told apart from a found span.
struct tposition
{
    qsizetype pos1 = 0;
    qsizetype pos2 = 0;
};

// A found position tagged with the category it was found under; addSignPositions and
// addKeywordPositions take the category text and append such records to a TpositionCategoryList.
struct tpositionCategory
{
    qsizetype pos1 = 0;
    QString Category;
};

// These return int, as a three-way comparison does, not the bool that a std::sort predicate
// expects.
int tpositionComparerByPos1(const tposition &left, const tposition &right);
int tpositionCategoryComparerByPos1(const tpositionCategory &left, const tpositionCategory &right);

using TpositionCategoryList = std::vector<tpositionCategory>;
using TSqlFieldPropsList = std::vector<std::unique_ptr<TSqlFieldProps>>;
using TstructList = std::vector<std::unique_ptr<Tstruct>>;
using TParamDataList = std::vector<std::unique_ptr<TParamData>>;

class TsqlParser
{
public:
    // Makes a parser of dialect T and fills its lists; a failure is raised as
    // "error during Construction of TSqlParser: " + its message.
    template <class T, class... Args>
    static std::unique_ptr<T> createParser(Args &&...args)
    {
        // Only Exception is caught and rewrapped; any other exception type leaves unchanged, and
        // in both cases the unique_ptr frees the partly made parser on the way out.
        try {
            std::unique_ptr<T> parser(new T(std::forward<Args>(args)...));
            // Called here and not from a constructor, because a virtual call made while the base
            // part is being constructed would not reach the dialect's override and its lists would
            // stay empty.
            parser->fillDialectLists();
            return parser;
        } catch (const Exception &e) {
            throw Exception(QStringLiteral("error during Construction of TSqlParser: ") + e.Message());
        }
    }

    // Virtual so that a dialect parser held through std::unique_ptr<TsqlParser>, as
    // createSameDialectParser returns it, is destroyed in full.
    virtual ~TsqlParser();
    // Copying is disabled; the parser owns its field, table, struct and parameter items through
    // unique_ptr vectors, which cannot be shared between two objects.
    TsqlParser(const TsqlParser &) = delete;
    TsqlParser &operator=(const TsqlParser &) = delete;

    // ---- virtual operations -------------------------------------------------
    virtual QString stripWordsBeforeFields(const QString &text);
    virtual QString removeComments(const QString &str);
    virtual QString getTableAllFieldsAsSqlFragment(const QString &tableName);
    virtual void Parse();
    virtual QString getSqlForDbPlatform();
    virtual QString getTableNameBySqlFieldProps(TSqlFieldProps &props);
    // The pure virtual members are the dialect's share of the work: a subclass can be
    // instantiated, and so passed to createParser, only once it overrides all of them.
    virtual void addParsedFieldsFromTable(const QString &tableName) = 0;
    virtual QString getConnectionDriverName() = 0;
    virtual bool getParamDatasBySql(TParamDataList &paramDatas, QString &sqlStr);
    virtual void fillParamParserCommandsBySqlStr(const QString &sqlStr, QStringList &paramParserCommands);
    virtual bool isDerivedTable(const QString &tableText, QString &innerSql);
    virtual bool getDerivedFieldTable(const QString &fieldName, const QString &innerSql, QString &tableName);
    virtual void getDerivedColumns(const QString &sqlText, QStringList &names, QStringList &tables);
    virtual void fillDialectLists() = 0;
    virtual QString getTableFieldList(const QString &tableName) = 0;
    virtual void collectDialectSigns(QStringList &list, int flags) = 0;
    // The closing and opening characters are arguments, so one routine can find the pair around
    // pos for any bracket kind; the found positions come back through closePos and openPos.
    virtual bool findEnclosingBrackets(const QString &text, qsizetype pos, qsizetype &closePos, qsizetype &openPos,
                                       QChar closeChar, QChar openChar);
    // Returns an owned adapter for one integrated function kind, given the query interface through
    // which the dialect reaches its database.
    virtual std::unique_ptr<TSqlFunctionAdapter> createSqlAdapterByFunction(TintegratedSqlFunction functionKind,
                                                                            IqzSqlParserQuery *connection) = 0;
    // Gives a fresh, separate parser of the same dialect, so a second statement can be analysed
    // without touching this parser's fields.
    virtual std::unique_ptr<TsqlParser> createSameDialectParser() = 0;
    virtual bool getLineCommentText(const QString &line, QString &text);

    // ---- scanning and statement tests ---------------------------------------
    QString removeStringConstants(const QString &inStr);
    QString removeConstantsAndComments(const QString &s);
    bool isSelectSql(const QString &sqlStr);
    bool isDDLSql(const QString &sqlStr);
    bool isDDLSqlWithoutComments(const QString &isqlStrWithoutComments);
    // Returns a copy of workSql, so a caller cannot change the working text through it.
    QString getWorkSql() const { return workSql; }

    bool isKeywordSeparator(const QString &ch) const;
    bool startsWithKeyword(const QString &word, const QString &text, qsizetype &pos) const;
    void addSignPositions(const QString &text, const QString &category, const QStringList &signs,
                          TpositionCategoryList &list) const;
    void addKeywordPositions(const QString &text, const QString &keyword, TpositionCategoryList &list,
                             const QString &category) const;
    // Static: they only sort or filter a position list and need none of the dialect's word lists.
    static void dropQuotedPositions(TpositionCategoryList &list);
    static void sortPositions(TpositionCategoryList &list);

    // ---- small helpers --------------------------------------------------------
    static QString UppercaseTrim(const QString &str);
    // Static text helpers that use no parser state and can be called without a parser object.
    static QString fixSzelesre(QChar kitolto, const QString &str, int karakterszam, bool elejere);
    static QString separate(const QString &teljes, const QString &separator, QString &vege);
    static void mergeDistinctLists(const QStringList &forras, QStringList &cel, bool availableWhiteSpace);
    static QString getStrWithoutLineBrakes(const QStringList &L);
    static QString extractBrackets(const QString &s, qsizetype &firstBracketPos, qsizetype &lastBracketPos);

    // ---- result columns and tables --------------------------------------------
    void copyParsedFieldsTo(TstructList &destination) const;
    QString getParsedFieldsStr(bool allowCaptions, bool needId, bool needTableName, bool needFieldName,
                               bool needFieldAlias) const;
    void showSqlFieldPropDictionary() {}
    bool extractAliasFromSqlFragment(const QString &sqlFragment, qsizetype asOperator, QString &tableName,
                                     QString &alias, QString &joinParameter);
    bool canBeTableName(const QString &possibleTablename);
    int getCountOfTables(const QString &sqlStr, QStringList *distinctTableNames);
    QString blankQuotedParts(const QString &text) const;

    // ---- parameters -------------------------------------------------------------
    bool containParam(const QString &s);
    static int getParamDataByParamName(const TParamDataList &params, const QString &paramName);
    static TintegratedSqlFunction getIntegratedFunction(const QString &name);

    // ---- the statement to analyse and the results ---------------------------------
    void setSqlText(const QString &text);
    QString sqlText() const;

    // The accessors below return const references to this parser's own fields, so a held reference
    // shows the values of any later parse and must not outlive the parser.
    TsqlKind sqlKind() const { return _sqlKind; }
    void setSqlKind(TsqlKind kind) { _sqlKind = kind; }
    const QString &CommandModifiersBeforeFields() const { return fCommandModifiersBeforeFields; }
    const QString &SqlFragment_selectFields() const { return fSqlFragment_selectFields; }
    const QString &SqlFragment_FromAndJoin() const { return fSqlFragment_FromAndJoin; }
    const QString &SqlFragment_where() const { return fSqlFragment_where; }
    const QString &SqlFragment_orderBy() const { return fSqlFragment_orderBy; }
    const QString &SqlFragment_groupBy() const { return fSqlFragment_groupBy; }
    const QString &SqlFragment_ModifyTable() const { return fSqlFragment_ModifyTable; }
    const QString &SqlFragment_ModifyFields() const { return fSqlFragment_ModifyFields; }
    const QString &SqlFragment_ModifyValues() const { return fSqlFragment_ModifyValues; }
    const QStringList &InsertIntoValues() const { return fInsertIntoValues; }
    qsizetype MainFromKeywordPosition() const { return fMainFromKeywordPosition; }
    qsizetype MainWhereKeywordPosition() const { return fMainWhereKeywordPosition; }
    qsizetype MainGroupKeywordPosition() const { return fMainGroupKeywordPosition; }
    qsizetype MainOrderByKeywordPosition() const { return fMainOrderByKeywordPosition; }
    qsizetype SpanMainFromKeywordPosition() const { return fSpanMainFromKeywordPosition; }
    qsizetype SpanMainWhereKeywordPosition() const { return fSpanMainWhereKeywordPosition; }
    qsizetype SpanMainGroupKeywordPosition() const { return fSpanMainGroupKeywordPosition; }
    qsizetype SpanMainOrderByKeywordPosition() const { return fSpanMainOrderByKeywordPosition; }
    qsizetype SqlFragment_ModifyValuesStartPosition() const { return fSqlFragment_ModifyValuesStartPosition; }
    bool NeedDumpToFile() const { return fNeedDumpToFile; }
    const TSqlFieldPropsList &SqlFieldPropList() const { return sqlFieldPropList; }
    const TSqlFieldPropsList &SqlTablePropList() const { return sqlTablePropList; }
    const QString &FieldsSql() const { return fieldsSql; }
    const QString &TablesSql() const { return tablesSql; }

    // Public lists: the statement's lines, its tables and the dialect's words.
    QStringList sql;
    QStringList tableNames;
    QStringList stringDelimiters;
    QStringList lineCommentSigns;
    QStringList blockCommentBeginSigns;
    QStringList blockCommentEndSigns;
    QStringList reservedWordsBeforeFields;
    QStringList reservedWordsAfterFields;
    QStringList reservedWordsAfterTables;
    QStringList acceptedFieldNameQuotes;
    QStringList acceptedTableNameQuotes;
    QStringList FieldAritmeticOperators;
    QStringList FieldCompareOperators;
    QStringList FieldBooleanOperators;
    QStringList tablesAllFiledList;
    // Owns its Tstruct items; copyParsedFieldsTo is const and its destination is a list of
    // unique_ptrs, so it cannot hand these items over and has to place new ones there.
    TstructList parsedFields;
    QString keywordSeparatorCharacters;

protected:
    // Protected so that only a dialect subclass can construct one; createParser is the route that
    // also fills the word lists.
    TsqlParser();

    // Statement kinds and clause fragments.
    void resetParse();
    void setWorkSql(const QString &text);
    QString stripLeadingWords(const QStringList &words, int flags, const QString &text);
    void addRemovedCount(int flags, qsizetype count);
    void takeTableName(const QString &text, int flags, QString &table, QString &rest);
    void selectHandler(const QString &text);
    void insertHandler(const QString &text);
    void updateHandler(const QString &text);
    void deleteHandler(const QString &text);
    void cutMainClauses();

    // Result columns and tables.
    void splitFieldList();
    void splitTrailingJoinWords(const QString &text, QString &joinWords, QString &rest);
    void splitTableList();
    void addTableFragment(tSqlFragmentType type, const QString &piece, qsizetype start, const QString &prefix);
    void analyseFragments();
    void analyseFragment(TSqlFieldProps &props, bool isTable);
    void buildTableNames();
    void buildParsedFields();
    void addParsedField(const QString &field, const QString &table, const QString &alias);

    // Parameters.
    std::vector<qsizetype> getTopLevelPositions(const QString &text, QChar ch);
    // pieceStarts defaults to nullptr, so a caller that only needs the pieces themselves passes
    // nothing for the start positions.
    QStringList splitAtTopLevelCommas(const QString &text, std::vector<qsizetype> *pieceStarts = nullptr);
    QStringList paramStopSigns(int flags);
    bool findParamBounds(const QString &text, qsizetype from, qsizetype &start, qsizetype &end);
    void analyseWhereParams(const QString &text, qsizetype base, TParamDataList &paramDatas,
                            const QString &functionName);
    bool getFunctionNameBefore(const QString &text, qsizetype bracketPos, QString &name);
    bool findComparedField(const QString &text, qsizetype start, qsizetype end, QString &related);
    void unwrapSingleArgFunction(QString &fieldName);
    void analyseSetItem(const QString &piece, TParamDataList &paramDatas);
    int getFieldIndexInTable(const QString &field, const QString &qualifier);
    QString getModifyFieldByIndex(int i);
    void analyseValueParams(const QString &value, int index, TParamDataList &paramDatas);
    int getFunctionArgIndex(const QString &text, qsizetype openPos, qsizetype paramStart,
                            const TSqlFunctionInputParams *arguments);
    void analyseSelectItem(const QString &piece, qsizetype offset, TParamDataList &paramDatas);
    void resolveParamField(TParamData &data, const QString &related);

    // The parse results and working text, exposed read-only through the accessors above.
    TsqlKind _sqlKind = skUnknown;
    QString fieldsSql;
    QString tablesSql;
    qsizetype tableSqlOffset = 0;
    QString workSql;  // the working copy's text (always in the string list's text form)
    TSqlFieldPropsList sqlFieldPropList;
    TSqlFieldPropsList sqlTablePropList;
    QStringList fInsertIntoValues;
    QString fCommandModifiersBeforeFields;
    QString fSqlFragment_ModifyTable;
    QString fSqlFragment_ModifyFields;
    QString fSqlFragment_ModifyValues;
    QString fSqlFragment_selectFields;
    QString fSqlFragment_FromAndJoin;
    QString fSqlFragment_where;
    QString fSqlFragment_orderBy;
    QString fSqlFragment_groupBy;
    bool fNeedDumpToFile = true;
    // The main clause positions start at -1, which no 1-based position can be, and their spans at
    // 0, so a clause that was not found stays distinguishable from one that was.
    qsizetype fMainFromKeywordPosition = -1;
    qsizetype fMainWhereKeywordPosition = -1;
    qsizetype fMainGroupKeywordPosition = -1;
    qsizetype fMainOrderByKeywordPosition = -1;
    qsizetype fSpanMainFromKeywordPosition = 0;
    qsizetype fSpanMainWhereKeywordPosition = 0;
    qsizetype fSpanMainGroupKeywordPosition = 0;
    qsizetype fSpanMainOrderByKeywordPosition = 0;
    qsizetype fSqlFragment_ModifyValuesStartPosition = 0;
};
