#pragma once
// A name with a value of any simple type, and its owning list.

#include "platform/rtl/rtlVariant.h"

#include <QString>

#include <memory>
#include <vector>

// Text encodings for files written by the lists.
enum class TTextEncoding { Ansi /* code page 1250 */, ASCII, UTF8, Unicode /* UTF-16 LE */, BigEndianUnicode };

class TConstNameValue
{
public:
    TConstNameValue(const QString &iname, const TVariant &ivalue) : name(iname), value(ivalue) {}

    QString name;
    TVariant value;
};

std::unique_ptr<TConstNameValue> NewConstNameValue(const QString &name, const TVariant &value);

class TConstNameValueObjectList
{
public:
    qsizetype Count() const { return qsizetype(fItems.size()); }
    // Checked access; raises the list-index error outside 0..Count-1.
    TConstNameValue &Items(qsizetype index) const;
    // Takes ownership; returns the new item's index.
    qsizetype Add(std::unique_ptr<TConstNameValue> item);
    void Clear() { fItems.clear(); }

    // Appends a copy of each item of the list; nothing for no list.
    void CopyValuesFrom(const TConstNameValueObjectList *list);
    // Removes every item of exactly that name (case-sensitive).
    void deleteValueByName(const QString &iName);
    // deleteValueByName(newItem's name), then appends newItem.
    void addOrUpdate(std::unique_ptr<TConstNameValue> newItem);
    // The value of the first item of exactly that name; the empty text when none.
    TVariant FindValuebyname(const QString &iName) const;
    // Appends to the end of the file (created when missing): the encoding's
    // byte-order mark, also in the middle of a non-empty file, then per item
    // name + separator + value, encoded, followed by the bytes CR LF. The result
    // is always false, as the callers of this format expect.
    bool saveTofile(const QString &ifilename, const QString &separator, TTextEncoding iencoding) const;

private:
    std::vector<std::unique_ptr<TConstNameValue>> fItems;
};
