#include "foundation/qzPrintSettings.h"

// Read by the report preview to decide whether each shown report is archived.
bool ReportArchiveEnabled = false;

// Parallel to PrintSettingIds: the name at index i belongs to the id at index i; only index 7 has
// a name of its own.
const QStringList PrintSettingNames = {
    QStringLiteral("Alapbeállítás"), QStringLiteral("Alapbeállítás"), QStringLiteral("Alapbeállítás"),
    QStringLiteral("Alapbeállítás"), QStringLiteral("Alapbeállítás"), QStringLiteral("Alapbeállítás"),
    QStringLiteral("Alapbeállítás"), QStringLiteral("Bizonylat nyomtatás - Napló"), QStringLiteral("Alapbeállítás"),
    QStringLiteral("Alapbeállítás"), QStringLiteral("Alapbeállítás"),
};

const QStringList PrintSettingIds = {
    QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
    QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
    QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"),
};
