#pragma once
// The program's temporary and log folders and the firm-status name table.

#include <QString>
#include <QStringList>

// The 16 firm-status names; two carry the program year and the one before.
extern QStringList FirmTypeNames;
// Appended to the temporary sub-folders; nothing sets it.
extern QString TempSubFolderSuffix;

// The program's temporary folder (private to this user), ending with "/".
void GetTempFolderPath(QString &result);
// GetTempFolderPath + name + TempSubFolderSuffix.
void GetTempSubFolder(const QString &name, QString &result);
// The temporary folder + "Quenlor" + program year + "Logs", without a trailing delimiter.
void GetProgramLogFolder(QString &result);
// Puts the program year and the one before into the two "Eltérő üzleti év" entries.
void PatchFirmTypeYears();

// Start-up: EnsureAppVersion and PatchFirmTypeYears; shut-down frees AppVersion.
void InitFirmPaths();
void DoneFirmPaths();
