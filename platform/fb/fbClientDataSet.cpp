/*
 * Keeps a provider's rows in memory for browsing and editing, and writes each change back to the
 * source as generated SQL. Opening calls OpenCursor, which has the provider copy the source's
 * field definitions and read rows in packets into fRecords. Navigation moves fCurrent and copies
 * the cached row into the field buffers through fFieldMap, which maps each field to its column in
 * the cached row. Post and Delete first pass the row's cached values to ResolveRecord as the old
 * values, and change the cache only when it succeeds. The provider's ApplyUpdate turns one change
 * into INSERT, UPDATE or DELETE on the single table the data fields come from, guarded by the old
 * values.
 */
#include "platform/fb/fbClientDataSet.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlResStrings.h"
#include "platform/rtl/rtlStrings.h"

#include <algorithm>
#include <cmath>

// Shared by every client data set; GetRecords receives its negation, so setting it keeps the
// trailing blanks of strings read from the source.
bool TClientDataSet::DisableStringTrim = false;

namespace {

// Only spaces are removed, not tabs; "AB  " gives "AB", and an unchanged text is returned as is.
QString TrimTrailingBlanks(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return n == s.size() ? s : s.left(n);
}

// Fields of these types are left out of the old-value comparison in the WHERE of updates and
// deletes.
bool IsBlobType(TFieldType type)
{
    return type == ftBlob || type == ftMemo || type == ftGraphic || type == ftFmtMemo || type == ftWideMemo
           || type == ftOraBlob || type == ftOraClob;
}

// Embedded quotes are doubled and the whole name quoted, so the database matches case and odd
// characters exactly: a"b becomes "a""b".
QString QuoteName(const QString &name)
{
    QString s = name;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// Old values of these types are compared as a one-millisecond range instead of with "=".
bool IsTimeOfDayType(TFieldType type)
{
    return type == ftTime || type == ftDateTime || type == ftTimeStamp;
}

// The millisecond after `value` (whole days count toward zero, the time of day
// is the fraction's size); false for a time of day at the last millisecond.
bool NextMillisecond(TDateTime value, bool timeOnly, TDateTime &next)
{
    qint64 day = static_cast<qint64>(std::trunc(value));
    // Example: 2.5 (noon of day 2) gives day 2 and ms 43200001, so next is 2 + 43200001/86400000;
    // for -1.25 the fraction is subtracted, giving -1.25000001.
    qint64 ms = std::llround(std::fabs(value - static_cast<double>(day)) * static_cast<double>(MSecsPerDay)) + 1;
    // 23:59:59.999 reaches 86400000: a pure time has no later millisecond, a date-time rolls to
    // midnight of the next day.
    if (ms >= MSecsPerDay) {
        if (timeOnly)
            return false;
        ms -= MSecsPerDay;
        ++day;
    }
    const double fraction = static_cast<double>(ms) / static_cast<double>(MSecsPerDay);
    next = day < 0 ? static_cast<double>(day) - fraction : static_cast<double>(day) + fraction;
    return true;
}

// The database's own spelling of `name` among `columns` (case-insensitive); empty when missing.
QString DatabaseColumn(const QStringList &columns, const QString &name)
{
    // The name is trimmed but the columns are compared as given; the first match wins.
    const QString key = Trim(name);
    for (const QString &c : columns)
        if (SameText(c, key))
            return c;
    return QString();
}

} // namespace

// ---- provider ---------------------------------------------------------------------------------

void AssignParamFromValue(TParam *param, TFieldType type, const TFieldValue &value)
{
    // Blob and memo parameters keep their own type when null; other types keep whatever type the
    // parameter already had.
    if (value.Value.IsEmptyOrNull()) {
        param->SetValue(TVariant::Null());
        param->SetDataType(type == ftBlob || type == ftMemo ? type : param->DataType());
        return;
    }
    switch (type) {
    case ftBlob:
    case ftGraphic:
    case ftBytes:
    case ftVarBytes:
        param->SetAsBlob(value.Bytes);
        break;
    case ftMemo:
    case ftWideMemo:
    case ftFmtMemo:
        param->SetAsMemo(value.Value.AsString());
        break;
    case ftDate:
        param->SetAsDate(value.Value.AsDate());
        break;
    case ftTime:
        param->SetAsTime(value.Value.AsDate());
        break;
    case ftDateTime:
    case ftTimeStamp:
        param->SetAsDateTime(value.Value.AsDate());
        break;
    default:
        param->SetValue(value.Value);
        break;
    }
}

void TDataSetProvider::OpenSource(TFields &fields)
{
    // The provider needs a source; a closed one is opened here.
    if (!DataSet)
        throw EDatabaseError(QStringLiteral("Missing data provider or data packet"));
    if (!DataSet->Active())
        DataSet->SetActive(true);
    // Copies of the source's fields become the definitions, so the caller's list does not depend
    // on the source's own objects.
    fields.Clear();
    for (int i = 0; i < DataSet->Fields().Count(); ++i)
        fields.AddCopyOf(*DataSet->Fields().Field(i));
}

void TDataSetProvider::CloseSource()
{
    if (DataSet && DataSet->Active())
        DataSet->SetActive(false);
}

bool TDataSetProvider::SourceEof() const
{
    // A missing or closed source counts as being at its end, so read loops stop.
    return !DataSet || !DataSet->Active() || DataSet->Eof();
}

// Appends up to count rows (a negative count reads all the rest) from the source's current row
// onward, giving each the next bookmark id, and returns how many it read; the source is left after
// the last row read, so the next call continues there.
int TDataSetProvider::GetRecords(int count, std::vector<std::unique_ptr<TCachedRecord>> &rows, TBookmark &nextId,
                                 bool trimStrings)
{
    int got = 0;
    if (!DataSet)
        return 0;
    const TFields &source = DataSet->Fields();
    const int n = source.Count();
    // Example: count 50 with 120 rows left reads 50, 50 and 20 on three calls; a fourth reads 0.
    while ((count < 0 || got < count) && !SourceEof()) {
        auto rec = std::make_unique<TCachedRecord>();
        rec->Id = nextId++;
        rec->Values.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const TField *f = source.Field(i);
            rec->Values.push_back(f->SaveValue());
            TVariant &v = rec->Values.back().Value;
            // Only string values of string-typed fields are trimmed, and only when they end with a
            // blank, which avoids a copy for most values.
            if (trimStrings && v.IsString() && IsStringFieldType(f->DataType())) {
                const QString text = v.AsString();
                if (text.endsWith(QLatin1Char(' ')))
                    v = TVariant::FromString(TrimTrailingBlanks(text));
            }
        }
        rows.push_back(std::move(rec));
        ++got;
        DataSet->Next();
    }
    return got;
}

