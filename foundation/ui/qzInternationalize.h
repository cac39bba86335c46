#pragma once
// Translation of user-interface texts through "dictionary.txt" in a language
// folder beside the program ("Language/" + language id + "/"), and the
// dictionary builder that collects the texts looked up into
// "Language/dictionaryBuilder.txt".

#include <QHash>
#include <QString>
#include <QStringList>

enum TDictionaryBuilderMode : quint8 { dbmNone = 0, dbmOnlyUnknownWords = 1, dbmAllWords = 2 };

// Characters split off both ends of a text before it is looked up.
extern const QString TranslationSeparators;

class Tqzinternationalize
{
public:
    // Creates the language folder when missing and loads its dictionary; a
    // failure raises.
    explicit Tqzinternationalize(const QString &langIdStr) : Tqzinternationalize(langIdStr, true) {}
    // Without the folder: an empty dictionary, for a run whose folder cannot be made.
    Tqzinternationalize(const QString &langIdStr, bool prepareFolder);
    // Saves the builder when collecting; a failure is printed, never raised.
    ~Tqzinternationalize();
    Tqzinternationalize(const Tqzinternationalize &) = delete;
    Tqzinternationalize &operator=(const Tqzinternationalize &) = delete;

    const QString &aktLanguageFolder() const { return fAktLanguageFolder; }
    const QString &AktLanguageId() const { return fAktLanguageId; }
    TDictionaryBuilderMode DictionaryBuilderMode() const { return fDictionaryBuilderMode; }
    // Saves the builder of the mode being left (a failure raises), then loads
    // the builder file when a collecting mode starts.
    void SetDictionaryBuilderMode(TDictionaryBuilderMode mode);

    // The program's folder + "Language/".
    static QString getLanguageFolder();
    QString getText(const QString &translateFrom, const QString &defaultStr = QString());
    void saveDictionaryBuilder(const QString &fn);

    const QStringList &DictionaryBuilder() const { return fDictionaryBuilder; }
    qsizetype DictionarySize() const { return fDictionary.size(); }

    static void SplitAffixes(const QString &text, QString &prefix, QString &core, QString &suffix);

private:
    void AddToBuilder(const QString &key);
    QString GetDictionaryBuilderFileName() const;
    void SaveBuilderIfActive();

    QHash<QString, QString> fDictionary;
    QString fAktLanguageId;
    QString fAktLanguageFolder;
    TDictionaryBuilderMode fDictionaryBuilderMode = dbmNone;
    QStringList fDictionaryBuilder;
};

// The process-wide translator (empty language id); nullptr when it could not start.
extern Tqzinternationalize *Translator;
// Creates Translator; a failure is printed to standard error with
// "initialization error in unit qzInternationalize:" and the run goes on with
// an empty dictionary (a silent run never waits on a box for it).
void InitTranslator();
void DoneTranslator();
