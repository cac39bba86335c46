#pragma once
// One resolved result column of a statement: its table, field, column id and alias.

#include <QString>

class Tstruct
{
public:
    Tstruct() = default;
    virtual ~Tstruct() = default;

    const QString &Tablename() const { return FTablename; }
    void setTablename(const QString &v) { FTablename = v; }
    const QString &fieldname() const { return Ffieldname; }
    void setfieldname(const QString &v) { Ffieldname = v; }
    const QString &ID() const { return FID; }
    void setID(const QString &v) { FID = v; }
    const QString &aliasname() const { return Faliasname; }
    void setaliasname(const QString &v) { Faliasname = v; }

private:
    QString FTablename;
    QString Ffieldname;
    QString FID;
    QString Faliasname;
};
