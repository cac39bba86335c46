/*
 * File helpers. They clean file names by dropping punctuation and mapping accented letters to
 * plain ones, add a trailing path delimiter and query file sizes through stat. They also delete
 * files, write lines as UTF-8 with CR LF, and read text as UTF-8, falling back to code page 1250
 * when the bytes are not valid UTF-8. Write and read failures throw Exception; size and delete
 * helpers report through their return values instead.
 */
#include "foundation/qzBaseNoDbFileFuncs.h"

#include "platform/rtl/rtlCodePage1250.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlStrings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Blank - . , ; ' + & $ @ % = / \ * ? " : CR
constexpr char16_t kDropped[] = u" -.,;'+&$@%=/\\*?\":\r";

// Source letters in three groups of 18: the accented letters, then their bytes in
// two DOS code pages read as code page 1250 characters. The first match wins.
constexpr char16_t kLetterSources[54] = {
    0x00E1, 0x00C1, 0x00E9, 0x00C9, 0x00ED, 0x00CD, 0x00F3, 0x00D3, 0x00F6,
    0x00D6, 0x0151, 0x0150, 0x00FA, 0x00DA, 0x00FC, 0x00DC, 0x0171, 0x0170,
    0x0020, 0x00B5, 0x201A, 0x0090, 0x02C7, 0x00D6, 0x02D8, 0x0155, 0x201D,
    0x2122, 0x2039, 0x0160, 0x0141, 0x00E9, 0x0081, 0x0161, 0x0171, 0x00EB,
    0x0020, 0x0179, 0x201A, 0x0090, 0x02C7, 0x0164, 0x02D8, 0x2022, 0x201D,
    0x2122, 0x201C, 0x00A7, 0x0141, 0x2014, 0x0081, 0x0161, 0x0081, 0x0161,
};
constexpr char16_t kLetterTargets[18] = {
    u'a', u'A', u'e', u'E', u'i', u'I', u'o', u'O', u'o', u'O', u'o', u'O', u'u', u'U', u'u', u'U', u'u', u'U',
};

char16_t LetterTarget(int index)
{
    if (index == 18 + 13)  // the code page 852 byte of Ú is é in code page 1250
        return u'e';
    // The modulo maps each of the three source groups onto the same 18 plain letters.
    return kLetterTargets[index % 18];
}

const QHash<char16_t, char16_t> &LetterTable()
{
    static const QHash<char16_t, char16_t> table = [] {
        QHash<char16_t, char16_t> t;
        for (int i = 0; i < 54; ++i)
            if (!t.contains(kLetterSources[i]))
                t.insert(kLetterSources[i], LetterTarget(i));
        return t;
    }();
    return table;
}

void WriteFile(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    // Truncate ensures shorter content leaves no tail of the old file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    // A short write or a failed flush throws with Qt's error text.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, file.errorString()));
    file.close();
}

QByteArray Utf8Lines(const QStringList &lines, bool writeBOM)
{
    QByteArray bytes;
    // The UTF-8 byte order mark comes first when requested; every line, the last included, ends
    // with CR LF.
    if (writeBOM)
        bytes += "\xEF\xBB\xBF";
    for (const QString &line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

} // namespace

void SanitizeFileName(QString &name)
{
    const QStringView dropped(kDropped);
    const auto &table = LetterTable();
    QString result;
    result.reserve(name.size());
    // Example: "a b.txt" becomes "abtxt", because blanks and dots, the extension dot included, are
    // dropped.
    for (const QChar c : std::as_const(name)) {
        if (dropped.contains(c))
            continue;
        const auto it = table.constFind(c.unicode());
        result += it == table.constEnd() ? c : QChar(it.value());
    }
    name = result;
}

void AppendTrailingDelimiter(QString &path, QChar delimiter)
{
    if (path.isEmpty())
        return;
    // Any "/" in the path forces "/" as the delimiter whatever was passed; an empty path stays
    // empty.
    if (path.contains(QLatin1Char('/')))
        delimiter = QLatin1Char('/');
    if (path.back() != delimiter)
        path += delimiter;
}

QString WithTrailingDelimiter(const QString &path, QChar delimiter)
{
    QString result = path;
    AppendTrailingDelimiter(result, delimiter);
    return result;
}

qint64 FileSizeOrMinusOne(const QString &fileName)
{
    if (fileName.isEmpty())
        return -1;
    struct stat st;
    if (stat(QFile::encodeName(fileName).constData(), &st) != 0)
        return -1;
    // stat follows links; a directory gives 0, and a missing path or a failing stat gives -1.
    return S_ISDIR(st.st_mode) ? 0 : static_cast<qint64>(st.st_size);
}

qint64 GetFileSizeBySearch(const QString &fileName)
{
    if (fileName.isEmpty())
        return -1;
    struct stat st;
    // Unlike FileSizeOrMinusOne, anything but a regular file gives -1.
    if (stat(QFile::encodeName(fileName).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<qint64>(st.st_size);
}

bool ForceDeleteFile(const QString &fileName)
{
    if (fileName.isEmpty())
        return true;
    const QByteArray native = QFile::encodeName(fileName);
    struct stat st;
    // lstat makes a symbolic link count as itself, so the link is removed rather than its target.
    // A missing file or a missing path part counts as success.
    if (lstat(native.constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    if (S_ISDIR(st.st_mode))
        return false;
    // Deleting needs the folder's write right only; there are no attributes to clear.
    if (unlink(native.constData()) == 0)
        return true;
    return errno == ENOENT;
}

void PrepareFileForWrite(const QString &fileName)
{
    // The delete result and the mkpath result are both ignored, so this never reports failure.
    ForceDeleteFile(fileName);
    const QString folder = QFileInfo(fileName).absolutePath();
    QDir().mkpath(folder);
}

bool SaveListToFileUTF8(const QStringList &lines, const QString &fileName)
{
    // Returns true or throws from WriteFile.
    WriteFile(fileName, Utf8Lines(lines, true));
    return true;
}

bool SaveTextToFileUTF8(const QString &text, const QString &fileName, bool writeBOM)
{
    WriteFile(fileName, Utf8Lines(SplitListText(text), writeBOM));
    return true;
}

QStringList LoadTextFileEx(const QString &fileName, bool &notUtf8)
{
    // A missing, empty or directory path gives an empty list without throwing, with notUtf8 left
    // true.
    notUtf8 = true;
    if (FileSizeOrMinusOne(fileName) <= 0)
        return {};
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, file.errorString()));

    QByteArrayView body(bytes);
    // The BOM is cut here because ConvertInitialBom would otherwise keep it as a leading U+FEFF
    // character.
    if (body.startsWith("\xEF\xBB\xBF"))
        body = body.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = utf8.decode(body);
    if (!utf8.hasError()) {
        notUtf8 = false;
        return SplitListText(text);
    }
    // Any invalid UTF-8 sequence makes the whole original byte array, BOM included, be decoded as
    // code page 1250.
    return SplitListText(Cp1250ToString(bytes));
}

QStringList LoadTextFile(const QString &fileName)
{
    // The encoding flag is discarded.
    bool notUtf8;
    return LoadTextFileEx(fileName, notUtf8);
}
