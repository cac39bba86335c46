/*
 * Keeps the captured command line and an optional program-path override in function-local statics,
 * and answers ParamCount, ParamStr, ProgramFilePath and ProgramDir from them. The program path
 * comes from the override first, then the resolved /proc/self/exe, then argument 0 made absolute.
 * Random numbers come from one shared mt19937, which keeps its default seed until Randomize
 * reseeds it.
 */
#include "platform/rtl/rtlProgram.h"

#include <QFileInfo>

namespace {
QStringList &Arguments()
{
    static QStringList arguments;
    return arguments;
}

QString &ProgramOverride()
{
    static QString path;
    return path;
}
} // namespace

void CaptureCommandLine(int argc, char **argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    Arguments() = args;
}

void SetCommandLine(const QStringList &arguments)
{
    Arguments() = arguments;
}

int ParamCount()
{
    // Argument 0 is the program, so both an empty list and a list holding only the program give 0.
    return qMax(0, static_cast<int>(Arguments().size()) - 1);
}

QString ParamStr(int index)
{
    if (index == 0)
        return Arguments().isEmpty() ? ProgramFilePath() : Arguments().first();
    if (index < 0 || index >= Arguments().size())
        return QString();
    return Arguments().at(index);
}

QString ProgramFilePath()
{
    if (!ProgramOverride().isEmpty())
        return ProgramOverride();
    // canonicalFilePath resolves links and gives the empty text when the path cannot be resolved,
    // which moves on to the argv fallback.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!self.isEmpty())
        return self;
    return Arguments().isEmpty() ? QString() : QFileInfo(Arguments().first()).absoluteFilePath();
}

QString ProgramDir()
{
    QString dir = QFileInfo(ProgramFilePath()).absolutePath();
    // Guards the root folder, whose absolutePath already ends with "/", against a doubled slash.
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

void SetProgramFilePath(const QString &path)
{
    ProgramOverride() = path;
}

std::mt19937 &RandomGenerator()
{
    static std::mt19937 generator;
    return generator;
}

void Randomize()
{
    std::random_device device;
    RandomGenerator().seed(device());
}

int Random(int range)
{
    // The distribution needs 0 <= range - 1, so a range below 1 returns 0 without building it.
    if (range < 1)
        return 0;
    return std::uniform_int_distribution<int>(0, range - 1)(RandomGenerator());
}
