#pragma once
// Small helpers of the foundation tests: a throw-away folder, file bytes, and
// the program file pointed into the folder for the scope of a test.

#include "platform/rtl/rtlProgram.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
