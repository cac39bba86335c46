#pragma once
// The program's file, its command line and the process random generator.
// The command line is captured at the very start of main(), before QApplication
// exists (it removes its own options from argv); tests install their own.

#include <QString>
#include <QStringList>
#include <random>

// Captures argv; argument 0 is the program path.
void CaptureCommandLine(int argc, char **argv);
// Replaces the command line (argument 0 first); for tests and start-up code.
void SetCommandLine(const QStringList &arguments);
// Number of arguments after the program path, and argument `index` (0 = program
// path); an index out of range gives the empty text.
int ParamCount();
QString ParamStr(int index);

// The running program's file (links resolved), and its folder ending with "/".
QString ProgramFilePath();
QString ProgramDir();
// Overrides the program file, for tests; the empty text restores the real one.
void SetProgramFilePath(const QString &path);

// The process-wide random generator, seeded by Randomize().
std::mt19937 &RandomGenerator();
void Randomize();
// A number in 0..range-1 (0 when range < 1).
int Random(int range);
