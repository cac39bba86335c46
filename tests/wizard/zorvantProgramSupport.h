#pragma once
// Starting a copy of the built zorvant program, as the business system starts it:
// no display, no proxy, its own folder.

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// Copies the program into `folder` (copied, not linked: the program's folder is that of its real file).
inline bool CopyZorvantProgram(const QString &folder)
{
    const QString target = folder + QStringLiteral("/zorvant");
    if (!QFile::copy(QStringLiteral(ZV_ZORVANT_PROGRAM), target))
        return false;
    return QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The environment of an unattended run: no display, no proxy.
inline QProcessEnvironment ZorvantRunEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR", "http_proxy",
                             "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        env.remove(QString::fromLatin1(name));
    return env;
}

// Starts the copy in `folder` without waiting.
inline void StartZorvant(QProcess &process, const QString &folder, const QStringList &arguments)
{
    process.setProcessEnvironment(ZorvantRunEnvironment());
    process.start(folder + QStringLiteral("/zorvant"), arguments);
}

// Waits for a started copy; its exit code (-1 when it crashed or hung), and standard error.
inline int FinishZorvant(QProcess &process, QString &errors, int timeoutMs = 20000)
{
    EXPECT_TRUE(process.waitForFinished(timeoutMs));
    errors = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Runs the copy in `folder` to its end.
inline int RunZorvant(const QString &folder, const QStringList &arguments, QString &errors)
{
    QProcess process;
    StartZorvant(process, folder, arguments);
    return FinishZorvant(process, errors);
}