// Writes one cached change: fields hold the new values and old the values as read, both indexed by
// field. Any failure is reported to OnUpdateError and raised as EDatabaseError.
void TDataSetProvider::ApplyUpdate(TUpdateKind kind, const TFields &fields, const std::vector<TFieldValue> &old)
{
    if (!DataSet)
        throw EDatabaseError(QStringLiteral("Missing data provider or data packet"));
    try {
        // The one table the data columns come from.
        QString table;
        // Calculated and lookup fields, and data fields without an origin table, are skipped; data
        // fields from two different tables make the change impossible to write.
        for (int i = 0; i < fields.Count(); ++i) {
            const TField *f = fields.Field(i);
            if (f->FieldKind() != fkData || f->OriginTable().isEmpty())
                continue;
            if (table.isEmpty())
                table = f->OriginTable();
            else if (table != f->OriginTable())
                throw EDatabaseError(QStringLiteral("Unable to resolve the changes: the columns come from the "
                                                    "tables %1 and %2")
                                         .arg(table, f->OriginTable()));
        }
        if (table.isEmpty())
            throw EDatabaseError(QStringLiteral("Unable to resolve the changes: no table name found"));
        // An empty column list is taken to mean the table does not exist.
        const QStringList columns = DataSet->PSGetTableColumns(table);
        if (columns.isEmpty())
            throw EDatabaseError(QStringLiteral("Unable to resolve the changes: table %1 not found").arg(table));

        // Column of every field that can be written: its origin column, as the database names it.
        std::vector<QString> column(static_cast<size_t>(fields.Count()));
        // An empty entry in column marks a field that is never written or compared.
        for (int i = 0; i < fields.Count(); ++i) {
            const TField *f = fields.Field(i);
            if (f->FieldKind() == fkData && f->OriginTable() == table)
                column[static_cast<size_t>(i)] = DatabaseColumn(columns, f->OriginField());
        }
        // A key name is matched first to the field names of writable fields, then to their
        // database columns; -1 when neither matches.
        auto fieldOfKey = [&](const QString &name) -> int {
            for (int i = 0; i < fields.Count(); ++i)
                if (SameText(fields.Field(i)->FieldName(), Trim(name)) && !column[static_cast<size_t>(i)].isEmpty())
                    return i;
            for (int i = 0; i < fields.Count(); ++i)
                if (SameText(column[static_cast<size_t>(i)], Trim(name)))
                    return i;
            return -1;
        };
        // A value given to a field that no column of the table takes would be lost.
        for (int i = 0; i < fields.Count(); ++i) {
            const TField *f = fields.Field(i);
            if (f->FieldKind() != fkData || !column[static_cast<size_t>(i)].isEmpty() || kind == ukDelete)
                continue;
            // An insert fails when such a field holds a value, a modify when its value differs
            // from the one read; deletes never check.
            if (kind == ukInsert ? !f->IsNull() : !(f->SaveValue() == old[static_cast<size_t>(i)]))
                throw EDatabaseError(ResStringFmt(rsFieldReadOnly, {f->FieldName()}));
        }

        std::vector<int> keys;
        if (kind != ukInsert) {
            // Keys are a ";"-separated list; blank entries are skipped, and a modify or delete
            // without any key is refused.
            const QStringList keyNames = DataSet->PSGetKeyFields().split(QLatin1Char(';'), Qt::SkipEmptyParts);
            for (const QString &name : keyNames) {
                if (Trim(name).isEmpty())
                    continue;
                const int k = fieldOfKey(name);
                if (k < 0)
                    throw EDatabaseError(QStringLiteral("Key field '%1' is not a column of %2").arg(Trim(name), table));
                keys.push_back(k);
            }
            if (keys.empty())
                throw EDatabaseError(QStringLiteral("Unable to find record.  No key specified"));
        }

        TParams params;
        // Each parameter is named by role and field index, so field 3 gives OLD_3, OLDTO_3 and
        // NEW_3 and no two parameters collide; the SQL receives ":OLD_3".
        auto addParam = [&](const QString &prefix, int i, const TFieldValue &value) {
            const QString name = prefix + QString::number(i);
            AssignParamFromValue(params.Add(name), fields.Field(i)->DataType(), value);
            return QLatin1Char(':') + name;
        };
        auto whereClause = [&](const std::vector<int> &compared) {
            QStringList parts;
            for (int i : compared) {
                const TFieldValue &v = old[static_cast<size_t>(i)];
                const QString col = QuoteName(column[static_cast<size_t>(i)]);
                const TFieldType type = fields.Field(i)->DataType();
                TDateTime next;
                // "= NULL" never matches, so a null old value needs IS NULL.
                if (v.Value.IsEmptyOrNull()) {
                    parts << col + QStringLiteral(" IS NULL");
                } else if (IsTimeOfDayType(type)) {
                    // Times are read to the millisecond but stored to a tenth of
                    // one: the row holds a value within the millisecond read.
                    QString part = col + QStringLiteral(" >= ") + addParam(QStringLiteral("OLD_"), i, v);
                    // Example: an old 10:15:30.123 gives col >= :OLD_i AND col < :OLDTO_i with
                    // 10:15:30.124; a time at 23:59:59.999 gets only the lower bound.
                    if (NextMillisecond(v.Value.AsDate(), type == ftTime, next))
                        part += QStringLiteral(" AND ") + col + QStringLiteral(" < ")
                                + addParam(QStringLiteral("OLDTO_"), i, TFieldValue{TVariant::FromDate(next), {}, 0});
                    parts << part;
                } else {
                    parts << col + QStringLiteral(" = ") + addParam(QStringLiteral("OLD_"), i, v);
                }
            }
            return parts.join(QStringLiteral(" AND "));
        };

        QString sql;
        if (kind == ukInsert) {
            QStringList names, values;
            for (int i = 0; i < fields.Count(); ++i) {
                const TField *f = fields.Field(i);
                // Null values are left out, so the table's defaults apply to those columns.
                if (column[static_cast<size_t>(i)].isEmpty() || f->IsNull())
                    continue;
                names << QuoteName(column[static_cast<size_t>(i)]);
                values << addParam(QStringLiteral("NEW_"), i, f->SaveValue());
            }
            // A row without values still goes in: the table's defaults fill it.
            if (names.isEmpty())
                sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QuoteName(table));
            else
                sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(QuoteName(table), names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
        } else {
            // The row must still hold every value read: a row that another
            // connection changed or deleted meanwhile is never overwritten.
            std::vector<int> compared = keys;
            // The keys come first, then every other writable non-blob field, each field once.
            for (int i = 0; i < fields.Count(); ++i)
                if (!column[static_cast<size_t>(i)].isEmpty() && !IsBlobType(fields.Field(i)->DataType())
                    && std::find(compared.begin(), compared.end(), i) == compared.end())
                    compared.push_back(i);
            if (kind == ukModify) {
                QStringList sets;
                for (int i = 0; i < fields.Count(); ++i) {
                    const TField *f = fields.Field(i);
                    // Only changed columns are set; with no change no statement runs and no error
                    // is raised.
                    if (column[static_cast<size_t>(i)].isEmpty() || f->SaveValue() == old[static_cast<size_t>(i)])
                        continue;
                    sets << QuoteName(column[static_cast<size_t>(i)]) + QStringLiteral(" = ")
                                + addParam(QStringLiteral("NEW_"), i, f->SaveValue());
                }
                if (sets.isEmpty())
                    return;
                sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                          .arg(QuoteName(table), sets.join(QStringLiteral(", ")), whereClause(compared));
            } else {
                sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(QuoteName(table), whereClause(compared));
            }
        }
        // The statement last built is kept even when it fails.
        fLastSql = sql;
        // No row means it was changed or deleted since it was read; more than one means the
        // compared values did not single it out.
        const qint64 rows = DataSet->PSExecuteStatement(sql, params);
        // Sources undo a change of several rows before they answer.
        if (rows == 0)
            throw EDatabaseError(QStringLiteral("Record not found or changed by another user"));
        if (rows > 1)
            throw EDatabaseError(QStringLiteral("Update affected more than 1 record."));
    } catch (const std::exception &e) {
        const QString message = ExceptionMessage(e);
        if (OnUpdateError) {
            TResolverResponse response = rrAbort;
            OnUpdateError(message, kind, response);
        }
        // Database errors pass on unchanged; any other exception is wrapped with its message.
        if (dynamic_cast<const EDatabaseError *>(&e))
            throw;
        throw EDatabaseError(message);
    }
}

