/*
 * Provides the per-user work folder under the system temporary folder, named after the effective
 * user id, and the check it must pass before use, which rejects links, non-folders, other owners
 * and any group or other permission bits.
 */
#include "platform/rtl/rtlFolders.h"

#include "platform/rtl/rtlExceptions.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

QString CheckPrivateFolder(const QString &path)
{
    struct stat st;
    const QByteArray native = QFile::encodeName(path);
    // lstat looks at the path itself, so a symbolic link is reported as a link instead of being
    // followed to its target.
    if (lstat(native.constData(), &st) != 0)
        return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("%1 is a symbolic link").arg(path);
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("%1 is not a folder").arg(path);
    if (st.st_uid != geteuid())
        return QStringLiteral("%1 belongs to another user").arg(path);
    if ((st.st_mode & 077) != 0)
        return QStringLiteral("%1 is open to other users").arg(path);
    return QString();
}

QString PrivateTempDir()
{
    const QString base = QDir::tempPath();
    const QString path = QStringLiteral("%1/zorvant-%2").arg(base).arg(geteuid());
    const QByteArray native = QFile::encodeName(path);
    // An existing folder (EEXIST) is not an error here; it still has to pass the same check as a
    // new one.
    if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw Exception(QStringLiteral("Cannot create the work folder %1: %2")
                            .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    const QString problem = CheckPrivateFolder(path);
    if (!problem.isEmpty())
        throw Exception(QStringLiteral("The work folder cannot be used: %1").arg(problem));
    return path + QLatin1Char('/');
}
