/*
 * TIniFile holds the file as a list of text lines in a cached TContent. Content() reloads that
 * cache whenever the file's disk stamp changes, except while collected changes are still waiting
 * to be written. Reads search the lines. Each write copies the content, edits the copy and passes
 * it to Save. Save either replaces the file atomically through QSaveFile or, between BeginUpdate
 * and UpdateFile, only replaces the cache and marks it pending.
 */
#include "platform/ini/iniFile.h"

#include "platform/rtl/rtlCodePage1250.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <sys/stat.h>

namespace {

const QByteArray Utf8Bom("\xEF\xBB\xBF", 3);
const QByteArray Utf16LeBom("\xFF\xFE", 2);
const QByteArray Utf16BeBom("\xFE\xFF", 2);

// How the file is stored; it is written back the same way.
enum class TIniEncoding { Cp1250, Utf8, Utf16Le, Utf16Be };

// Code page 1250 has no mark. The empty result makes DecodeIniBytes strip nothing.
QByteArray BomOf(TIniEncoding encoding)
{
    switch (encoding) {
    case TIniEncoding::Utf8:
        return Utf8Bom;
    case TIniEncoding::Utf16Le:
        return Utf16LeBom;
    case TIniEncoding::Utf16Be:
        return Utf16BeBom;
    default:
        return QByteArray();
    }
}

// Cp1250 would fall to UTF-8 here, but both callers handle it before calling.
QStringConverter::Encoding ConverterOf(TIniEncoding encoding)
{
    switch (encoding) {
    case TIniEncoding::Utf16Le:
        return QStringConverter::Utf16LE;
    case TIniEncoding::Utf16Be:
        return QStringConverter::Utf16BE;
    default:
        return QStringConverter::Utf8;
    }
}

// The file's text. A file that is not text in the encoding its byte-order mark
// names (or, without a mark, holds NUL bytes as UTF-16 or binary data would)
// raises rather than reading as a file without settings.
QString DecodeIniBytes(const QString &fileName, const QByteArray &bytes, TIniEncoding &encoding)
{
    // Without a mark the text is taken as code page 1250, where ok stays true, so only the NUL
    // test below can reject it.
    encoding = TIniEncoding::Cp1250;
    if (bytes.startsWith(Utf8Bom))
        encoding = TIniEncoding::Utf8;
    else if (bytes.startsWith(Utf16LeBom))
        encoding = TIniEncoding::Utf16Le;
    else if (bytes.startsWith(Utf16BeBom))
        encoding = TIniEncoding::Utf16Be;
    const QByteArray body = bytes.mid(BomOf(encoding).size());
    QString text;
    bool ok = true;
    if (encoding == TIniEncoding::Cp1250) {
        text = Cp1250ToString(body);
    } else {
        QStringDecoder decoder(ConverterOf(encoding), QStringConverter::Flag::Stateless);
        text = decoder.decode(body);
        // A cut-off character or a lone surrogate is no text either.
        ok = !decoder.hasError() && QStringView(text).isValidUtf16()
             && (encoding == TIniEncoding::Utf8 || body.size() % 2 == 0);
    }
    // A NUL character means binary or unmarked UTF-16 data, for example "A\0B\0" read as code page
    // 1250.
    if (!ok || text.contains(QChar(0)))
        throw Exception(QStringLiteral("Cannot read ini file \"%1\": it is not text in %2")
                            .arg(fileName, encoding == TIniEncoding::Cp1250 ? QStringLiteral("code page 1250")
                                           : encoding == TIniEncoding::Utf8 ? QStringLiteral("UTF-8")
                                                                            : QStringLiteral("UTF-16")));
    return text;
}

QByteArray EncodeIniText(const QString &text, TIniEncoding encoding)
{
    if (encoding == TIniEncoding::Cp1250)
        return StringToCp1250(text);
    QStringEncoder encoder(ConverterOf(encoding), QStringConverter::Flag::Stateless);
    return BomOf(encoding) + QByteArray(encoder.encode(text));
}

// What identifies one state of the file on disk.
struct TFileStamp
{
    bool exists = false;
    qint64 size = 0;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;
    quint64 inode = 0;

