#pragma once
// The list in which the structure inspection reports temporary tables.

#include <QString>
#include <memory>
#include <vector>

struct Ttemptable
{
    QString nev;        // the table's name
    QString typename_;  // "typename" is a C++ keyword
};

// An owning list of Ttemptable.
class Ttemptablelist
{
public:
    Ttemptablelist() = default;

    int Count() const { return static_cast<int>(fItems.size()); }
    // Raises the list-index error outside 0..Count-1.
    Ttemptable *Items(int index) const;
    Ttemptable *Add(std::unique_ptr<Ttemptable> item);
    Ttemptable *Add(const QString &nev, const QString &typeName = QString());
    void Clear() { fItems.clear(); }

    // True when an element's trimmed, upper-cased (ASCII) name equals the
    // trimmed, upper-cased `itemptable`.
    bool Contain(const QString &itemptable) const;

private:
    std::vector<std::unique_ptr<Ttemptable>> fItems;
};
