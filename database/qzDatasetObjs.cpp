/*
 * Field and parameter helpers that read values with trimming and fallbacks, a
 * character-by-character Hungarian string comparison, and TqzClientDataset. TqzClientDataset is a
 * client dataset that tracks which fields of the edited record count as null and runs its own
 * Locate and Lookup scans. FieldChanged adds names to ActiveRecordNullSet or removes them,
 * InternalPost checks required fields against that set, and GetFieldIsNull reads it back through
 * FieldMarkedNull. Every Locate variant goes through locateFrom and then InternalLocate.
 * InternalLocate scans forward comparing key fields: strings go through HungarianCompareText, and
 * descending ORDER BY columns found by SetBackwardFields flip the nearest-match direction.
 */
#include "database/qzDatasetObjs.h"

#include "database/QzConnection.h"
#include "database/qzDbStructureInfo.h"
#include "foundation/qzBaseNoDbStringFuncs.h"
#include "foundation/qzLogger.h"
#include "foundation/qzNoDbNumberFuncs.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlResStrings.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <QCollator>
#include <QElapsedTimer>
#include <QLocale>

#include <cmath>

namespace {

// Every GetFieldAs* helper starts here, so a null field raises EDatabaseError instead of being
// dereferenced.
const TField *Checked(const TField *field)
{
    if (!field)
        throw EDatabaseError(QStringLiteral("No field given"));
    return field;
}

bool IsFloatField(TFieldType type)
{
    return type == ftFloat || type == ftCurrency || type == ftBCD || type == ftFMTBcd || type == ftExtended
           || type == ftSingle;
}

// The platform's string field class and its descendants (wide strings, GUIDs).
bool IsStringFieldClass(TFieldType type)
{
    return IsStringFieldType(type) || type == ftGuid;
}

} // namespace

TVariant GetFieldAsVariant(const TField *field)
{
    Checked(field);
    // Only non-null string fields are altered, losing their trailing blanks. Nulls and other types
    // pass through unchanged.
    if (IsStringFieldType(field->DataType()) && !field->IsNull())
        return TVariant::FromString(TrimRight(field->AsVariant().AsString()));
    return field->AsVariant();
}

QString GetFieldAsString(const TField *field)
{
    Checked(field);
    // A null or empty variant gives an empty QString. Non-string fields use the field's own text
    // conversion.
    if (IsStringFieldClass(field->DataType())) {
        const TVariant v = GetFieldAsVariant(field);
        return v.IsEmptyOrNull() ? QString() : v.AsString();
    }
    return field->AsString();
}

int GetFieldAsInteger(const TField *field)
{
    Checked(field);
    // Float-like fields go through the variant's integer conversion. Every other type is read as
    // text through TrimStrToInt.
    if (IsFloatField(field->DataType()))
        return TVariant::FromDouble(GetFieldAsFloat(field)).AsInteger();  // halves to even; out of range raises
    return TrimStrToInt(field->AsString());
}

double GetFieldAsFloat(const TField *field)
{
    Checked(field);
    if (IsStringFieldType(field->DataType())) {
        double v;
        // Text that does not parse yields 0 instead of raising. For example, "abc" gives 0.
        return TryStrToFloat(GetFieldAsString(field), v, FormatSettings) ? v : 0;
    }
    return field->AsFloat();
}

bool GetFieldIsNull(const TField *field)
{
    Checked(field);
    // A field also counts as null when its dataset marks it. For example, TqzClientDataset marks
    // an empty string so it counts as null.
    if (field->IsNull())
        return true;
    return field->DataSet() && field->DataSet()->FieldMarkedNull(field);
}

TField *FindFieldInList(const TFields &fields, const QString &name)
{
    return fields.FindField(name);
}

TField *FindFieldByName(const TDataSet *dataSet, const QString &name)
{
    if (!dataSet)
        return nullptr;
    // Regular fields are searched before aggregate fields, so a regular field wins when names
    // clash.
    if (TField *f = FindFieldInList(dataSet->Fields(), name))
        return f;
    return FindFieldInList(dataSet->AggFields(), name);
}

TField *GetFieldByName(const TDataSet *dataSet, const QString &name)
{
    if (Trim(name).isEmpty())
        return nullptr;
    if (TField *f = FindFieldByName(dataSet, name))
        return f;
    // A name ending in a digit or one of "+,-." is retried with an underscore before that
    // character, so "AMOUNT2" also tries "AMOUNT_2". A blank name returns nullptr, and any other
    // miss reports rsFieldNotFound.
    const QChar last = name.back();
    if (last.isDigit() || QStringLiteral("+,-.").contains(last)) {
        const QString second = name.left(name.size() - 1) + QLatin1Char('_') + last;
        if (TField *f = FindFieldByName(dataSet, second))
            return f;
    }
    DatabaseError(ResStringFmt(rsFieldNotFound, {name}), dataSet);
}

