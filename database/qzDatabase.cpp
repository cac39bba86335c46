/*
 * A connection subclass that owns one internal TqzSQL, created in the constructor and reused by
 * sqlExecute and openSql. The get* helpers each open a temporary statement on this connection and
 * read field 0 of the first row, or of every row. The create* factories hand back statements and
 * queries that have no QObject owner. The destructor frees the internal statement first, then
 * deletes every QObject child, including clones made by CloneWithoutConnect.
 */
#include "database/qzDatabase.h"

#include "database/qzDatasetObjs.h"
#include "database/qzQuery.h"
#include "database/qzSql.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlStrings.h"

TqzDatabase::TqzDatabase(QObject *AOwner) : TqzConnection(AOwner)
{
    try {
        fqzSQL = std::make_unique<TqzSQL>(nullptr, this, QString());
    } catch (const std::exception &e) {
        // Any construction error is rethrown with a prefix naming this class.
        throw Exception(QStringLiteral("error during Construction of TqzDatabase: ") + ExceptionMessage(e));
    }
}

TqzDatabase *TqzDatabase::createby(TqzConnection *sameAs)
{
    // sameAs is the only owner: a second owner would free the object twice.
    return new TqzDatabase(sameAs);
}

TqzDatabase::~TqzDatabase()
{
    // Each delete removes that child from children(), so the loop stops once the list is empty.
    fqzSQL.reset();
    // Owned objects (clones, objects made by createby) go while this connection is
    // still whole: they may refer to it.
    while (!children().isEmpty())
        delete children().constFirst();
}

// The owner argument is ignored; the unique_ptr returned is the only owner.
std::unique_ptr<TqzSQL> TqzDatabase::createQzSQL(QObject *, const QString &sqlStr)
{
    return std::make_unique<TqzSQL>(nullptr, this, sqlStr);
}

std::unique_ptr<TqzSQL> TqzDatabase::createQzSQLAndOpen(QObject *AOwner, const QString &sqlStr)
{
    auto q = createQzSQL(AOwner, sqlStr);
    q->Open();
    return q;
}

std::unique_ptr<TqzQuery> TqzDatabase::createQzQuery(QObject *, const QString &sqlStr)
{
    return std::make_unique<TqzQuery>(nullptr, this, sqlStr);
}

std::unique_ptr<TqzQuery> TqzDatabase::createQzQueryAndOpen(QObject *AOwner, const QString &sqlStr)
{
    auto q = createQzQuery(AOwner, sqlStr);
    q->open();
    return q;
}

int TqzDatabase::getInteger(const QString &sqlStr, int defaultValue)
{
    // Every failure is swallowed, whether opening the query or converting the field (for example
    // an out-of-range float), and the default is returned.
    try {
        TqzSQL q(nullptr, this, sqlStr);
        q.Open();
        if (!q.Eof())
            return GetFieldAsInteger(q.Fields().Field(0));
    } catch (...) {
    }
    return defaultValue;
}

// Unlike getInteger there is no try block, so query and conversion errors reach the caller.
QString TqzDatabase::getString(const QString &sqlStr, const QString &defaultValue)
{
    QString result = defaultValue;
    TqzSQL q(nullptr, this, sqlStr);
    q.Open();
    if (!q.Eof())
        result = GetFieldAsString(q.Fields().Field(0));
    return result;
}

QStringList TqzDatabase::getStringList(const QString &sqlStr)
{
    QStringList list;
    TqzSQL q(nullptr, this, sqlStr);
    q.Open();
    while (!q.Eof()) {
        list << GetFieldAsString(q.Fields().Field(0));
        q.Next();
    }
    return list;
}

QString TqzDatabase::getStringListText(const QString &sqlStr)
{
    return JoinListText(getStringList(sqlStr));
}

TVariant TqzDatabase::getValue(const QString &sqlStr)
{
    // Callers can tell "no row" (Null) apart from "query failed" (unassigned TVariant).
    try {
        TqzSQL q(nullptr, this, sqlStr);
        q.Open();
        if (q.Eof())
            return TVariant::Null();
        return GetFieldAsVariant(q.Fields().Field(0));
    } catch (...) {
    }
    return TVariant();
}

int TqzDatabase::sqlExecute(const QString &sqlStr)
{
    // The shared internal statement is reused, so its previous text is replaced. The result is
    // whatever ExecSQL returns.
    fqzSQL->SetSQLText(sqlStr);
    return fqzSQL->ExecSQL(false);
}

bool TqzDatabase::openSql(const QString &sqlStr)
{
    return fqzSQL->openSql(sqlStr);
}

TqzDatabase *TqzDatabase::CloneWithoutConnect(TqzDatabase *iConnection)
{
    // A clone created here is owned by this connection and is deleted by the destructor's child
    // loop.
    if (!iConnection)
        iConnection = new TqzDatabase(this);
    TqzConnection::CloneWithoutConnect(iConnection);
    return iConnection;
}

TqzConnection *TqzDatabase::CloneWithoutConnect(TqzConnection *iConnection)
{
    // The cast selects the TqzDatabase overload, so a null argument yields a new TqzDatabase
    // rather than a plain connection.
    if (!iConnection)
        return CloneWithoutConnect(static_cast<TqzDatabase *>(nullptr));
    return TqzConnection::CloneWithoutConnect(iConnection);
}
