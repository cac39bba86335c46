#pragma once
// Helpers of the user-interface tests: standard error captured for a scope,
// modal boxes answered from a timer, events processed for a while.

#include "foundation/ui/qzInternationalize.h"
#include "platform/rtl/rtlProgram.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTemporaryFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <unistd.h>

// Collects what is written to standard error (file descriptor 2) while it lives.
class TStderrCapture
{
public:
    TStderrCapture()
    {
        fFile.open();
        std::fflush(stderr);
        fSaved = dup(2);
        dup2(fFile.handle(), 2);
    }
    ~TStderrCapture() { Restore(); }
    QString Text()
    {
        Restore();
        fFile.seek(0);
        return QString::fromLocal8Bit(fFile.readAll());
    }

private:
    void Restore()
    {
        if (fSaved < 0)
            return;
        std::fflush(stderr);
        dup2(fSaved, 2);
        close(fSaved);
        fSaved = -1;
    }
    QTemporaryFile fFile;
    int fSaved = -1;
};

// Calls `act` on the active modal widget as soon as one is shown (polling).
inline void WhenModalShown(std::function<void(QWidget *)> act, int tries = 200)
{
    QTimer::singleShot(10, qApp, [act, tries] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            act(w);
            return;
        }
        if (tries > 0)
            WhenModalShown(act, tries - 1);
    });
}

// Clicks the button of the shown message box whose text is `text`.
inline void ClickMessageBoxButton(const QString &text)
{
    WhenModalShown([text](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box)
            return;
        for (QAbstractButton *b : box->buttons())
            if (b->text() == text) {
                b->click();
                return;
            }
        box->reject();
    });
}

inline void ProcessEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A program folder whose Language/dictionary.txt holds `dictionary` (UTF-8),
// with the process-wide translator started over it for the fixture's life.
class TDictionaryFolder
{
public:
    explicit TDictionaryFolder(const QString &dictionary)
    {
        SetProgramFilePath(fDir.path() + QStringLiteral("/zorvant"));
        QDir().mkpath(fDir.path() + QStringLiteral("/Language"));
        QFile file(fDir.path() + QStringLiteral("/Language/dictionary.txt"));
        if (file.open(QIODevice::WriteOnly))
            file.write(dictionary.toUtf8());
        file.close();
        DoneTranslator();
        InitTranslator();
    }
    ~TDictionaryFolder()
    {
        DoneTranslator();
        SetProgramFilePath(QString());
    }

private:
    QTemporaryDir fDir;
};