int IndexOfFieldName(const TDataSet *dataSet, const QString &name)
{
    if (!dataSet)
        return -1;
    // Names compare trimmed and upper-cased. Only Fields is searched, not AggFields. The result is
    // the position in Fields, or -1.
    const QString key = TrimUpper(name);
    const TFields &fields = dataSet->Fields();
    for (int i = 0; i < fields.Count(); ++i)
        if (TrimUpper(fields[i]->FieldName()) == key)
            return i;
    return -1;
}

int FieldIndexIfActive(const TDataSet *dataSet, const QString &name)
{
    // A null or closed dataset gives -1 before any field is searched.
    if (!dataSet || !dataSet->Active())
        return -1;
    return IndexOfFieldName(dataSet, name);
}

void AddColumnValuesToList(TDataSet *dataSet, const QString &fieldName, QStringList &list, bool clearFirst)
{
    if (clearFirst)
        list.clear();
    // The field is resolved once, and the scan starts at the current row, not the first. It leaves
    // the dataset at Eof.
    const TField *field = GetFieldByName(dataSet, fieldName);
    while (!dataSet->Eof()) {
        list.append(GetFieldAsString(field));
        dataSet->Next();
    }
}

QString GetParamAsString(const TParam *param)
{
    return param->AsString();
}

int GetParamAsInteger(const TParam *param)
{
    return param->AsInteger();
}

bool GetParamAsBoolean(const TParam *param)
{
    return GetParamAsInteger(param) != 0;
}

void SetParamAsInteger(TParam *param, int value)
{
    // A parameter declared smallint receives a 16-bit variant so that its declared type is kept;
    // all others receive a plain integer.
    if (param->DataType() == ftSmallint)
        param->SetValue(TVariant::FromSmallInt(static_cast<qint16>(value)));
    else
        param->SetValue(TVariant::FromInteger(value));
}

void SetParamAsString(TParam *param, const QString &text)
{
    param->SetValue(TVariant::FromString(text));
}

QString NormalizeParamName(const QString &name)
{
    // Names are trimmed and upper-cased, then passed through StripAffix for a single quote and
    // then a double quote, before IndexOfParamName compares them.
    QString s = TrimUpper(name);
    s = StripAffix(QStringLiteral("'"), s);
    return StripAffix(QStringLiteral("\""), s);
}

int IndexOfParamName(const TParams &params, const QString &name)
{
    const QString key = NormalizeParamName(name);
    for (int i = 0; i < params.Count(); ++i)
        if (NormalizeParamName(params[i]->Name()) == key)
            return i;
    return -1;
}

void ClearNonDataFieldDefaults(TDataSet *dataSet)
{
    TFields &fields = dataSet->Fields();
    for (int i = 0; i < fields.Count(); ++i) {
        TField *f = fields[i];
        // Data fields are skipped. Every other kind loses its default expression, and calculated
        // fields are flagged Calculated again.
        if (f->FieldKind() == fkData)
            continue;
        f->SetDefaultExpression(QString());
        if (f->FieldKind() == fkCalculated)
            f->SetCalculated(true);
    }
}

TDataFieldCategory FieldTypeToDataFieldCategory(TFieldType fieldType)
{
    // Types not listed here, including ftMemo (unlike ftWideMemo), ftGuid and blobs, fall into
    // dfcUnknown.
    switch (fieldType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    case ftWideMemo:
        return dfcString;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint:
    case ftFMTBcd:
    case ftLongWord:
    case ftShortint:
    case ftByte:
    case ftExtended:
    case ftSingle:
        return dfcNumeric;
    case ftBoolean:
        return dfcBoolean;
    case ftDate:
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp:
    case ftTimeStampOffset:
        return dfcDate;
    case ftTime:
        return dfcTime;
    default:
        return dfcUnknown;
    }
}

QString DataFieldCategoryName(int category)
{
    static const char *const names[] = {"dfcUnknown", "dfcString", "dfcNumeric", "dfcDate", "dfcTime", "dfcBoolean"};
    // The names array follows the enum order from dfcUnknown to dfcBoolean; an out-of-range
    // category gives an empty string.
    if (category < dfcUnknown || category > dfcBoolean)
        return QString();
    return QString::fromLatin1(names[category]);
}