// ---- client data set --------------------------------------------------------------------------

TClientDataSet::TClientDataSet() = default;

TClientDataSet::~TClientDataSet() = default;

// During OpenCursor the state is dsOpening; on failure the cache and non-persistent fields are
// dropped and the source closed, with errors of that close swallowed so the first exception
// propagates.
void TClientDataSet::SetActive(bool value)
{
    if (value == Active())
        return;
    if (value) {
        if (BeforeOpen)
            BeforeOpen(this);
        fState = dsOpening;
        try {
            OpenCursor();
        } catch (...) {
            fState = dsInactive;
            fRecords.clear();
            if (!fPersistentFields)
                fFields.Clear();
            try {
                if (fProvider)
                    fProvider->CloseSource();
            } catch (...) {
            }
            throw;
        }
        fState = dsBrowse;
        // The first row becomes current, or none when nothing was read.
        setCurrent(fRecords.empty() ? -1 : 0);
        fBof = true;
        if (AfterOpen)
            AfterOpen(this);
        DoAfterScroll();
    } else {
        // A pending edit is cancelled, not posted, when closing.
        if (fState == dsEdit || fState == dsInsert)
            Cancel();
        fState = dsInactive;
        fRecords.clear();
        fRecords.shrink_to_fit();
        fCurrent = -1;
        fBof = fEof = true;
        if (!fPersistentFields)
            fFields.Clear();
        else
            clearBuffer();
        if (fProvider)
            fProvider->CloseSource();
    }
}

