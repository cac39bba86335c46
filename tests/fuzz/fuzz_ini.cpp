// The ini reader over a file's bytes: every section and key read back, then one
// write whose value must read back unchanged while the other keys keep theirs.

#include "platform/ini/iniFile.h"
#include "platform/rtl/rtlExceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// On a memory file system where there is one: every write is synced to disk.
const QString &WorkFile()
{
    static QTemporaryDir folder(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                    ? QStringLiteral("/dev/shm/zv-fuzz-ini-XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/zv-fuzz-ini-XXXXXX"));
    static const QString name = folder.filePath(QStringLiteral("fuzz.ini"));
    return name;
}

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        QFile file(WorkFile());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    try {
        TIniFile ini(WorkFile());
        const QStringList sections = ini.ReadSections();
        struct TEntry
        {
            QString section, key, value;
        };
        std::vector<TEntry> before;
        for (const QString &section : sections) {
            Require(ini.SectionExists(section));
            for (const QString &key : ini.ReadSection(section)) {
                Require(ini.ValueExists(section, key));
                before.push_back({section, key, ini.ReadString(section, key, QString())});
                ini.ReadInteger(section, key, 0);
            }
            ini.ReadSectionValues(section);
        }
        if (sections.isEmpty())
            return 0;

        const QString section = sections.first();
        const QString key = QStringLiteral("ZvFuzzKey");
        const QString value = QStringLiteral("written value");
        try {
            ini.WriteString(section, key, value);
        } catch (const Exception &) {
            return 0; // a name that cannot stand in a line is refused
        }
        TIniFile reread(WorkFile());
        Require(reread.ReadString(section, key, QString()) == value);
        for (const TEntry &e : before)
            if (e.section.compare(section, Qt::CaseInsensitive) != 0 || e.key.compare(key, Qt::CaseInsensitive) != 0)
                Require(reread.ReadString(e.section, e.key, QString()) == e.value);
    } catch (const Exception &) {
        // An unreadable file is reported.
    }
    return 0;
}
