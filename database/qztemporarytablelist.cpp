/*
 * Implements the owning temporary-table list: each Add takes ownership and returns a non-owning
 * pointer, and Contain compares names ignoring case and surrounding spaces.
 */
#include "database/qztemporarytablelist.h"

#include "foundation/qzBaseNoDbStringFuncs.h"
#include "platform/rtl/rtlExceptions.h"

Ttemptable *Ttemptablelist::Items(int index) const
{
    return ListItem(fItems, index).get();
}

Ttemptable *Ttemptablelist::Add(std::unique_ptr<Ttemptable> item)
{
    fItems.push_back(std::move(item));
    // This pointer stays valid after later Adds, because only the unique_ptr moves when the vector
    // grows.
    return fItems.back().get();
}

Ttemptable *Ttemptablelist::Add(const QString &nev, const QString &typeName)
{
    auto item = std::make_unique<Ttemptable>();
    item->nev = nev;
    item->typename_ = typeName;
    return Add(std::move(item));
}

bool Ttemptablelist::Contain(const QString &itemptable) const
{
    const QString key = TrimUpper(itemptable);
    for (const auto &t : fItems)
        if (TrimUpper(t->nev) == key)
            return true;
    return false;
}
