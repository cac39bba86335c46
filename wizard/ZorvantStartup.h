#pragma once
// The program's start-up: the process-wide objects in unit order, the framework
// switches, the command line and the business system's settings file.
//
// Exit codes: 0 the wizard finished, 1 it ended on the error page or a download
// or storing step failed with an error, 2 it could not start (a missing or
// unreadable vrel<year>.ini, an initialisation error).

#include <QString>

enum TZorvantExitCode : int {
    ZorvantExitFinished = 0,
    ZorvantExitErrorPage = 1,
    ZorvantExitCouldNotStart = 2,
};

// The program's own application title, set before the wizard form replaces it.
inline constexpr const char *ZorvantApplicationTitle = "Quenlor Devolan 2023";

// The foundation's units, then the wizard unit (its format settings); the
// matching Done frees them in reverse order and clears the start-up values.
void InitZorvantUnits();
void DoneZorvantUnits();

// The business system's settings file: the program's folder + "vrel" + program year + ".ini".
QString VrelIniFileName();

// The framework switches this program runs with.
void ApplyZorvantFrameworkSwitches();

// Why a run with /silent and without the database argument does not start.
inline constexpr const char *ZorvantMissingDatabaseText =
    "the database argument /d<database path> is missing; a run with /silent cannot ask for it "
    "(start it as zorvant /d<database path> /silent ...)";

// The start-up after the units: framework switches; with an argument beginning
// with "/d", the start-up values and the global server settings from
// vrel<year>.ini (a missing or unreadable file raises; the settings before stay).
// Without it, /silent raises ZorvantMissingDatabaseText.
void ZorvantStartup();

// InitZorvantUnits and ZorvantStartup; an error gives ZorvantExitCouldNotStart
// and its message, success ZorvantExitFinished and an empty message.
int RunZorvantStartup(QString &message);
