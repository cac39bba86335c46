/*
 * Maps message ids to English texts that can be replaced at run time. Ids 1..rsLastResString are
 * their own slots; the web ids follow them in the same slot numbering, so one CurrentTexts array
 * holds both. That array is filled from the English tables on first use; ChangeResourceString
 * edits it, while ResetResourceStrings and DefaultResString go back to the English.
 * FormatMessageText fills %s, %d and %g markers in order with arguments the caller has already
 * turned into text.
 */
#include "platform/rtl/rtlResStrings.h"

#include <array>

namespace {

// Slot 0 is an empty placeholder, so that each id in 1..rsLastResString indexes its own text.
const std::array<const char16_t *, rsLastResString + 1> EnglishTexts = {
    u"",
    u"Operation aborted",
    u"Field '%s' not found",
    u"Invalid value for field '%s'",
    u"%g is not a valid value for field '%s'. The allowed range is %g to %g",
    u"%s is not a valid value for field '%s'. The allowed range is %s to %s",
    u"'%s' is not a valid integer value for field '%s'",
    u"'%s' is not a valid boolean value for field '%s'",
    u"'%s' is not a valid floating point value for field '%s'",
    u"Type mismatch for field '%s', expecting: %s actual: %s",
    u"Value of field '%s' is out of range",
    u"Field '%s' must have a value",
    u"Field '%s' cannot be modified",
    u"Field '%s' is not indexed and cannot be modified",
    u"Field '%s' is not of type Boolean",
    u"False",
    u"True",
    u"Record not found",
    u"Delete record?",
    u"'%s' is not a valid date",
    u"Invalid argument to time encode",
    u"Invalid argument to date encode",
    u"%s is not a valid BCD value",
    u"Invalid format type for BCD",
    u"First record",
    u"Prior record",
    u"Next record",
    u"Last record",
    u"Insert record",
    u"Delete record",
    u"Edit record",
    u"Post edit",
    u"Cancel edit",
    u"Refresh data",
    u"Printer selected is not valid",
    u"Cancel",
    u"&Yes",
    u"&No",
    u"&Help",
    u"&Close",
    u"&Ignore",
    u"&Retry",
    u"Abort",
    u"&All",
    u"Invalid numeric value",
    u"Invalid value for current item",
    u"Invalid input value",
    u"Invalid input value.  Use escape key to abandon changes",
    u"Warning",
    u"Error",
    u"Information",
    u"Confirm",
    u"&Yes",
    u"&No",
    u"Cancel",
    u"&Help",
    u"Help",
    u"&Abort",
    u"&Retry",
    u"&Ignore",
    u"&All",
    u"Yes to &All",
    u"N&o to All",
    u"(Unknown)",
    u"(None)",
    u"Value must be between %d and %d",
    u"All files (*.*)|*.*",
};

// Indexed by id - rsFirstWebResString.
const std::array<const char16_t *, rsLastWebResString - rsFirstWebResString + 1> EnglishWebTexts = {
    u"Read timed out.",
    u"The answer is larger than %d bytes.",
    u"Proxy server %s:%d not found",
    u"Proxy server %s:%d failed: %s",
};

// The general table including slot 0, followed by every web text.
constexpr int TextCount = rsLastResString + 1 + int(EnglishWebTexts.size());

// Table slot of a message id; -1 outside the table.
int SlotOf(int id)
{
    if (id >= 1 && id <= rsLastResString)
        return id;
    // For example, rsFirstWebResString + 2 gives slot rsLastResString + 3, the "Proxy server %s:%d
    // not found" entry; id 0 and ids between the two ranges give -1.
    if (id >= rsFirstWebResString && id <= rsLastWebResString)
        return rsLastResString + 1 + (id - rsFirstWebResString);
    return -1;
}

QString EnglishText(int slot)
{
    // Expects a slot from 1 to TextCount - 1; slots past rsLastResString are shifted back by
    // rsLastResString + 1 into the web table.
    return QString::fromUtf16(slot <= rsLastResString ? EnglishTexts[slot]
                                                      : EnglishWebTexts[slot - rsLastResString - 1]);
}

std::array<QString, TextCount> &CurrentTexts()
{
    // Filled once, on the first call; slot 0 stays empty and is never handed out, because SlotOf
    // never yields 0.
    static std::array<QString, TextCount> texts = [] {
        std::array<QString, TextCount> t;
        for (int slot = 1; slot < TextCount; ++slot)
            t[slot] = EnglishText(slot);
        return t;
    }();
    return texts;
}

} // namespace

QString ResString(int id)
{
    const int slot = SlotOf(id);
    return slot > 0 ? CurrentTexts()[slot] : QString();
}

QString DefaultResString(int id)
{
    const int slot = SlotOf(id);
    return slot > 0 ? EnglishText(slot) : QString();
}

bool ChangeResourceString(int id, const QString &newValue)
{
    const int slot = SlotOf(id);
    // An unknown id leaves every text unchanged and reports false.
    if (slot <= 0)
        return false;
    CurrentTexts()[slot] = newValue;
    return true;
}

void ResetResourceStrings()
{
    for (int slot = 1; slot < TextCount; ++slot)
        CurrentTexts()[slot] = EnglishText(slot);
}

QString FormatMessageText(const QString &format, const QStringList &args)
{
    QString result;
    result.reserve(format.size());
    qsizetype next = 0;
    // "%%" gives one "%"; any other "%" sequence and a trailing "%" are copied as they stand.
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('%') && i + 1 < format.size()) {
            const QChar kind = format[i + 1];
            if (kind == QLatin1Char('%')) {
                result += QLatin1Char('%');
                ++i;
                continue;
            }
            if (kind == QLatin1Char('s') || kind == QLatin1Char('d') || kind == QLatin1Char('g')) {
                // A missing argument gives the empty text but still moves next on, so later
                // markers keep their own positions; arguments beyond the markers are ignored. For
                // example, "Field '%s' must have a value" with {"Name"} gives "Field 'Name' must
                // have a value".
                if (next < args.size())
                    result += args[next];
                ++next;
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}

QString ResStringFmt(int id, const QStringList &args)
{
    return FormatMessageText(ResString(id), args);
}
