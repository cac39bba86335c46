/*
 * Translates user-interface texts through a dictionary loaded from the language folder. Each text
 * has the separator characters stripped from both ends, and its ASCII-uppercased core is looked
 * up; the original affixes are put back only where the result has none of its own. The keys looked
 * up can be collected into a builder list, which is saved beside the language folders when the
 * mode changes or the translator is destroyed. InitTranslator and DoneTranslator own the single
 * global Translator, and InitTranslator does nothing while one exists.
 */
#include "foundation/ui/qzInternationalize.h"

#include "foundation/qzBaseNoDbFileFuncs.h"
#include "foundation/qzBaseNoDbStringFuncs.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlProgram.h"
#include "platform/rtl/rtlStrings.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

const QString TranslationSeparators = QStringLiteral("\t\n\v\f\r ()[]+-*/%:=");

Tqzinternationalize *Translator = nullptr;

namespace {
bool IsSeparator(QChar c)
{
    return TranslationSeparators.contains(c);
}

void PrintError(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}
} // namespace

// Only leading and trailing separators are cut, never inner ones. For "  (Total): " the start
// moves to 3 and the end to 8, giving prefix "  (", core "Total" and suffix "): ". A text made
// only of separators ends up entirely in the prefix, with an empty core and suffix.
void Tqzinternationalize::SplitAffixes(const QString &text, QString &prefix, QString &core, QString &suffix)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && IsSeparator(text[start]))
        ++start;
    while (end > start && IsSeparator(text[end - 1]))
        --end;
    prefix = text.left(start);
    core = text.mid(start, end - start);
    suffix = text.mid(end);
}

Tqzinternationalize::Tqzinternationalize(const QString &langIdStr, bool prepareFolder)
{
    fAktLanguageId = TrimUpper(langIdStr);
    fAktLanguageFolder = getLanguageFolder() + fAktLanguageId;
    // An empty id leaves the folder as "Language/" itself, so no second slash is added.
    if (!fAktLanguageId.isEmpty())
        fAktLanguageFolder += QLatin1Char('/');
    if (!prepareFolder)
        return;
    // A folder that cannot be created raises, and InitTranslator catches that. With prepareFolder
    // false, neither the folder nor the dictionary is touched.
    if (!QFileInfo(fAktLanguageFolder).isDir() && !QDir().mkpath(fAktLanguageFolder))
        throw Exception(QStringLiteral("Cannot create the folder ") + fAktLanguageFolder);
    const QString fileName = fAktLanguageFolder + QStringLiteral("dictionary.txt");
    if (!QFileInfo::exists(fileName))
        return;
    bool notUtf8 = false;
    const QStringList lines = LoadTextFileEx(fileName, notUtf8);
    // Lines without a tab are skipped. The key ignores the affixes, so "Name:" and "Name" share
    // the key "NAME". The translation keeps everything after the first tab, including its own
    // affixes.
    for (const QString &line : lines) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab < 0)
            continue;
        QString prefix, core, suffix;
        SplitAffixes(line.left(tab), prefix, core, suffix);
        const QString key = UpperCaseAscii(core);
        const QString translation = line.mid(tab + 1);
        // Blank keys and blank translations are dropped. For duplicate keys the first line wins,
        // because later ones are skipped.
        if (Trim(key).isEmpty() || Trim(translation).isEmpty() || fDictionary.contains(key))
            continue;
        fDictionary.insert(key, translation);
    }
}

Tqzinternationalize::~Tqzinternationalize()
{
    try {
        // A destructor must not throw, so a failed builder save is only printed.
        SaveBuilderIfActive();
    } catch (const std::exception &e) {
        PrintError(ExceptionMessage(e));
    } catch (...) {
    }
}

QString Tqzinternationalize::getLanguageFolder()
{
    return ProgramDir() + QStringLiteral("Language/");
}

QString Tqzinternationalize::getText(const QString &translateFrom, const QString &defaultStr)
{
    QString prefix1, core1, suffix1;
    SplitAffixes(translateFrom, prefix1, core1, suffix1);
    const QString key = UpperCaseAscii(core1);
    QString result;
    const auto it = fDictionary.constFind(key);
    if (it != fDictionary.constEnd()) {
        result = it.value();
        // Words the dictionary knows are collected only in dbmAllWords mode. Unknown words are
        // collected in either collecting mode, because AddToBuilder checks the mode itself.
        if (fDictionaryBuilderMode == dbmAllWords)
            AddToBuilder(key);
    } else {
        // With no entry, the caller's default is used, or the text itself when the default is
        // empty.
        result = defaultStr.isEmpty() ? translateFrom : defaultStr;
        AddToBuilder(key);
    }
    QString prefix2, core2, suffix2;
    SplitAffixes(result, prefix2, core2, suffix2);
    // Affixes are taken from the result first. With NAME mapped to "Név", "Name:" becomes "Név:".
    // A translation "Név - " keeps its own suffix " - " and drops the source's ":".
    return (prefix2.isEmpty() ? prefix1 : prefix2) + core2 + (suffix2.isEmpty() ? suffix1 : suffix2);
}

void Tqzinternationalize::AddToBuilder(const QString &key)
{
    // The list keeps first-seen order without duplicates. Its contains check is linear in the
    // list's length.
    if (fDictionaryBuilderMode != dbmNone && !fDictionaryBuilder.contains(key))
        fDictionaryBuilder.append(key);
}

QString Tqzinternationalize::GetDictionaryBuilderFileName() const
{
    return getLanguageFolder() + QStringLiteral("dictionaryBuilder.txt");
}

void Tqzinternationalize::saveDictionaryBuilder(const QString &fn)
{
    SaveListToFileUTF8(fDictionaryBuilder, fn);
}

void Tqzinternationalize::SaveBuilderIfActive()
{
    if (fDictionaryBuilderMode != dbmNone)
        saveDictionaryBuilder(GetDictionaryBuilderFileName());
}

void Tqzinternationalize::SetDictionaryBuilderMode(TDictionaryBuilderMode mode)
{
    // The list of the mode being left is saved before switching, and a failure raises. A builder
    // file that is missing leaves the current list in memory unchanged.
    if (fDictionaryBuilderMode != dbmNone)
        SaveBuilderIfActive();
    fDictionaryBuilderMode = mode;
    if (mode != dbmNone && QFileInfo::exists(GetDictionaryBuilderFileName())) {
        bool notUtf8 = false;
        fDictionaryBuilder = LoadTextFileEx(GetDictionaryBuilderFileName(), notUtf8);
    }
}

void InitTranslator()
{
    if (Translator)
        return;
    try {
        // If the folder cannot be made, the run goes on with a translator that has an empty
        // dictionary, so Translator is set on either path.
        Translator = new Tqzinternationalize(QString());
    } catch (const Exception &e) {
        PrintError(QStringLiteral("initialization error in unit qzInternationalize:") + e.Message());
        Translator = new Tqzinternationalize(QString(), false);
    }
}

void DoneTranslator()
{
    // The destructor saves the builder when a collecting mode is on. Deleting nullptr does
    // nothing, so a second call is harmless.
    delete Translator;
    Translator = nullptr;
}