// Fields present before opening count as persistent: each must exist by name in the source, takes
// the source's origin when it has none, and maps to that column. Otherwise every source field is
// copied with an identity map.
void TClientDataSet::OpenCursor()
{
    if (!fProvider)
        DatabaseError(QStringLiteral("Missing data provider or data packet"), this);
    fRecords.clear();
    TFields defs;
    fProvider->OpenSource(defs);
    fPersistentFields = fFields.Count() > 0;
    fFieldMap.clear();
    if (fPersistentFields) {
        for (int i = 0; i < fFields.Count(); ++i) {
            TField *f = fFields.Field(i);
            TField *def = defs.FindField(f->FieldName());
            if (!def)
                DatabaseError(ResStringFmt(rsFieldNotFound, {f->FieldName()}), this);
            if (f->OriginTable().isEmpty())
                f->SetOrigin(def->OriginTable(), def->OriginField());
            fFieldMap.push_back(def->Index());
        }
    } else {
        for (int i = 0; i < defs.Count(); ++i) {
            fFields.AddCopyOf(*defs.Field(i));
            fFieldMap.push_back(i);
        }
    }
    // With 0 no row is read here and Next never fetches; other values read that many rows,
    // negatives all of them.
    if (fPacketRecords != 0)
        fProvider->GetRecords(fPacketRecords, fRecords, fNextId, !DisableStringTrim);
}

