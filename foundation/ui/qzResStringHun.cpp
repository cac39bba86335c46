/*
 * Replaces the platform's resource strings with Hungarian texts, then makes Qt itself use
 * Hungarian. It sets the default locale, loads Qt's own Hungarian catalogue when one is installed,
 * and installs a translator that answers Qt's standard button and file-filter texts from the same
 * resource table. Row k of the main array goes to id k+1, and row k of the web array to
 * rsFirstWebResString+k, so each array's order must match its ids. Installation is remembered for
 * the application object, so repeated calls for the same application add no further translators.
 */
#include "foundation/ui/qzResStringHun.h"

#include "platform/rtl/rtlResStrings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace {

// In the order applied.
const char16_t *const HungarianRows[rsLastResString] = {
    u"A művelet végrehajtása nem sikerült",
    u" A '%s' mező nem létezik",
    u"Hibás érték a '%s' mezőben",
    u"%g nem megfelelő érték a '%s' mezőben. Az engedélyezett tartomány %g -tól %g -ig",
    u"%s  nem megfelelő érték a '%s' mezőben. Az engedélyezett tartomány %s -tól %s -ig",
    u"'%s' hibás egész típusú érték a '%s' mezőben",
    u"'%s' hibás logikai típusú érték a '%s' mezőben",
    u"'%s' hibás lebegőpontos érték a '%s' mezőben",
    u"'%s' mező nem a várt típusú",
    u"'%s' mező értéke tartományon kívüli",
    u"A(z) '%s' mezőt ki kell tölteni !",
    u"A(z) '%s' mező nem módosítható",
    u"A(z) '%s' mező nem indexelt és nem módosítható",
    u"A(z) '%s' mező nem logikai típusú",
    u"Nem",
    u"Igen",
    u"Rekord nincs meg",
    u"Biztos, hogy törölni akarja?",
    u"Hibás dátum! (%s)",
    u"Hibás dátum!",
    u"Hibás dátum!",
    u"%s érték nem szám típusú!",
    u"Hibás szám!",
    u"Első",
    u"Előző",
    u"Következő",
    u"Utolsó",
    u"Új",
    u"Töröl",
    u"Módosítás",
    u"Választ",
    u"Bezár",
    u"Frissít",
    u"Nyomtató kiválasztás helytelen",
    u"Mégsem",
    u"&Igen",
    u"&Nem",
    u"&Segít",
    u"Be&zár",
    u"&Elvet",
    u"Új&ra",
    u"&Megszakít",
    u"&Minden",
    u"Hibás numerikus érték",
    u"Nem megengedett érték",
    u"Hibás érték",
    u"Hibás érték. Escape-pel a változtatás visszavonható",
    u"Figyelem",
    u"Hiba",
    u"Információ",
    u"Jóváhagyás",
    u"&Igen",
    u"&Nem",
    u"Mégsem",
    u"&Segít",
    u"Sugó",
    u"&Megszakít",
    u"Új&ra",
    u"&Elvet",
    u"&Mind",
    u"Mindegyik",
    u"Egyik sem",
    u"(Ismeretlen)",
    u"(Nincs)",
    u"%d és %d között kell lenni az értéknek",
    u"Minden file (*.*)|*.*",
};

// The web client's messages, from the first on.
const char16_t *const HungarianWebTexts[rsLastWebResString - rsFirstWebResString + 1] = {
    u"Lejárt a várakozási idő, a kiszolgáló nem válaszolt időben.",
    u"A válasz nagyobb, mint %d bájt.",
    u"A(z) %s:%d proxy kiszolgáló nem található",
    u"A(z) %s:%d proxy kiszolgáló hibája: %s",
};

// Qt's own standard texts, answered from the message table so that they follow it.
class TResStringTranslator : public QTranslator
{
public:
    using QTranslator::QTranslator;
    // Reporting itself as not empty makes Qt consult this translator even though it loads no file.
    bool isEmpty() const override { return false; }
    // An empty result means "not translated", so Qt falls back to the other installed translators
    // and then to the source text.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (!context || !sourceText)
            return QString();
        const QByteArray ctx(context);
        const QByteArray src(sourceText);
        // Both "Cancel" and "&Cancel" map to the same cancel text. Any other text in these
        // contexts is left to the other translators.
        if (ctx == "QPlatformTheme" || ctx == "QGnomeTheme") {
            static const struct { const char *source; int id; } Buttons[] = {
                {"&Yes", rsMsgDlgYes}, {"&No", rsMsgDlgNo}, {"Cancel", rsMsgDlgCancel},
                {"&Cancel", rsMsgDlgCancel}, {"Help", rsMsgDlgHelpNone}, {"Abort", rsMsgDlgAbort},
                {"Retry", rsMsgDlgRetry}, {"Ignore", rsMsgDlgIgnore}, {"Close", rsBtnClose},
                {"Yes to &All", rsMsgDlgYesToAll}, {"N&o to All", rsMsgDlgNoToAll},
            };
            for (const auto &b : Buttons)
                if (src == b.source)
                    return ResString(b.id);
            return QString();
        }
        if (ctx == "QFileDialog" && src == "All Files (*)") {
            // Qt's pattern for every file is "*", the table's "*.*".
            QString filter = ResString(rsAllFilesFilter).section(QLatin1Char('|'), 0, 0);
            // Because this reads the table on every call, later changes to the resource strings
            // show up without reinstalling.
            return filter.replace(QStringLiteral("(*.*)"), QStringLiteral("(*)"));
        }
        return QString();
    }
};

// The QPointer becomes null when the application is destroyed. A new application object is then
// set up again, rather than being mistaken for the old one.
QPointer<QCoreApplication> gInstalledFor;

} // namespace

void ChangeResourceStringsHun()
{
    // The ids start at 1, so each id takes row id-1 of the array, which has rsLastResString rows.
    for (int id = 1; id <= rsLastResString; ++id)
        ChangeResourceString(id, QString::fromUtf16(HungarianRows[id - 1]));
    for (int id = rsFirstWebResString; id <= rsLastWebResString; ++id)
        ChangeResourceString(id, QString::fromUtf16(HungarianWebTexts[id - rsFirstWebResString]));
    // This runs after the texts are changed. It returns false, and installs nothing, when no
    // application object exists yet.
    InstallHungarianQtTranslators();
}

QString QtBaseHungarianCatalogue()
{
    const QString file = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_hu.qm");
    // An empty result means the catalogue is not in Qt's translations folder, so only the locale
    // and the table translator are installed.
    return QFileInfo::exists(file) ? file : QString();
}

bool InstallHungarianQtTranslators()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    // A repeated call for the same application reports success without adding translators.
    if (gInstalledFor == app)
        return true;
    gInstalledFor = app;
    // Month and day names of the calendars and Qt's other locale texts.
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    const QString catalogue = QtBaseHungarianCatalogue();
    if (!catalogue.isEmpty()) {
        // The translator is parented to the application, so it is deleted with it. If loading
        // fails, it is deleted at once instead.
        auto *qtBase = new QTranslator(app);
        if (qtBase->load(catalogue))
            QCoreApplication::installTranslator(qtBase);
        else
            delete qtBase;
    }
    // Installed last, so it is asked first.
    QCoreApplication::installTranslator(new TResStringTranslator(app));
    return true;
}
