#pragma once
// The connection class the wizard instantiates: a connection with an internal
// statement and short-cuts that return a query's first value, first column or
// row count.

#include "database/QzConnection.h"
#include "platform/rtl/rtlVariant.h"

#include <memory>

class TqzSQL;
class TqzQuery;

class TqzDatabase : public TqzConnection
{
public:
    explicit TqzDatabase(QObject *AOwner = nullptr);
    // A new database object owned by sameAs: freed with it, or earlier by delete
    // (which takes it out of sameAs' children). Without sameAs the caller owns it.
    static TqzDatabase *createby(TqzConnection *sameAs);
    ~TqzDatabase() override;

    TqzSQL *qzSQL() const { return fqzSQL.get(); }
    bool active() const { return InTransaction(); }

    // New statements on this connection without owner; the caller frees them.
    std::unique_ptr<TqzSQL> createQzSQL(QObject *AOwner, const QString &sqlStr);
    std::unique_ptr<TqzSQL> createQzSQLAndOpen(QObject *AOwner, const QString &sqlStr);
    // New cached queries on this connection without owner; the caller frees them.
    std::unique_ptr<TqzQuery> createQzQuery(QObject *AOwner, const QString &sqlStr);
    std::unique_ptr<TqzQuery> createQzQueryAndOpen(QObject *AOwner, const QString &sqlStr);

    // The first field of the first row as an integer; the default on any failure or no row.
    int getInteger(const QString &sqlStr, int defaultValue);
    // The first field of the first row as text; the default without a row; failures raise.
    QString getString(const QString &sqlStr, const QString &defaultValue);
    QStringList getStringList(const QString &sqlStr);
    // Every value followed by CR LF.
    QString getStringListText(const QString &sqlStr);
    // Null without a row; an unassigned (empty) value when the query fails.
    TVariant getValue(const QString &sqlStr);
    int sqlExecute(const QString &sqlStr);
    bool openSql(const QString &sqlStr);

    TqzDatabase *CloneWithoutConnect(TqzDatabase *iConnection);
    TqzConnection *CloneWithoutConnect(TqzConnection *iConnection) override;

private:
    std::unique_ptr<TqzSQL> fqzSQL;
};