bool TClientDataSet::HasMoreRows() const
{
    return fProvider && Active() && !fProvider->SourceEof();
}

bool TClientDataSet::GetNextPacket()
{
    if (!HasMoreRows())
        return false;
    // True only when the call read at least one row.
    const int count = fPacketRecords > 0 ? fPacketRecords : -1;
    return fProvider->GetRecords(count, fRecords, fNextId, !DisableStringTrim) > 0;
}

void TClientDataSet::FetchAllRemaining()
{
    if (HasMoreRows())
        fProvider->GetRecords(-1, fRecords, fNextId, !DisableStringTrim);
}

void TClientDataSet::clearBuffer()
{
    for (int i = 0; i < fFields.Count(); ++i)
        fFields.Field(i)->RestoreValue(TFieldValue{TVariant::Null(), QByteArray(), 0});
}

// Fields whose mapped column the row lacks read Null; with no current row the buffers are cleared.
void TClientDataSet::loadCurrent()
{
    if (fCurrent < 0 || fCurrent >= static_cast<int>(fRecords.size())) {
        clearBuffer();
        return;
    }
    const TCachedRecord &rec = *fRecords[static_cast<size_t>(fCurrent)];
    for (int i = 0; i < fFields.Count(); ++i) {
        const size_t col = static_cast<size_t>(fFieldMap[static_cast<size_t>(i)]);
        fFields.Field(i)->RestoreValue(col < rec.Values.size() ? rec.Values[col] : TFieldValue{TVariant::Null(), {}, 0});
    }
}

void TClientDataSet::setCurrent(int index)
{
    fCurrent = index;
    // Both flags are true only for an empty set; callers set one of them afterwards.
    fEof = fRecords.empty();
    fBof = fRecords.empty();
    loadCurrent();
}

// The row's values as cached, one per field, all Null without a current row; these serve as the
// old values when resolving.
std::vector<TFieldValue> TClientDataSet::CurrentStoredValues() const
{
    std::vector<TFieldValue> values(static_cast<size_t>(fFields.Count()), TFieldValue{TVariant::Null(), {}, 0});
    if (fCurrent >= 0 && fCurrent < static_cast<int>(fRecords.size())) {
        const TCachedRecord &rec = *fRecords[static_cast<size_t>(fCurrent)];
        for (int i = 0; i < fFields.Count(); ++i) {
            const size_t col = static_cast<size_t>(fFieldMap[static_cast<size_t>(i)]);
            if (col < rec.Values.size())
                values[static_cast<size_t>(i)] = rec.Values[col];
        }
    }
    return values;
}

void TClientDataSet::DoAfterScroll()
{
    if (AfterScroll)
        AfterScroll(this);
}

bool TClientDataSet::CheckOpen() const
{
    if (!Active())
        DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"), this);
    return true;
}

