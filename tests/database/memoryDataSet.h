#pragma once
// An in-memory source data set for cached-dataset tests without a server, and a
// cached dataset over it.

#include "database/qzDatasetObjs.h"
#include "platform/rtl/rtlExceptions.h"

#include <QList>

#include <memory>
#include <vector>

// Rows of values in column order; each open starts at the first row.
class TMemorySource : public TDataSet
{
public:
    TField *AddColumn(const QString &name, TFieldType type, int size = 0, bool required = false)
    {
        auto f = std::make_unique<TField>(name, type, size);
        f->SetRequired(required);
        f->SetOrigin(QStringLiteral("T"), name);
        return fFields.Add(std::move(f));
    }
    void AddRow(const QList<TVariant> &values) { Rows.push_back(values); }

    bool Active() const override { return fOpen; }
    bool Eof() const override { return !fOpen || fRow >= static_cast<int>(Rows.size()); }
    void Next() override
    {
        ++fRow;
        ++RowsRead;
        load();
    }
    void SetActive(bool value) override
    {
        fOpen = value;
        fRow = 0;
        if (value)
            load();
    }

    std::vector<QList<TVariant>> Rows;
    int RowsRead = 0;

private:
    void load()
    {
        if (Eof())
            return;
        for (int i = 0; i < fFields.Count(); ++i)
            fFields.Field(i)->RestoreValue(TFieldValue{Rows[static_cast<size_t>(fRow)].value(i, TVariant::Null()), {}, 0});
    }
    bool fOpen = false;
    int fRow = 0;
};

// A cached dataset over a memory source, without a connection.
class TMemoryClientDataset : public TqzClientDataset
{
public:
    TMemoryClientDataset()
    {
        Provider.DataSet = &Source;
        SetProvider(&Provider);
    }
    ~TMemoryClientDataset() override
    {
        if (Active())
            Close();
    }
    TqzConnection *getDatabase() const override { return nullptr; }
    void setDatabase(TqzConnection *) override {}

    TMemorySource Source;
    TDataSetProvider Provider;
};

// A dataset of one text column NEV holding `words` in order.
inline void FillWords(TMemoryClientDataset &ds, const QStringList &words)
{
    ds.Source.AddColumn(QStringLiteral("NEV"), ftString, 40);
    for (const QString &w : words)
        ds.Source.AddRow({TVariant::FromString(w)});
}
