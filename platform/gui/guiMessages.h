#pragma once
// Where the lower units show a plain message to the user. The default sink
// writes the text to standard error and never waits; the user-interface layer
// installs one that opens a message box, tests one that records.

#include <QString>

#include <cstdio>

// The kind of a message dialog, which chooses its icon and caption.
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

class TGuiMessageSink
{
public:
    virtual ~TGuiMessageSink() = default;
    // A message of the given kind with an OK button at the default position
    // (mtCustom: a plain box titled with the application's title).
    virtual void ShowMessage(const QString &text, TMsgDlgType type) = 0;
};

namespace guiMessagesDetail {
inline TGuiMessageSink *CurrentSink = nullptr;
}

// Installs a sink (not owned); nullptr restores standard error. Returns the previous one.
inline TGuiMessageSink *SetGuiMessageSink(TGuiMessageSink *sink)
{
    TGuiMessageSink *previous = guiMessagesDetail::CurrentSink;
    guiMessagesDetail::CurrentSink = sink;
    return previous;
}

inline void ShowGuiMessage(const QString &text, TMsgDlgType type)
{
    if (guiMessagesDetail::CurrentSink) {
        guiMessagesDetail::CurrentSink->ShowMessage(text, type);
        return;
    }
    const QByteArray bytes = text.toLocal8Bit();
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
}

// Installs a sink for one scope.
class TGuiMessageSinkGuard
{
public:
    explicit TGuiMessageSinkGuard(TGuiMessageSink *sink) : fPrevious(SetGuiMessageSink(sink)) {}
    ~TGuiMessageSinkGuard() { SetGuiMessageSink(fPrevious); }
    TGuiMessageSinkGuard(const TGuiMessageSinkGuard &) = delete;
    TGuiMessageSinkGuard &operator=(const TGuiMessageSinkGuard &) = delete;

private:
    TGuiMessageSink *fPrevious;
};