void TClientDataSet::First()
{
    if (!CheckOpen())
        return;
    CheckBrowseMode();
    setCurrent(fRecords.empty() ? -1 : 0);
    fBof = true;
    DoAfterScroll();
}

void TClientDataSet::Last()
{
    if (!CheckOpen())
        return;
    CheckBrowseMode();
    // Every remaining row is read first, so the last cached row is the source's last row.
    FetchAllRemaining();
    setCurrent(static_cast<int>(fRecords.size()) - 1);
    fEof = true;
    DoAfterScroll();
}

void TClientDataSet::Next()
{
    if (!CheckOpen())
        return;
    CheckBrowseMode();
    if (fEof)
        return;
    // At the end of the cache another packet is read before Eof is decided.
    if (fCurrent + 1 >= static_cast<int>(fRecords.size()) && fPacketRecords != 0)
        GetNextPacket();
    if (fCurrent + 1 < static_cast<int>(fRecords.size())) {
        ++fCurrent;
        fBof = false;
        loadCurrent();
    } else {
        fEof = true;
    }
    // AfterScroll fires also when the position did not move.
    DoAfterScroll();
}

void TClientDataSet::Prior()
{
    if (!CheckOpen())
        return;
    CheckBrowseMode();
    if (fCurrent > 0) {
        --fCurrent;
        fEof = false;
        loadCurrent();
    } else {
        fBof = true;
    }
    DoAfterScroll();
}

int TClientDataSet::GetRecordCount() const
{
    return static_cast<int>(fRecords.size());
}

int TClientDataSet::GetRecNo() const
{
    // Record numbers are 1-based; -1 while inserting or without a current row.
    if (fState == dsInsert || fCurrent < 0)
        return -1;
    return fCurrent + 1;
}

void TClientDataSet::SetRecNo(int value)
{
    if (!CheckOpen())
        return;
    CheckBrowseMode();
    // Example: with packets of 50 and value 120, three packets bring 150 rows.
    while (value > static_cast<int>(fRecords.size()) && HasMoreRows())
        GetNextPacket();
    if (value < 1 || value > static_cast<int>(fRecords.size()))
        DatabaseError(QStringLiteral("Record %1 is beyond the end of the dataset").arg(value), this);
    setCurrent(value - 1);
    DoAfterScroll();
}

int TClientDataSet::indexOf(TBookmark bookmark) const
{
    // Bookmark 0 means none; the search is by id, so a bookmark survives inserts and deletes that
    // shift positions.
    if (bookmark == 0)
        return -1;
    for (size_t i = 0; i < fRecords.size(); ++i)
        if (fRecords[i]->Id == bookmark)
            return static_cast<int>(i);
    return -1;
}

TBookmark TClientDataSet::GetBookmark() const
{
    // No bookmark (0) while inserting, since the new row is not cached yet.
    if (!Active() || fCurrent < 0 || fCurrent >= static_cast<int>(fRecords.size()) || fState == dsInsert)
        return 0;
    return fRecords[static_cast<size_t>(fCurrent)]->Id;
}

bool TClientDataSet::BookmarkValid(TBookmark bookmark) const
{
    return Active() && indexOf(bookmark) >= 0;
}

void TClientDataSet::GotoBookmark(TBookmark bookmark)
{
    // A pending row is posted first: inserting it moves the rows after it.
    CheckBrowseMode();
    const int index = indexOf(bookmark);
    if (index < 0)
        DatabaseError(ResString(rsRecordNotFound), this);
    setCurrent(index);
    DoAfterScroll();
}

void TClientDataSet::FieldChanging(TField *field)
{
    (void)field;
    // Field values may change only in edit, insert or set-key state.
    if (fState != dsEdit && fState != dsInsert && fState != dsSetKey)
        DatabaseError(QStringLiteral("Dataset not in edit or insert mode"), this);
}

void TClientDataSet::Edit()
{
    if (fState == dsEdit || fState == dsInsert)
        return;
    if (!CheckOpen())
        return;
    // Editing an empty set starts an insert instead.
    if (fRecords.empty()) {
        Insert();
        return;
    }
    fState = dsEdit;
    InternalEdit();
}