// ---- Hungarian alphabetical order -------------------------------------------------------------

TqzLogger *LocateLogger = nullptr;

namespace {

// The second letter of a recognised digraph is overwritten with kDigraphMark, so words with the
// same first letter differ at that position. kLongMark is inserted after an i split from a long í.
const QChar kDigraphMark(0x017D);
const QChar kLongMark(0x02D9);

const QCollator &HungarianCollator()
{
    // A thread_local static gives each thread one case-sensitive collator, built on first use.
    static thread_local const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Hungarian, QLocale::Hungary));
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    return collator;
}

int Sign(int v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// Marks the second letter of a digraph at 1-based position p.
void MarkDigraph(QString &s, qsizetype p, const QStringList &digraphs)
{
    // The bounds check stops a digraph at the last character; s.mid(p - 1, 2) is the pair starting
    // at 1-based position p.
    if (p < s.size() && digraphs.contains(s.mid(p - 1, 2)))
        s[p] = kDigraphMark;
}

// Turns a long í at 1-based position p into i and the long mark; true when it did.
bool SplitLongI(QString &s, qsizetype p)
{
    const QChar c = s.at(p - 1);
    if (c == QChar(0x00CD) || c == QChar(0x00ED)) {
        s[p - 1] = c == QChar(0x00CD) ? QLatin1Char('I') : QLatin1Char('i');
        s.insert(p, kLongMark);
        return true;
    }
    return false;
}

} // namespace

int HungarianCompareStr(const QString &s1, const QString &s2)
{
    static const QStringList mixed = {QStringLiteral("cs"), QStringLiteral("Cs"), QStringLiteral("gy"),
                                      QStringLiteral("Gy"), QStringLiteral("ly"), QStringLiteral("Ly"),
                                      QStringLiteral("ny"), QStringLiteral("Ny"), QStringLiteral("sz"),
                                      QStringLiteral("Sz"), QStringLiteral("ty"), QStringLiteral("Ty"),
                                      QStringLiteral("zs"), QStringLiteral("Zs")};
    static const QStringList upper = {QStringLiteral("CS"), QStringLiteral("GY"), QStringLiteral("LY"),
                                      QStringLiteral("NY"), QStringLiteral("SZ"), QStringLiteral("TY"),
                                      QStringLiteral("ZS")};
    const QCollator &collator = HungarianCollator();
    QString a = s1;
    QString b = s2;
    // Only the first min(length) characters are compared one by one. n grows by one each time a
    // long í is split, because both strings then grow by one.
    qsizetype n = std::min(a.size(), b.size());
    qsizetype p = 0;
    int result = 0;
    while (n >= 1) {
        ++p;
        MarkDigraph(a, p, mixed);
        MarkDigraph(b, p, mixed);
        MarkDigraph(a, p, upper);
        MarkDigraph(b, p, upper);
        const bool longA = SplitLongI(a, p);
        const bool longB = SplitLongI(b, p);
        // The side without a long í gets a space at the same spot, keeping positions aligned.
        // Because a space sorts first, "ír" beats "ir": at position 2 the long mark meets the
        // space, giving +1.
        if (longA && !longB)
            b.insert(p, QLatin1Char(' '));
        else if (longB && !longA)
            a.insert(p, QLatin1Char(' '));
        if (longA || longB)
            ++n;
        const QChar ca = a.at(p - 1);
        const QChar cb = b.at(p - 1);
        // The order of tests matters: equal characters, then spaces (always lowest), then '+' and
        // '_' by raw code unit, then the Hungarian collator on the single characters.
        if (ca == cb)
            result = 0;
        else if (ca == QLatin1Char(' '))
            result = -1;
        else if (cb == QLatin1Char(' '))
            result = 1;
        else if (ca == QLatin1Char('+') || ca == QLatin1Char('_') || cb == QLatin1Char('+') || cb == QLatin1Char('_'))
            result = Sign(static_cast<int>(ca.unicode()) - static_cast<int>(cb.unicode()));
        else
            result = Sign(collator.compare(QString(ca), QString(cb)));
        // The first differing position ends the loop, and so does reaching the last compared
        // position.
        if (result != 0 || p == n)
            break;
    }
    // If every compared position is equal, the shorter string is smaller and p moves one past the
    // end. For example, "ab" vs "abc" gives -1 × 3 = -3.
    if (result == 0 && p == n) {
        if (b.size() < a.size())
            result = 1;
        else if (b.size() > a.size())
            result = -1;
        ++p;
    }
    // The sign gives the order and the magnitude gives the 1-based position of the first
    // difference. In the "ír"/"ir" example the result is 2.
    result *= static_cast<int>(p);
    // A full tie is broken by the collator on the whole marked strings, giving -1, 0 or 1.
    if (result == 0)
        result = Sign(collator.compare(a, b));
    return result;
}

