/*
 * Provides the few concrete bodies of the multi-user services base: an error for unimplemented
 * operations that names the operation, two tables that turn application IDs into long and short
 * names, and the shared list of domain names.
 */
#include "database/qzDbServerUtils.h"

#include "platform/rtl/rtlExceptions.h"

TqzDbServerUtils::~TqzDbServerUtils() = default;

void TqzDbServerUtils::RaiseAbstract(const char *operation)
{
    throw Exception(QStringLiteral("Abstract Error: TqzDbServerUtils.") + QString::fromLatin1(operation));
}

// IDs 1 to 8 index the table counting from one. Zero, negative or larger IDs give the fallback
// text. GetAppShort uses the same numbering.
QString TqzDbServerUtils::GetApp(qint16 ID)
{
    static const char *const names[] = {"Pénzügy", "Bérszámfejtés", "Készlet", "Számlázás",
                                        "Tárgyi eszköz", "Házipénztár", "Rendszerkezelő", "Kontrolling"};
    if (ID >= 1 && ID <= 8)
        return QString::fromUtf8(names[ID - 1]);
    return QStringLiteral("Ismeretlen");
}

QString TqzDbServerUtils::GetAppShort(qint16 ID)
{
    static const char *const names[] = {"PENZ", "BERS", "KESZ", "SZAM", "TARG", "HAZI", "REND", "KONT"};
    if (ID >= 1 && ID <= 8)
        return QString::fromLatin1(names[ID - 1]);
    return QStringLiteral("Ismeretlen");
}

const QStringList QzDomainNames = {
    QStringLiteral("DINTEGER"), QStringLiteral("DSTRING"), QStringLiteral("DBOOLEAN"), QStringLiteral("DTIMESTAMP"),
    QStringLiteral("DDATE"),    QStringLiteral("DFLOAT8"), QStringLiteral("DSTRING1"), QStringLiteral("DINT64"),
    QStringLiteral("DQUENLOROID"), QStringLiteral("DBLOB0"), QStringLiteral("DBOOLEAN"), QStringLiteral("DINTEGER")};

