/*
 * Holds name/value pairs as uniquely owned items and writes them to a text file in a chosen
 * encoding. Items come in through Add, CopyValuesFrom and addOrUpdate, which deletes every item of
 * the same name and appends the new one at the end; FindValuebyname returns the first match.
 * saveTofile builds the whole output in memory, the encoding's byte-order mark then one name,
 * separator and value line per item ended by CR LF, and writes it in one call after the file's
 * existing contents.
 */
#include "foundation/qzCommonTypes.h"

#include "platform/rtl/rtlCodePage1250.h"
#include "platform/rtl/rtlExceptions.h"

#include <QFile>

#include <algorithm>

std::unique_ptr<TConstNameValue> NewConstNameValue(const QString &name, const TVariant &value)
{
    return std::make_unique<TConstNameValue>(name, value);
}

TConstNameValue &TConstNameValueObjectList::Items(qsizetype index) const
{
    return *ListItem(fItems, index);
}

qsizetype TConstNameValueObjectList::Add(std::unique_ptr<TConstNameValue> item)
{
    fItems.push_back(std::move(item));
    return Count() - 1;
}

void TConstNameValueObjectList::CopyValuesFrom(const TConstNameValueObjectList *list)
{
    if (!list)
        return;
    // By index over the items there at the start: the list may be this one.
    const size_t count = list->fItems.size();
    for (size_t i = 0; i < count; ++i)
        fItems.push_back(NewConstNameValue(list->fItems[i]->name, list->fItems[i]->value));
}

void TConstNameValueObjectList::deleteValueByName(const QString &iName)
{
    // Removes every item whose name matches exactly, case included, not only the first.
    fItems.erase(std::remove_if(fItems.begin(), fItems.end(), [&](const auto &item) { return item->name == iName; }),
                 fItems.end());
}

void TConstNameValueObjectList::addOrUpdate(std::unique_ptr<TConstNameValue> newItem)
{
    if (!newItem)
        return;
    deleteValueByName(newItem->name);
    fItems.push_back(std::move(newItem));
}

TVariant TConstNameValueObjectList::FindValuebyname(const QString &iName) const
{
    for (const auto &item : fItems)
        if (item->name == iName)
            return item->value;
    // A missing name yields a variant made from an empty string.
    return TVariant::FromString(QString());
}

namespace {

QByteArray Preamble(TTextEncoding encoding)
{
    switch (encoding) {
    case TTextEncoding::UTF8: return QByteArray("\xEF\xBB\xBF", 3);
    case TTextEncoding::Unicode: return QByteArray("\xFF\xFE", 2);
    case TTextEncoding::BigEndianUnicode: return QByteArray("\xFE\xFF", 2);
    case TTextEncoding::Ansi:
    case TTextEncoding::ASCII: break;
    }
    return QByteArray();
}

QByteArray Encode(const QString &text, TTextEncoding encoding)
{
    switch (encoding) {
    case TTextEncoding::Ansi: return StringToCp1250(text);
    case TTextEncoding::UTF8: return text.toUtf8();
    case TTextEncoding::ASCII: {
        // One byte per UTF-16 unit: ASCII units are copied, all others become '?'.
        QByteArray bytes(text.size(), '?');
        for (qsizetype i = 0; i < text.size(); ++i)
            if (text[i].unicode() < 128)
                bytes[i] = char(text[i].unicode());
        return bytes;
    }
    case TTextEncoding::Unicode:
    case TTextEncoding::BigEndianUnicode: {
        QByteArray bytes;
        bytes.reserve(text.size() * 2);
        for (QChar c : text) {
            // Each UTF-16 unit is split into low and high byte; Unicode writes the low byte first,
            // BigEndianUnicode the high one.
            const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
            bytes.append(encoding == TTextEncoding::Unicode ? lo : hi);
            bytes.append(encoding == TTextEncoding::Unicode ? hi : lo);
        }
        return bytes;
    }
    }
    return QByteArray();
}

} // namespace

bool TConstNameValueObjectList::saveTofile(const QString &ifilename, const QString &separator,
                                           TTextEncoding iencoding) const
{
    QFile file(ifilename);
    // ReadWrite keeps the existing contents and the seek places the write after them, so each call
    // appends, byte-order mark included.
    if (!file.open(QIODevice::ReadWrite) || !file.seek(file.size()))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(ifilename, file.errorString()));
    QByteArray bytes = Preamble(iencoding);
    for (const auto &item : fItems)
        bytes += Encode(item->name + separator + item->value.AsString(), iencoding) + "\r\n";
    if (file.write(bytes) != bytes.size())
        throw Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(ifilename, file.errorString()));
    return false;
}