    // A missing file leaves every field zero, so two checks of an absent file compare equal and
    // the empty cache is kept.
    bool operator==(const TFileStamp &) const = default;
};

TFileStamp StampOf(const QString &fileName)
{
    TFileStamp stamp;
    struct stat st;
    if (::stat(QFile::encodeName(fileName).constData(), &st) == 0) {
        stamp.exists = true;
        stamp.size = st.st_size;
        // Example: 10 s and 5 ns give 10000000005. Comparing ctime and inode as well catches a
        // file replaced by rename with the same size and mtime.
        stamp.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        stamp.ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
        stamp.inode = st.st_ino;
    }
    return stamp;
}

// A section header: the trimmed line starts with "["; the name runs to "]"
// (or to the end of the line) and is trimmed.
bool IsHeader(const QString &line, QString *name = nullptr)
{
    const QString t = Trim(line);
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    if (name) {
        // "[ Main ] x" gives "Main". An unclosed "[Main" also gives "Main".
        const qsizetype close = t.indexOf(QLatin1Char(']'), 1);
        *name = Trim(close < 0 ? t.mid(1) : t.mid(1, close - 1));
    }
    return true;
}

// A value as the profile functions read it: trimmed, and one pair of matching
// enclosing quotes (single or double) dropped.
QString ProfileValue(const QString &text)
{
    const QString value = Trim(text);
    // '"abc"' gives abc, but '"abc'' is kept whole. A lone '"' is kept because the size must be at
    // least 2.
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
        && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

// A key line (not a header, holds "="): the trimmed key and the value.
bool IsKeyLine(const QString &line, QString &key, QString *value = nullptr)
{
    // "[a=b]" is a header, not a key.
    if (IsHeader(line))
        return false;
    // The first "=" splits the line, so "a=b=c" has key a and value b=c.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    key = Trim(line.left(eq));
    if (value)
        *value = ProfileValue(line.mid(eq + 1));
    return true;
}

bool HasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

} // namespace

struct TIniFile::TContent
{
    QStringList lines;
    TIniEncoding encoding = TIniEncoding::Cp1250;
    TFileStamp stamp;

    // Index of the first header of the section, -1 when none.
    qsizetype FindSection(const QString &section) const
    {
        const QString wanted = Trim(section);
        QString name;
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (IsHeader(lines[i], &name) && SameText(name, wanted))
                return i;
        return -1;
    }

    // One past the last line of the section whose header is at `header`.
    qsizetype SectionEnd(qsizetype header) const
    {
        qsizetype i = header + 1;
        // Lines before the first header fall in no section, and reads never see them.
        while (i < lines.size() && !IsHeader(lines[i]))
            ++i;
        return i;
    }

    // Index of the first line of that key in the first matching section, -1 when none.
    qsizetype FindKey(const QString &section, const QString &ident, QString *value = nullptr) const
    {
        // Only the first section of that name is searched. Keys in later duplicate sections are
        // invisible.
        const qsizetype header = FindSection(section);
        if (header < 0)
            return -1;
        const QString wanted = Trim(ident);
        const qsizetype end = SectionEnd(header);
        QString key;
        for (qsizetype i = header + 1; i < end; ++i)
            if (IsKeyLine(lines[i], key, value) && SameText(key, wanted))
                return i;
        return -1;
    }