int HungarianCompareText(const QString &s1, const QString &s2)
{
    // The comparison first ignores case by upper-casing both strings; only if they are equal does
    // it compare them case-sensitively.
    const int result = HungarianCompareStr(UpperCaseUnits(s1), UpperCaseUnits(s2));
    return result != 0 ? result : HungarianCompareStr(s1, s2);
}

// ---- TqzClientDataset ----------------------------------------------------------------------------

namespace {

// Names compare trimmed and upper-cased.
bool ListContains(const QStringList &list, const QString &name)
{
    return IndexOfTrimUpper(list, name) >= 0;
}

void ListRemove(QStringList &list, const QString &name)
{
    // The loop repeats until no entry matches, so it removes every duplicate, not just the first.
    for (int i; (i = IndexOfTrimUpper(list, name)) >= 0;)
        list.removeAt(i);
}

void ListAdd(QStringList &list, const QString &name)
{
    // ListAdd never adds a name that is already present under the trimmed, upper-cased comparison.
    if (!ListContains(list, name))
        list << name;
}

const QString CrLf = QStringLiteral("\r\n");

} // namespace

TqzClientDataset::TqzClientDataset()
{
    // Records are fetched in packets of 5 by default; fetchAll raises this only for the length of
    // its loop.
    SetPacketRecords(5);
}

TqzClientDataset::~TqzClientDataset() = default;

void TqzClientDataset::addfieldEmptyIsNotNull(const QString &fieldname)
{
    ListAdd(EmptyIsNotNullList, fieldname);
}

void TqzClientDataset::RemovefieldEmptyIsNotNull(const QString &fieldname)
{
    ListRemove(EmptyIsNotNullList, fieldname);
}

bool TqzClientDataset::IsFieldInEmptyIsNotNullList(const QString &fieldname) const
{
    return ListContains(EmptyIsNotNullList, fieldname);
}

bool TqzClientDataset::IsfieldInNullList(const QString &fieldname) const
{
    return ListContains(ActiveRecordNullSet, fieldname);
}

int TqzClientDataset::GetRecordCount() const
{
    // A closed dataset reports 0 instead of calling the base class.
    return Active() ? TClientDataSet::GetRecordCount() : 0;
}

int TqzClientDataset::GetRecNo() const
{
    return Active() ? TClientDataSet::GetRecNo() : 0;
}

void TqzClientDataset::SetRecNo(int value)
{
    // When CheckOpen fails the call does nothing.
    if (!CheckOpen())
        return;
    try {
        TClientDataSet::SetRecNo(value);
    } catch (const std::exception &e) {
        const QString message = ExceptionMessage(e);
        // Errors whose message contains "end" are swallowed. Others are rethrown as a plain
        // Exception carrying only the message.
        if (!message.contains(QLatin1String("end")))
            throw Exception(message);
    }
}

bool TqzClientDataset::BookmarkValid(TBookmark bookmark) const
{
    // An empty dataset rejects every bookmark without asking the base class.
    if (GetRecordCount() == 0)
        return false;
    return TClientDataSet::BookmarkValid(bookmark);
}

bool TqzClientDataset::FieldMarkedNull(const TField *field) const
{
    // This is the hook GetFieldIsNull consults, so an empty string field edited here reads as
    // null.
    return IsfieldInNullList(field->FieldName());
}

void TqzClientDataset::FieldChanged(TField *field)
{
    const QString name = field->FieldName();
    // Fields in EmptyIsNotNullList never enter the null set, so an empty string counts as a value
    // for them.
    if (IsFieldInEmptyIsNotNullList(name))
        return;
    // Both a real null and an empty string in a string field mark the field. Any other value
    // removes the mark.
    const bool empty = field->IsNull()
                       || (IsStringFieldType(field->DataType()) && field->AsVariant().AsString().isEmpty());
    if (empty)
        ListAdd(ActiveRecordNullSet, name);
    else
        ListRemove(ActiveRecordNullSet, name);
}

// Edit, Insert and Cancel each reset the null set, so marks never carry over to another record.
void TqzClientDataset::InternalEdit()
{
    ActiveRecordNullSet.clear();
}

void TqzClientDataset::InternalInsert()
{
    ActiveRecordNullSet.clear();
}

