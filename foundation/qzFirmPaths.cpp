/*
 * Firm type display names, whose year-labelled entries are rewritten from the program year. Also
 * builds temp and log folder paths from the system temp path. InitFirmPaths sets the version
 * object and patches the years, and DoneFirmPaths frees that object and restores the built-in
 * names and suffix, so a later Init patches from the original text.
 */
#include "foundation/qzFirmPaths.h"

#include "foundation/qzLogger.h"
#include "foundation/qzNoDbGlobals.h"
#include "foundation/qzNoDbNumberFuncs.h"

namespace {
QStringList InitialFirmTypeNames()
{
    return {QStringLiteral("Normál"),
            QStringLiteral("Előtársaság"),
            QStringLiteral("Felszámolás alatt"),
            QStringLiteral("Végelszámolás alatt"),
            QStringLiteral("\"EVA\""),
            QStringLiteral("Őstermelő"),
            QStringLiteral("(2011)Eltérő üzleti év"),
            QStringLiteral("(2010)Eltérő üzleti év"),
            QStringLiteral("Magánszemély"),
            QStringLiteral("Kisvállalati adó"),
            QStringLiteral("Kisadózó tételes adó(Társaság)"),
            QStringLiteral("Normál - Kisadózó tételesből"),
            QStringLiteral("VA. utáni Normál"),
            QStringLiteral("VA. utáni kisvállalati adó"),
            QStringLiteral("VA. utáni kisadózó tételes adó(Társ.)"),
            QStringLiteral("Quenlor Bérszámfejtés")};
}

// Characters 4 and 5 of the entry become the two digits.
void PatchYearDigits(QString &entry, int year)
{
    // Two digits with zero padding: year 2005 gives "05". Entries shorter than five characters are
    // left unchanged.
    const QString digits = QString::number(year % 100).rightJustified(2, QLatin1Char('0'));
    if (entry.size() >= 5)
        entry.replace(3, 2, digits);
}
} // namespace

QStringList FirmTypeNames = InitialFirmTypeNames();
QString TempSubFolderSuffix;

void GetTempFolderPath(QString &result)
{
    result = GetTempPathStr();
}

void GetTempSubFolder(const QString &name, QString &result)
{
    GetTempFolderPath(result);
    // The name and the suffix are appended directly to the temp path, with no separator added
    // here.
    result += name + TempSubFolderSuffix;
}

void GetProgramLogFolder(QString &result)
{
    EnsureAppVersion();
    GetTempSubFolder(QStringLiteral("Quenlor") + AppVersion->Progyear() + QStringLiteral("Logs"), result);
}

void PatchFirmTypeYears()
{
    EnsureAppVersion();
    const int year = TrimStrToInt(AppVersion->Progyear());
    const bool even = year % 2 == 0;
    // Entry 7 is "(2011)...", entry 8 "(2010)...".
    PatchYearDigits(FirmTypeNames[7], even ? year : year - 1);
    PatchYearDigits(FirmTypeNames[6], even ? year - 1 : year);
}

void InitFirmPaths()
{
    EnsureAppVersion();
    PatchFirmTypeYears();
}

void DoneFirmPaths()
{
    delete AppVersion;
    AppVersion = nullptr;
    // Restoring the original names lets the next patch find its original text at characters four
    // and five.
    FirmTypeNames = InitialFirmTypeNames();
    TempSubFolderSuffix.clear();
}