    // The key lines of the first matching section, each key once.
    QList<QPair<QString, QString>> Pairs(const QString &section) const
    {
        QList<QPair<QString, QString>> result;
        const qsizetype header = FindSection(section);
        if (header < 0)
            return result;
        const qsizetype end = SectionEnd(header);
        QString key, value;
        // A key met again keeps its first value, which agrees with FindKey.
        for (qsizetype i = header + 1; i < end; ++i) {
            if (!IsKeyLine(lines[i], key, &value))
                continue;
            bool seen = false;
            for (const auto &p : result)
                if (SameText(p.first, key)) {
                    seen = true;
                    break;
                }
            if (!seen)
                result.append({key, value});
        }
        return result;
    }
};

TIniFile::TIniFile(const QString &fileName) : fFileName(fileName) {}

TIniFile::~TIniFile() = default;

const TIniFile::TContent &TIniFile::Content() const
{
    // While changes are pending, the cache holds text that is not on disk. Checking the stamp
    // would throw those changes away.
    if (fCache && fPending)
        return *fCache;
    const TFileStamp stamp = StampOf(fFileName);
    if (fCache && fCache->stamp == stamp)
        return *fCache;
    auto content = std::make_unique<TContent>();
    content->stamp = stamp;
    // A missing file gives no lines and code page 1250, so the first write creates a code page
    // 1250 file.
    if (stamp.exists) {
        QFile file(fFileName);
        if (!file.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(fFileName, file.errorString()));
        // If decoding throws, fCache is left as it was, because the new content is never stored.
        content->lines = SplitListText(DecodeIniBytes(fFileName, file.readAll(), content->encoding));
    }
    fCache = std::move(content);
    return *fCache;
}

void TIniFile::Save(const TContent &content)
{
    if (fCollecting) {
        // The old stamp is copied along but is never compared while fPending is set.
        fCache = std::make_unique<TContent>(content);
        fPending = true;
        return;
    }
    const QString text = JoinListText(content.lines, QStringLiteral("\r\n"));
    const QByteArray bytes = EncodeIniText(text, content.encoding);

    QFileDevice::Permissions permissions;
    // Modes: 0600 for owner-only files, the current mode for an existing file, and 0644 for a new
    // one.
    if (fOwnerOnly)
        permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    else if (QFile::exists(fFileName))
        permissions = QFile::permissions(fFileName);
    else
        permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                      | QFileDevice::ReadOther;

    // The buffer is flushed before the commit: a failure there (a full disk) would
    // otherwise go unnoticed and a cut text replace the file.
    QSaveFile file(fFileName);
    // The chain stops at the first failure. errorString is read before cancelWriting, and the
    // original file stays untouched until commit renames the temporary file over it.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(permissions)
        || file.write(bytes) != bytes.size() || !file.flush() || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw Exception(QStringLiteral("Unable to write to %1. %2").arg(fFileName, reason));
    }
    fCache = std::make_unique<TContent>(content);
    // The stamp is taken again after the rename, so the next Content() does not reread this
    // program's own write.
    fCache->stamp = StampOf(fFileName);
}

QString TIniFile::ReadString(const QString &section, const QString &ident, const QString &def) const
{
    QString value;
    // value is meaningful only when the index is non-negative.
    return Content().FindKey(section, ident, &value) < 0 ? def : value;
}

int TIniFile::ReadInteger(const QString &section, const QString &ident, int def) const
{
    int value;
    // A missing key reads as an empty string, which TryStrToInt rejects, so def is returned. "abc"
    // gives def the same way.
    return TryStrToInt(ReadString(section, ident, QString()), value) ? value : def;
}

