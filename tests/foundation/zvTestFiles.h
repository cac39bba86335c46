#pragma once
// Small helpers of the foundation tests: a throw-away folder, file bytes, and
// the program file pointed into the folder for the scope of a test.

#include "platform/rtl/rtlProgram.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

inline QByteArray FileBytes(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

inline void WriteFileBytes(const QString &fileName, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(fileName).path());
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// While it lives, a file of the process cannot grow past `bytes` (as on a full
// disk): a write beyond fails instead of ending the process.
class TFileSizeLimit
{
public:
    explicit TFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &fOld);
        fOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = fOld;
        limit.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &fOld);
        std::signal(SIGXFSZ, fOldHandler);
    }
    TFileSizeLimit(const TFileSizeLimit &) = delete;
    TFileSizeLimit &operator=(const TFileSizeLimit &) = delete;

private:
    rlimit fOld;
    void (*fOldHandler)(int);
};

// A temporary folder holding the program file "zorvant" for one test.
class TProgramFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        SetProgramFilePath(Path(QStringLiteral("zorvant")));
    }
    void TearDown() override { SetProgramFilePath(QString()); }
    QString Path(const QString &name) const { return fDir.path() + QLatin1Char('/') + name; }

    QTemporaryDir fDir;
};