void TqzClientDataset::InternalCancel()
{
    ActiveRecordNullSet.clear();
}

bool TqzClientDataset::InternalPost()
{
    // Checked before the row store or the database sees the row.
    for (const QString &name : QStringList(ActiveRecordNullSet)) {
        // A required, writable data field that is null or marked (for example holding "") stops
        // the post. OnFocusField first receives the field, and then rsFieldRequired is raised.
        TField *field = GetFieldByName(this, name);
        if (!field)
            DatabaseError(ResStringFmt(rsFieldNotFound, {name}), this);
        if (field->Required() && !field->ReadOnly() && field->FieldKind() == fkData
            && (field->IsNull() || IsfieldInNullList(name))) {
            if (OnFocusField)
                OnFocusField(field);
            throw EDatabaseError(ResStringFmt(rsFieldRequired, {field->FieldName()}));
        }
    }
    // The marks are cleared only after the base post succeeds, so a failed post keeps them for the
    // next attempt.
    if (!TClientDataSet::InternalPost())
        return false;
    ActiveRecordNullSet.clear();
    return true;
}

void TqzClientDataset::fetchAll()
{
    if (!Active())
        return;
    // Remaining packets are fetched 5000 records at a time, and the previous packet size is
    // restored on both exit paths.
    const int saved = PacketRecords();
    SetPacketRecords(5000);
    try {
        while (GetNextPacket()) {
        }
    } catch (...) {
        SetPacketRecords(saved);
        throw;
    }
    SetPacketRecords(saved);
}

int TqzClientDataset::fieldIndex(const QString &str) const
{
    return FieldIndexIfActive(this, str);
}

bool TqzClientDataset::hasAllFields(const QString &fieldsStr) const
{
    // A dataset with no fields never has them all.
    if (fFields.Count() == 0)
        return false;
    QString text = fieldsStr;
    // Both ';' and ',' separate names, and blank items are dropped, so "id; name," checks ID and
    // NAME. A list with no names gives false.
    text.replace(QLatin1Char(';'), QLatin1Char(','));
    QStringList names;
    for (const QString &item : text.split(QLatin1Char(',')))
        if (!TrimUpper(item).isEmpty())
            names << TrimUpper(item);
    if (names.isEmpty())
        return false;
    for (const QString &name : names)
        if (IndexOfFieldName(this, name) < 0)
            return false;
    return true;
}

QString TqzClientDataset::getActiveRecordDataStr(const QString &fieldNames) const
{
    QString result;
    try {
        // Each value is followed by CR LF. Listed fields are read by name; otherwise every field
        // is read in order. Any error ends silently with the text built so far.
        if (!Trim(fieldNames).isEmpty()) {
            QString lines = fieldNames;
            // Commas become line breaks so that SplitListText yields one field name per line.
            lines.replace(QLatin1Char(','), CrLf);
            for (const QString &name : SplitListText(Trim(lines)))
                result += GetFieldAsString(GetFieldByName(this, name)) + CrLf;
        } else {
            for (int i = 0; i < fFields.Count(); ++i)
                result += GetFieldAsString(fFields.Field(i)) + CrLf;
        }
    } catch (...) {
    }
    return result;
}

QString TqzClientDataset::getStateStr() const
{
    static const char *const names[] = {"dsInactive", "dsBrowse",     "dsEdit",     "dsInsert",       "dsSetKey",
                                        "dsCalcFields", "dsFilter",   "dsNewValue", "dsOldValue",     "dsCurValue",
                                        "dsBlockRead",  "dsInternalCalc", "dsOpening"};
    const int state = State();
    // The names array is indexed in the order of the state values up to dsOpening; anything
    // outside gives a fixed message.
    if (state < 0 || state > dsOpening)
        return QStringLiteral("UNKNOWN DATASET STATE");
    return QString::fromLatin1(names[state]);
}