bool TIniFile::ReadBool(const QString &section, const QString &ident, bool def) const
{
    // "2" reads as true. "yes" is no number, so it gives def.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString &section, const QString &ident, const QString &value)
{
    // A "]" would end the header early. In a key, "=" would split the line and a leading "[" would
    // make it read as a header.
    if (HasLineBreak(section) || section.contains(QLatin1Char(']')))
        throw Exception(QStringLiteral("Invalid section name in ini file %1").arg(fFileName));
    if (HasLineBreak(ident) || ident.contains(QLatin1Char('=')) || TrimLeft(ident).startsWith(QLatin1Char('[')))
        throw Exception(QStringLiteral("Invalid key name in ini file %1").arg(fFileName));
    if (HasLineBreak(value))
        throw Exception(QStringLiteral("Invalid value in ini file %1: a value cannot hold a line break").arg(fFileName));

    // Edits go to a copy, so a refused write leaves the cache unchanged.
    TContent content = Content();
    // Only code page 1250 files are checked; the UTF encodings hold any valid text.
    if (content.encoding == TIniEncoding::Cp1250 && !(IsCp1250Encodable(section) && IsCp1250Encodable(ident) && IsCp1250Encodable(value)))
        throw Exception(QStringLiteral("Text not representable in code page 1250 for ini file %1").arg(fFileName));

    const QString key = Trim(ident);
    const qsizetype line = content.FindKey(section, ident);
    if (line >= 0) {
        // Keep the key as the file spells it.
        QString existing;
        IsKeyLine(content.lines[line], existing);
        content.lines[line] = existing + QLatin1Char('=') + value;
    } else {
        const qsizetype header = content.FindSection(section);
        if (header < 0) {
            // A new section is appended at the end of the file, without a blank separator line.
            content.lines.append(QLatin1Char('[') + Trim(section) + QLatin1Char(']'));
            content.lines.append(key + QLatin1Char('=') + value);
        } else {
            // After the section's last non-blank line, so a blank separator stays in place.
            qsizetype at = content.SectionEnd(header);
            // Example: for "[A]", "x=1", "", "[B]", SectionEnd is 3. The blank line moves at back
            // to 2, so the new key lands between x=1 and the blank line.
            while (at > header + 1 && Trim(content.lines[at - 1]).isEmpty())
                --at;
            content.lines.insert(at, key + QLatin1Char('=') + value);
        }
    }
    Save(content);
}

void TIniFile::WriteInteger(const QString &section, const QString &ident, int value)
{
    WriteString(section, ident, IntToStr(value));
}

void TIniFile::WriteBool(const QString &section, const QString &ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::ReadSection(const QString &section, QStringList &idents) const
{
    idents.clear();
    for (const auto &p : Content().Pairs(section))
        idents.append(p.first);
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    QStringList idents;
    ReadSection(section, idents);
    return idents;
}

void TIniFile::ReadSections(QStringList &sections) const
{
    sections.clear();
    QString name;
    // A name repeated with other letter case is listed once, spelled as its first header.
    for (const QString &line : Content().lines) {
        if (!IsHeader(line, &name))
            continue;
        bool seen = false;
        for (const QString &s : sections)
            if (SameText(s, name)) {
                seen = true;
                break;
            }
        if (!seen)
            sections.append(name);
    }
}

QStringList TIniFile::ReadSections() const
{
    QStringList sections;
    ReadSections(sections);
    return sections;
}

void TIniFile::ReadSectionValues(const QString &section, QStringList &values) const
{
    values.clear();
    for (const auto &p : Content().Pairs(section))
        values.append(p.first + QLatin1Char('=') + p.second);
}

QStringList TIniFile::ReadSectionValues(const QString &section) const
{
    QStringList values;
    ReadSectionValues(section, values);
    return values;
}

bool TIniFile::SectionExists(const QString &section) const
{
    return Content().FindSection(section) >= 0;
}

bool TIniFile::ValueExists(const QString &section, const QString &ident) const
{
    return Content().FindKey(section, ident) >= 0;
}

void TIniFile::DeleteKey(const QString &section, const QString &ident)
{
    TContent content = Content();
    const qsizetype line = content.FindKey(section, ident);
    if (line < 0)
        return;
    // A later line with the same key, if any, becomes the one that reads find.
    content.lines.removeAt(line);
    Save(content);
}

void TIniFile::EraseSection(const QString &section)
{
    TContent content = Content();
    bool changed = false;
    qsizetype header;
    // Each pass removes the first remaining section of that name and searches again from the top,
    // until none is left.
    while ((header = content.FindSection(section)) >= 0) {
        content.lines.remove(header, content.SectionEnd(header) - header);
        changed = true;
    }
    // When nothing was removed, the file is not rewritten.
    if (changed)
        Save(content);
}

void TIniFile::BeginUpdate()
{
    fCollecting = true;
}

void TIniFile::UpdateFile()
{
    // Collecting ends before Save, which would otherwise only store the cache again instead of
    // writing the file.
    const bool pending = fPending;
    fCollecting = false;
    fPending = false;
    if (!pending)
        return;
    try {
        Save(*fCache);
    } catch (...) {
        // Reads see the file as it is again.
        fCache.reset();
        throw;
    }
}
