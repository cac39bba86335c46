#pragma once
// An ini file with the Windows profile semantics:
// - section and key names compare case-insensitively (ASCII letters), blanks
//   around them do not count; the first matching section and the first matching
//   key in it win;
// - the value is the text after the first "=", blanks around it removed and
//   one pair of matching enclosing quotes (" or ') dropped; no escaping;
// - the file is read as code page 1250 unless it starts with a byte-order mark
//   of UTF-8, UTF-16 LE or UTF-16 BE (then in that encoding, and it is written
//   back the same way, mark included); a file that is not text in its encoding
//   (bad UTF-8 or UTF-16, NUL characters) raises an Exception naming the file
//   on every read or write, and is never taken as a file without settings;
// - every write goes to the file at once (a temporary file in the same folder,
//   then a rename), lines end with CR LF, the other lines stay as they were;
//   between BeginUpdate and UpdateFile the writes are collected and the file is
//   replaced once.
// A section, key or value that would break the line structure is refused with
// an Exception. Reads see changes made by other programs (the file is read
// again when its size or time stamp changed).

#include <QString>
#include <QStringList>

#include <memory>

class TIniFile
{
public:
    explicit TIniFile(const QString &fileName);
    ~TIniFile();
    TIniFile(const TIniFile &) = delete;
    TIniFile &operator=(const TIniFile &) = delete;

    const QString &FileName() const noexcept { return fFileName; }

    // For files that hold credentials: the file is (re)written with mode 0600.
    // Otherwise a new file gets the usual mode and an existing one keeps its own.
    void SetOwnerOnly(bool ownerOnly) noexcept { fOwnerOnly = ownerOnly; }
    bool OwnerOnly() const noexcept { return fOwnerOnly; }

    QString ReadString(const QString &section, const QString &ident, const QString &def) const;
    // TryStrToInt of the value; the default when missing or not a number.
    int ReadInteger(const QString &section, const QString &ident, int def) const;
    // ReadInteger(section, ident, def ? 1 : 0) != 0.
    bool ReadBool(const QString &section, const QString &ident, bool def) const;

    void WriteString(const QString &section, const QString &ident, const QString &value);
    void WriteInteger(const QString &section, const QString &ident, int value);
    // Writes "1" or "0".
    void WriteBool(const QString &section, const QString &ident, bool value);

    // The keys of a section (each once, in file order); clears the list first.
    void ReadSection(const QString &section, QStringList &idents) const;
    QStringList ReadSection(const QString &section) const;
    // The section names (each once, in file order); clears the list first.
    void ReadSections(QStringList &sections) const;
    QStringList ReadSections() const;
    // "key=value" for each key of a section; clears the list first.
    void ReadSectionValues(const QString &section, QStringList &values) const;
    QStringList ReadSectionValues(const QString &section) const;

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &ident) const;

    // Removes the first matching key line of the section; nothing when missing.
    void DeleteKey(const QString &section, const QString &ident);
    // Removes every section of that name with all its lines.
    void EraseSection(const QString &section);

    // Collects the writes from here on: they change the text in memory only (reads
    // see them) until UpdateFile. Changes not written when the object is freed are lost.
    void BeginUpdate();
    // Writes the collected changes with one temporary file and one rename, and ends
    // collecting; a failed write raises and leaves the file as it was. Without
    // BeginUpdate writes are immediate and this does nothing.
    void UpdateFile();

private:
    struct TContent;
    const TContent &Content() const;
    void Save(const TContent &content);

    QString fFileName;
    bool fOwnerOnly = false;
    bool fCollecting = false;
    bool fPending = false; // collected changes not written yet
    mutable std::unique_ptr<TContent> fCache;
};
