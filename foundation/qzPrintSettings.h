#pragma once
// Print settings of the report preview: the archive switch and the table of
// named print settings.

#include <QStringList>

// Archive copies of every report shown in the preview; off unless a host program sets it.
extern bool ReportArchiveEnabled;

// Eleven print settings: their names and their ids "0" to "10".
extern const QStringList PrintSettingNames;
extern const QStringList PrintSettingIds;
