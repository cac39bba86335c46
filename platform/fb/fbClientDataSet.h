#pragma once
// The platform's cached data set and its provider: an in-memory row store that a
// provider fills packet by packet from a source data set (a statement), with an
// edit buffer, bookmarks and record numbers, and changes that the provider
// applies to the source's database by key.

#include "platform/fb/fbData.h"

#include <QString>
#include <QStringList>

#include <bitset>
#include <functional>
#include <memory>
#include <vector>

enum TDataSetState {
    dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue, dsOldValue,
    dsCurValue, dsBlockRead, dsInternalCalc, dsOpening
};

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = unsigned;  // bit set of TLocateOption

enum TUpdateKind { ukModify, ukInsert, ukDelete };
enum TUpdateMode { upWhereAll, upWhereChanged, upWhereKeyOnly };
enum TResolverResponse { rrSkip, rrAbort, rrMerge, rrApply, rrIgnore };
enum TDataAction { daFail, daAbort, daRetry };

// Provider options (bit set).
enum TProviderOption {
    poFetchBlobsOnDemand = 1, poFetchDetailsOnDemand = 2, poAutoRefresh = 4, poPropogateChanges = 8,
    poRetainServerOrder = 16
};

// A row's identity; 0 is no bookmark.
using TBookmark = quint64;

class TDataSource
{
public:
    TDataSet *DataSet = nullptr;
};

// One row of a cached data set.
struct TCachedRecord
{
    TBookmark Id = 0;
    std::vector<TFieldValue> Values;
};

// Reads rows from a source data set and writes changes back through it. A change
// is written with bound parameters only; the table is the one table that the
// source's columns come from, and the names in the statement are that table's
// column names as the source's database reports them. Updates and deletes find
// their row by the key and by every other value read (blobs aside), so a change
// that finds no row (the row was changed or deleted meanwhile) is an error and
// never overwrites another connection's work. UpdateMode is kept for callers.
class TDataSetProvider
{
public:
    TDataSet *DataSet = nullptr;
    TUpdateMode UpdateMode = upWhereKeyOnly;
    unsigned Options = 0;
    // Called when applying fails; rrAbort stops (the default), anything else is
    // still an error for the caller.
    std::function<void(const QString &message, TUpdateKind kind, TResolverResponse &response)> OnUpdateError;

    // Opens the source and copies its field descriptions into `fields`.
    void OpenSource(TFields &fields);
    void CloseSource();
    bool SourceEof() const;
    // Appends up to `count` rows (all remaining ones when count < 0).
    int GetRecords(int count, std::vector<std::unique_ptr<TCachedRecord>> &rows, TBookmark &nextId,
                   bool trimStrings);
    // Applies one change: `fields` hold the new values, `old` the values read
    // from the database (empty for inserts). Raises EDatabaseError on failure.
    void ApplyUpdate(TUpdateKind kind, const TFields &fields, const std::vector<TFieldValue> &old);

    // The statement and parameters of the last change (tests and logs).
    const QString &LastUpdateSql() const { return fLastSql; }

private:
    QString fLastSql;
};

// Sets a parameter from a field value of the given type.
void AssignParamFromValue(TParam *param, TFieldType type, const TFieldValue &value);

class TClientDataSet : public TDataSet
{
public:
    TClientDataSet();
    ~TClientDataSet() override;

    // Keeps trailing blanks of fetched strings when set (they are removed by default).
    static bool DisableStringTrim;

    TDataSetProvider *Provider() const { return fProvider; }
    void SetProvider(TDataSetProvider *provider) { fProvider = provider; }

    // ---- opening ----
    bool Active() const override { return fState != dsInactive; }
    void SetActive(bool value) override;
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return fState; }

    // Rows per packet; -1 fetches everything at open.
    int PacketRecords() const { return fPacketRecords; }
    virtual void SetPacketRecords(int value) { fPacketRecords = value; }
    // Fetches the next packet; false when the source had no more rows.
    bool GetNextPacket();
    // Fetches every remaining row.
    void FetchAllRemaining();
    bool HasMoreRows() const;
    // Rows fetched so far.
    int FetchedCount() const { return static_cast<int>(fRecords.size()); }

    // ---- moving ----
    bool Eof() const override { return fEof; }
    bool Bof() const { return fBof; }
    bool IsEmpty() const { return fRecords.empty() && fState != dsInsert; }
    void First();
    void Last();
    void Next() override;
    void Prior();
    virtual int GetRecordCount() const;
    int RecordCount() const { return GetRecordCount(); }
    virtual int GetRecNo() const;
    virtual void SetRecNo(int value);
    int RecNo() const { return GetRecNo(); }

    TBookmark GetBookmark() const;
    virtual bool BookmarkValid(TBookmark bookmark) const;
    void GotoBookmark(TBookmark bookmark);

    // ---- editing ----
    void Edit();
    void Insert();
    void Append();
    virtual void Post();
    void Cancel();
    virtual void Delete();
    void CheckBrowseMode();

    // ---- controls and state ----
    void DisableControls() { ++fDisableCount; }
    void EnableControls()
    {
        if (fDisableCount > 0)
            --fDisableCount;
    }
    bool ControlsDisabled() const { return fDisableCount > 0; }
    TDataSetState SetTempState(TDataSetState value);
    void RestoreState(TDataSetState value);

    std::function<void(TDataSet *)> AfterScroll;
    std::function<void(TDataSet *)> BeforePost;
    std::function<void(TDataSet *)> OnNewRecord;
    std::function<void(TDataSet *)> AfterInsert;
    std::function<void(TDataSet *)> BeforeOpen;
    std::function<void(TDataSet *)> AfterOpen;

    void FieldChanging(TField *field) override;

protected:
    // Raises the closed-dataset error; a descendant may answer false instead,
    // and the operation then does nothing.
    virtual bool CheckOpen() const;
    virtual void OpenCursor();
    virtual void InternalEdit() {}
    virtual void InternalInsert() {}
    virtual void InternalCancel() {}
    // Writes the edit buffer into the row store; false when the change was
    // given up (the edit state stays).
    virtual bool InternalPost();
    // Hands a change to the database before the row store takes it; raising, or
    // answering false, keeps the row store and the edit state as they were.
    virtual bool ResolveRecord(TUpdateKind kind, const std::vector<TFieldValue> &old)
    {
        (void)kind;
        (void)old;
        return true;
    }
    void DoAfterScroll();
    // The values read from the database of the current row (before this edit).
    std::vector<TFieldValue> CurrentStoredValues() const;

private:
    void startInsert(bool append);
    void loadCurrent();
    void clearBuffer();
    int indexOf(TBookmark bookmark) const;
    void setCurrent(int index);

    TDataSetProvider *fProvider = nullptr;
    std::vector<std::unique_ptr<TCachedRecord>> fRecords;
    std::vector<int> fFieldMap;  // store column of each field
    int fCurrent = -1;
    bool fBof = true;
    bool fEof = true;
    TDataSetState fState = dsInactive;
    int fPacketRecords = -1;
    int fInsertIndex = -1;
    int fDisableCount = 0;
    bool fPersistentFields = false;
    TBookmark fNextId = 1;
};
