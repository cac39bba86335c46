#pragma once
// The platform's standard message dialog, for the few units that show a plain
// message box rather than the program's own dialogs. The GUI installs a sink
// that opens a real box; without one the text goes to standard error and the
// call returns at once, so an unattended run never waits.

#include <QString>

#include <cstdio>

enum class TStdMessageType { Error, Warning, Information, Confirmation };

class IStdMessageSink
{
public:
    virtual ~IStdMessageSink() = default;
    // Shows `text` with an OK button; line breaks are LF.
    virtual void ShowStdMessage(TStdMessageType type, const QString &caption, const QString &text) = 0;
};

namespace guiStdMessageDetail {
inline IStdMessageSink *gSink = nullptr;

inline const char *TypeCaption(TStdMessageType type)
{
    switch (type) {
    case TStdMessageType::Error: return "Error";
    case TStdMessageType::Warning: return "Warning";
    case TStdMessageType::Information: return "Information";
    case TStdMessageType::Confirmation: return "Confirm";
    }
    return "";
}
} // namespace guiStdMessageDetail

// Installs `sink` (not owned); nullptr restores the standard-error default.
// Returns the sink it replaced.
inline IStdMessageSink *SetStdMessageSink(IStdMessageSink *sink)
{
    IStdMessageSink *previous = guiStdMessageDetail::gSink;
    guiStdMessageDetail::gSink = sink;
    return previous;
}

// Lone CR and CR LF both end a line on screen.
inline QString StdMessageDisplayText(const QString &text)
{
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

inline void ShowStdMessage(TStdMessageType type, const QString &text)
{
    const QString shown = StdMessageDisplayText(text);
    const QString caption = QString::fromLatin1(guiStdMessageDetail::TypeCaption(type));
    if (guiStdMessageDetail::gSink) {
        guiStdMessageDetail::gSink->ShowStdMessage(type, caption, shown);
        return;
    }
    const QByteArray bytes = (caption + QStringLiteral(": ") + shown + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

// Installs a sink for one scope (tests) and restores the previous one.
class TStdMessageSinkGuard
{
public:
    explicit TStdMessageSinkGuard(IStdMessageSink &sink) : fPrevious(SetStdMessageSink(&sink)) {}
    ~TStdMessageSinkGuard() { SetStdMessageSink(fPrevious); }
    TStdMessageSinkGuard(const TStdMessageSinkGuard &) = delete;
    TStdMessageSinkGuard &operator=(const TStdMessageSinkGuard &) = delete;

private:
    IStdMessageSink *fPrevious;
};