void TClientDataSet::startInsert(bool append)
{
    if (!CheckOpen())
        return;
    CheckBrowseMode();
    // Appending reads all rows first so the new row lands after the source's last; Insert places
    // it at the current row, or at 0 without one.
    if (append)
        FetchAllRemaining();
    fInsertIndex = append ? static_cast<int>(fRecords.size()) : (fCurrent < 0 ? 0 : fCurrent);
    fState = dsInsert;
    clearBuffer();
    InternalInsert();
    if (OnNewRecord)
        OnNewRecord(this);
    if (AfterInsert)
        AfterInsert(this);
}

void TClientDataSet::Insert()
{
    startInsert(false);
}

void TClientDataSet::Append()
{
    startInsert(true);
}

bool TClientDataSet::InternalPost()
{
    const bool inserting = fState == dsInsert;
    // When ResolveRecord refuses, the cache stays as it was.
    if (!ResolveRecord(inserting ? ukInsert : ukModify, CurrentStoredValues()))
        return false;
    TCachedRecord *rec;
    if (inserting) {
        auto created = std::make_unique<TCachedRecord>();
        created->Id = fNextId++;
        // A new row holds the largest mapped column plus one values: a map {0, 3, 1} gives 4, and
        // unmapped columns stay Null.
        const size_t columns = fFieldMap.empty() ? 0 : static_cast<size_t>(*std::max_element(fFieldMap.begin(), fFieldMap.end()) + 1);
        created->Values.assign(columns, TFieldValue{TVariant::Null(), {}, 0});
        rec = created.get();
        // The index is clamped in case the cache shrank since the insert began.
        const int at = std::clamp(fInsertIndex, 0, static_cast<int>(fRecords.size()));
        fRecords.insert(fRecords.begin() + at, std::move(created));
        fCurrent = at;
    } else {
        rec = fRecords[static_cast<size_t>(fCurrent)].get();
    }
    for (int i = 0; i < fFields.Count(); ++i) {
        const size_t col = static_cast<size_t>(fFieldMap[static_cast<size_t>(i)]);
        if (col >= rec->Values.size())
            rec->Values.resize(col + 1);
        rec->Values[col] = fFields.Field(i)->SaveValue();
    }
    return true;
}

void TClientDataSet::Post()
{
    if (fState != dsEdit && fState != dsInsert)
        DatabaseError(QStringLiteral("Dataset not in edit or insert mode"), this);
    if (BeforePost)
        BeforePost(this);
    // When the change was not applied the set stays in edit or insert state.
    if (!InternalPost())
        return;
    fState = dsBrowse;
    fEof = fBof = false;
    loadCurrent();
}

void TClientDataSet::Cancel()
{
    if (fState != dsEdit && fState != dsInsert)
        return;
    fState = dsBrowse;
    InternalCancel();
    // The current index is kept within the rows that remain.
    setCurrent(fRecords.empty() ? -1 : std::clamp(fCurrent, 0, static_cast<int>(fRecords.size()) - 1));
}

void TClientDataSet::CheckBrowseMode()
{
    // Posting can fail, and then the caller's move does not happen.
    if (fState == dsEdit || fState == dsInsert)
        Post();
}

void TClientDataSet::Delete()
{
    if (!CheckOpen())
        return;
    // Deleting an unposted new row only cancels it; a pending edit is dropped before the stored
    // row is deleted.
    if (fState == dsInsert) {
        Cancel();
        return;
    }
    if (fRecords.empty() || fCurrent < 0)
        DatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"), this);
    if (fState == dsEdit)
        Cancel();
    if (!ResolveRecord(ukDelete, CurrentStoredValues()))
        return;
    fRecords.erase(fRecords.begin() + fCurrent);
    // Deleting the last cached row reads another packet so a following row can become current.
    if (fCurrent >= static_cast<int>(fRecords.size()) && HasMoreRows())
        GetNextPacket();
    setCurrent(fRecords.empty() ? -1 : std::min(fCurrent, static_cast<int>(fRecords.size()) - 1));
    DoAfterScroll();
}

// No check is made; the returned state is meant for RestoreState.
TDataSetState TClientDataSet::SetTempState(TDataSetState value)
{
    const TDataSetState old = fState;
    fState = value;
    return old;
}

void TClientDataSet::RestoreState(TDataSetState value)
{
    fState = value;
}