QString TqzClientDataset::quoteidentifier(int sqlDialect, const QString &s)
{
    // Dialect 1 does not quote: the name is trimmed and upper-cased.
    if (sqlDialect == 1)
        return UpperCaseUnits(Trim(s));
    // Other dialects double any embedded quote and wrap the name, so my"col becomes "my""col".
    QString quoted = s;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void TqzClientDataset::addFieldsByStr(const QString &tableName, const QString &fieldEnumeration)
{
    // A blank argument, or a connection without structure information, makes the call a no-op; an
    // open dataset raises instead.
    if (Trim(tableName).isEmpty() || Trim(fieldEnumeration).isEmpty())
        return;
    if (Active())
        DatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"), this);
    TqzConnection *db = Database();
    if (!db || !db->DbStructureInfo())
        return;
    // Each name is trimmed and upper-cased, skipped if the field already exists, and created only
    // when the table has it.
    for (const QString &item : fieldEnumeration.split(QLatin1Char(','))) {
        const QString name = TrimUpper(item);
        if (fFields.FindField(name))
            continue;
        if (db->DbStructureInfo()->isTableFieldExists(tableName, name))
            db->DbStructureInfo()->createTField(fFields, tableName, name);
    }
}

// ---- record search ----------------------------------------------------------------------------

void TqzClientDataset::SetBackwardFields(const QString &SQLText)
{
    const QString upper = UpperCaseAscii(SQLText);
    // The last ORDER BY is used, and the upper-cased copy keeps the positions valid for mid.
    const qsizetype at = upper.lastIndexOf(QLatin1String("ORDER BY"));
    if (at < 0)
        return;
    // The offset skips the 8 characters of "ORDER BY" plus one more.
    QString list = upper.mid(at + 8 + 1);
    const qsizetype semicolon = list.lastIndexOf(QLatin1Char(';'));
    if (semicolon >= 0)
        list.remove(semicolon, 100);
    list = Trim(list) + QLatin1Char(',');
    const QStringList items = list.split(QLatin1Char(','));
    // Bit i is set when the i-th ORDER BY item, with any table prefix dropped, contains DESC. For
    // "ORDER BY T.A, B DESC" only bit 1 is set. The appended comma gives a final empty item.
    for (qsizetype i = 0; i < items.size() && i <= 255; ++i) {
        QString item = items.at(i);
        const qsizetype dot = item.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            item = item.mid(dot + 1);
        if (item.contains(QLatin1String("DESC")))
            backwardfields.set(static_cast<size_t>(i));
    }
}

namespace {

// The value converted to the key's kind; false when it does not convert.
bool ConvertToKind(const TVariant &value, const TVariant &key, TVariant &converted)
{
    try {
        // The key's kind sets the target. Integer kinds widen to Int64, and Double and Currency
        // become double, matching Normalized.
        switch (key.VarType()) {
        case TVarType::SmallInt:
        case TVarType::Integer:
        case TVarType::Int64:
        case TVarType::Byte:
            converted = TVariant::FromInt64(value.AsInt64());
            return true;
        case TVarType::Double:
        case TVarType::Currency:
            converted = TVariant::FromDouble(value.AsDouble());
            return true;
        case TVarType::Date:
            converted = TVariant::FromDate(value.AsDate());
            return true;
        case TVarType::Boolean:
            converted = TVariant::FromBoolean(value.AsBoolean());
            return true;
        case TVarType::String:
            converted = TVariant::FromString(value.AsString());
            return true;
        default:
            converted = value;
            return true;
        }
    } catch (...) {
        // A value that cannot be converted to the key's kind makes the row a non-match rather than
        // an error.
        return false;
    }
}

// The key in the same kind as a converted value, for comparing.
TVariant Normalized(const TVariant &key)
{
    // The key is widened the same way as the converted value, so CompareVariants sees Int64 or
    // double on both sides.
    switch (key.VarType()) {
    case TVarType::SmallInt:
    case TVarType::Integer:
    case TVarType::Byte:
        return TVariant::FromInt64(key.AsInt64());
    case TVarType::Currency:
        return TVariant::FromDouble(key.AsDouble());
    default:
        return key;
    }
}

int CompareVariants(const TVariant &a, const TVariant &b)
{
    // If either side is a string, both are compared as text by code unit.
    if (a.IsString() || b.IsString())
        return Sign(QString::compare(a.AsString(), b.AsString()));
    if (a.VarType() == TVarType::Int64 && b.VarType() == TVarType::Int64) {
        // Exact: a double holds whole numbers only up to 2^53.
        const qint64 x = a.AsInt64();
        const qint64 y = b.AsInt64();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const double x = a.AsDouble();
    const double y = b.AsDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

QString KeyValuesText(const QList<TVariant> &values)
{
    // The text is built for the locate log. For example, values 5 and null give ("5" NULL ).
    QString text = QStringLiteral("(");
    for (const TVariant &v : values) {
        if (v.IsEmptyOrNull()) {
            text += QStringLiteral(" NULL ");
            continue;
        }
        try {
            text += QLatin1Char('"') + v.AsString() + QLatin1Char('"');
        } catch (const std::exception &e) {
            text += QStringLiteral(" >>>EXCEPTION>>> ") + ExceptionMessage(e);
            // The first value that fails to convert appends the error text and ends the list.
            break;
        }
    }
    return text + QLatin1Char(')');
}

} // namespace

bool TqzClientDataset::InternalLocate(const QString &KeyFields, const QList<TVariant> &KeyValues,
                                      TLocateOptions Options, bool &NearestResult)
{
    QString sqlText;
    // Only when searchSqlText yields SQL text are descending columns read and AfterScroll
    // detached, so the scan's Next calls do not fire it on every row.
    const bool isQuery = searchSqlText(sqlText);
    std::function<void(TDataSet *)> heldScroll;
    if (isQuery) {
        SetBackwardFields(sqlText);
        heldScroll = AfterScroll;
        AfterScroll = nullptr;
    }
    // restore runs on both the normal path and the exception path. It clears the descending bits
    // so they never leak into the next locate.
    auto restore = [&] {
        backwardfields.reset();
        if (isQuery)
            AfterScroll = heldScroll;
    };

    bool found = false;
    try {
        std::vector<TField *> keyFields;
        for (const QString &name : KeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            keyFields.push_back(FieldByName(Trim(name)));
        // The starting row is saved so that a failed search can return to it.
        const TBookmark bookmark = GetBookmark();
        std::vector<TVariant> keys(keyFields.size(), TVariant::Null());
        if (!Eof()) {
            for (size_t k = 0; k < keyFields.size(); ++k) {
                // A single key value is compared with every key field. Otherwise values pair up by
                // position, and missing ones become null. With "A;B" and one value 5, both fields
                // are compared with 5.
                TVariant key = KeyValues.size() == 1 ? KeyValues.first()
                               : static_cast<qsizetype>(k) < KeyValues.size() ? KeyValues.at(static_cast<qsizetype>(k))
                                                                               : TVariant::Null();
                // For case-insensitive string fields the key is upper-cased once here; row values
                // are upper-cased inside rowPasses.
                if ((Options & loCaseInsensitive) && !key.IsEmptyOrNull() && IsStringFieldType(keyFields[k]->DataType()))
                    key = TVariant::FromString(UpperCaseUnits(key.AsString()));
                keys[k] = key;
            }
        }
        // NearestResult serves as both input and output: on entry it asks for nearest mode, and on
        // exit it reports that the stop was not an exact match.
        const bool nearest = NearestResult;
        NearestResult = false;

        auto rowPasses = [&]() {
            for (size_t k = 0; k < keyFields.size(); ++k) {
                TField *field = keyFields[k];
                const TVariant &key = keys[k];
                const TVariant value = GetFieldAsVariant(field);
                // A null row value matches only a null key, and a null key matches nothing else.
                if (value.IsEmptyOrNull()) {
                    if (key.IsEmptyOrNull())
                        continue;
                    return false;
                }
                if (key.IsEmptyOrNull())
                    return false;
                TVariant converted;
                if (!ConvertToKind(value, key, converted))
                    return false;
                // A partial key compares only the key's length of row text, so key "KOV" matches
                // "KOVÁCS". Trailing blanks are trimmed first.
                if (IsStringFieldType(field->DataType())) {
                    QString text = TrimRight(converted.AsString());
                    if (Options & loCaseInsensitive)
                        text = UpperCaseUnits(text);
                    const QString keyText = key.AsString();
                    if (Options & loPartialKey)
                        text = text.left(keyText.size());
                    const int cmp = HungarianCompareText(text, keyText);
                    // Nearest mode for strings needs loPartialKey as well. The first row at or
                    // above the key is accepted, and any row above it is flagged inexact.
                    if (!nearest || !(Options & loPartialKey)) {
                        if (cmp != 0)
                            return false;
                    } else {
                        if (cmp < 0)
                            return false;
                        if (cmp > 0)
                            NearestResult = true;
                    }
                } else {
                    // cmp > 0 means the key is greater than the row value. In nearest mode an
                    // ascending column rejects rows below the key and a descending column rejects
                    // rows above it.
                    const int cmp = CompareVariants(Normalized(key), converted);
                    if (!nearest) {
                        if (cmp != 0)
                            return false;
                    } else {
                        const bool descending = k < backwardfields.size() && backwardfields.test(k);
                        if (descending ? cmp < 0 : cmp > 0)
                            return false;
                        if (cmp != 0)
                            NearestResult = true;
                    }
                }
            }
            return true;
        };

        // The scan starts from wherever the caller placed the cursor: First, Next or the current
        // row.
        while (!Eof()) {
            if (rowPasses()) {
                found = true;
                break;
            }
            Next();
        }
        // A nearest stop keeps the cursor on that row. Only a complete miss returns to the
        // starting row.
        if (!found && !NearestResult && BookmarkValid(bookmark))
            GotoBookmark(bookmark);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    if (isQuery && AfterScroll)
        AfterScroll(this);
    // Only an exact match returns true. After AfterScroll has fired once for the final row, the
    // caller sees a nearest row as false with NearestResult set.
    return found && !NearestResult;
}

bool TqzClientDataset::locateFrom(const QString &KeyFields, const QList<TVariant> &KeyValues,
                                  TLocateOptions Options, bool iNearestResult, bool fromNext, const char *logName)
{
    QElapsedTimer timer;
    timer.start();
    // Controls stay disabled during the scan and are re-enabled on both exit paths.
    DisableControls();
    bool result = false;
    bool nearest = iNearestResult;
    try {
        const TBookmark bookmark = GetBookmark();
        // LocateNext starts one row past the current one, so repeated calls step through
        // successive matches.
        if (fromNext)
            Next();
        else
            First();
        result = InternalLocate(KeyFields, KeyValues, Options, nearest);
        // A zero bookmark is not restored; a nearest stop stays where it is.
        if (!result && !nearest && bookmark != 0 && BookmarkValid(bookmark))
            GotoBookmark(bookmark);
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
    // When a logger is set, each call logs its name, the elapsed milliseconds, the dataset name,
    // the keys, the values and the options.
    if (LocateLogger) {
        QString options = QStringLiteral("[");
        if (Options & loCaseInsensitive)
            options += QStringLiteral(" loCaseInsensitive ");
        if (Options & loPartialKey)
            options += QStringLiteral(" loPartialKey ");
        options += QStringLiteral("]\tnearestResult = ") + (iNearestResult ? QStringLiteral("True") : QStringLiteral("False"));
        LocateLogger->logTime(QString::fromLatin1(logName) + QLatin1Char('\t') + QString::number(timer.elapsed())
                              + QStringLiteral(" ms\t")
                              + QStringLiteral("DatasetName = %1     keyFields = %2     keyValues = %3     options = %4")
                                    .arg(Name(), KeyFields, KeyValuesText(KeyValues), options));
    }
    return result;
}

bool TqzClientDataset::Locate(const QString &KeyFields, const QList<TVariant> &KeyValues, TLocateOptions Options)
{
    // This plain Locate is an exact search from the first row.
    return locateFrom(KeyFields, KeyValues, Options, false, false, "Locate (2)");
}

bool TqzClientDataset::Locate(const QString &KeyFields, const QList<TVariant> &KeyValues, TLocateOptions Options,
                              bool iNearestResult)
{
    return locateFrom(KeyFields, KeyValues, Options, iNearestResult, false, "Locate (1)");
}

bool TqzClientDataset::LocateNearest(const QString &KeyFields, const QList<TVariant> &KeyValues,
                                     TLocateOptions Options)
{
    // This is an exact-or-nearest search from the first row; it returns true only on an exact
    // match.
    return Locate(KeyFields, KeyValues, Options, true);
}

bool TqzClientDataset::LocateNext(const QString &KeyFields, const QList<TVariant> &KeyValues, TLocateOptions Options)
{
    // The exact search continues after the current row.
    return locateFrom(KeyFields, KeyValues, Options, false, true, "LocateNext");
}

TVariant TqzClientDataset::Lookup(const QString &KeyFields, const QList<TVariant> &KeyValues,
                                  const QString &ResultFields)
{
    TVariant result = TVariant::Null();
    DisableControls();
    const TBookmark bookmark = GetBookmark();
    try {
        // Lookup always scans from the first row with no options. Because it returns to the saved
        // bookmark, the cursor appears not to move.
        First();
        bool nearest = false;
        // ResultFields is read as one trimmed field name. A blank name, or no match, leaves the
        // result Null.
        if (InternalLocate(KeyFields, KeyValues, 0, nearest) && !Trim(ResultFields).isEmpty())
            result = GetFieldAsVariant(FieldByName(Trim(ResultFields)));
    } catch (...) {
        if (bookmark != 0 && BookmarkValid(bookmark))
            GotoBookmark(bookmark);
        EnableControls();
        throw;
    }
    // The bookmark is restored only when it is non-zero and still valid.
    if (bookmark != 0 && BookmarkValid(bookmark))
        GotoBookmark(bookmark);
    EnableControls();
    return result;
}
