#pragma once
// Named parameters in SQL text: ":NAME" becomes "?" for the server, and the
// statement remembers which name each "?" stands for.

#include <QString>
#include <QStringList>

struct TFbSqlParamText
{
    QString Sql;          // the text sent to the server
    QStringList Markers;  // the name of each "?", in order; a name may repeat
    QStringList Names;    // each name once, in order of first use
};

// Finds ":name" (letters, digits, "_" and "$", starting with a letter or "_") and
// ':"quoted name"' outside string literals, quoted identifiers and comments.
// Procedural bodies are left alone: in EXECUTE BLOCK only the part before the
// block's AS is scanned, and CREATE, ALTER and RECREATE statements not at all.
TFbSqlParamText PrepareNamedParams(const QString &sql);
