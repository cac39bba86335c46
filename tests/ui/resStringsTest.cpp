// The message table with its Hungarian rows, the message Format, and the
// platform conversions that read the table.

#include "foundation/ui/qzResStringHun.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include <QCoreApplication>
#include <QFileDialog>

#include <gtest/gtest.h>

namespace {
// Guard whose destructor puts the message table back to its English rows, so a failed assertion
// that leaves the test early still hands the next test an English table.
struct TResetTable
{
    ~TResetTable() { ResetResourceStrings(); }
};
} // namespace

TEST(ResStringHun, EveryRowBeforeAndAfterInOrder)
{
    TResetTable reset;
    // Resetting at the start as well makes the English checks hold even if a test that ran earlier
    // switched the table without a guard.
    ResetResourceStrings();
    EXPECT_EQ(ResString(1), QStringLiteral("Operation aborted"));
    // Rows 36 and 52 carry the same English text; the checks after the Hungarian loop show that
    // they are still two separate entries.
    EXPECT_EQ(ResString(36), QStringLiteral("&Yes"));
    EXPECT_EQ(ResString(52), QStringLiteral("&Yes"));
    EXPECT_EQ(ResString(66), QStringLiteral("All files (*.*)|*.*"));
    ChangeResourceStringsHun();
    // Element i holds the text of row i + 1, because identifiers start at 1; the rows must stay in
    // this order.
    const char *const expected[] = {
        "A művelet végrehajtása nem sikerült",
        " A '%s' mező nem létezik",
        "Hibás érték a '%s' mezőben",
        "%g nem megfelelő érték a '%s' mezőben. Az engedélyezett tartomány %g -tól %g -ig",
        "%s  nem megfelelő érték a '%s' mezőben. Az engedélyezett tartomány %s -tól %s -ig",
        "'%s' hibás egész típusú érték a '%s' mezőben",
        "'%s' hibás logikai típusú érték a '%s' mezőben",
        "'%s' hibás lebegőpontos érték a '%s' mezőben",
        "'%s' mező nem a várt típusú",
        "'%s' mező értéke tartományon kívüli",
        "A(z) '%s' mezőt ki kell tölteni !",
        "A(z) '%s' mező nem módosítható",
        "A(z) '%s' mező nem indexelt és nem módosítható",
        "A(z) '%s' mező nem logikai típusú",
        "Nem",
        "Igen",
        "Rekord nincs meg",
        "Biztos, hogy törölni akarja?",
        "Hibás dátum! (%s)",
        "Hibás dátum!",
        "Hibás dátum!",
        "%s érték nem szám típusú!",
        "Hibás szám!",
        "Első",
        "Előző",
        "Következő",
        "Utolsó",
        "Új",
        "Töröl",
        "Módosítás",
        "Választ",
        "Bezár",
        "Frissít",
        "Nyomtató kiválasztás helytelen",
        "Mégsem",
        "&Igen",
        "&Nem",
        "&Segít",
        "Be&zár",
        "&Elvet",
        "Új&ra",
        "&Megszakít",
        "&Minden",
        "Hibás numerikus érték",
        "Nem megengedett érték",
        "Hibás érték",
        "Hibás érték. Escape-pel a változtatás visszavonható",
        "Figyelem",
        "Hiba",
        "Információ",
        "Jóváhagyás",
        "&Igen",
        "&Nem",
        "Mégsem",
        "&Segít",
        "Sugó",
        "&Megszakít",
        "Új&ra",
        "&Elvet",
        "&Mind",
        "Mindegyik",
        "Egyik sem",
        "(Ismeretlen)",
        "(Nincs)",
        "%d és %d között kell lenni az értéknek",
        "Minden file (*.*)|*.*",
    };
    // Stops the test before the loop if the table and the list differ in length, since the loop
    // reads expected[id - 1] for every id up to rsLastResString (66 here).
    ASSERT_EQ(int(std::size(expected)), int(rsLastResString));
    // Streaming the id labels any failing row with its identifier.
    for (int id = 1; id <= rsLastResString; ++id)
        EXPECT_EQ(ResString(id), QString::fromUtf8(expected[id - 1])) << id;
    // Same English text, separate entries.
    EXPECT_TRUE(ChangeResourceString(rsBtnAll, QStringLiteral("x")));
    // Changing rsBtnAll leaves rsMsgDlgAll at its own Hungarian text, "&Mind".
    EXPECT_EQ(ResString(rsMsgDlgAll), QStringLiteral("&Mind"));
    // Identifiers outside 1..66 are refused: changing row 0 or row 67 returns false, and reading
    // row 67 gives an empty QString.
    EXPECT_FALSE(ChangeResourceString(0, QStringLiteral("x")));
    EXPECT_FALSE(ChangeResourceString(67, QStringLiteral("x")));
    EXPECT_EQ(ResString(67), QString());
}

TEST(ResStringHun, FormatIgnoresSurplusArguments)
{
    TResetTable reset;
    ChangeResourceStringsHun();
    // The row for rsFieldTypeMismatch has one %s, so only "KOD" is used and the two surplus
    // arguments are dropped without an error.
    EXPECT_EQ(ResStringFmt(rsFieldTypeMismatch,
                           {QStringLiteral("KOD"), QStringLiteral("Integer"), QStringLiteral("String")}),
              QString::fromUtf8("'KOD' mező nem a várt típusú"));
    EXPECT_EQ(ResStringFmt(rsFieldRequired, {QString::fromUtf8("Árfolyam")}),
              QString::fromUtf8("A(z) 'Árfolyam' mezőt ki kell tölteni !"));
    // Traced: %d takes "5", %% gives a single '%', and %s finds no argument left, so it becomes
    // empty, which gives "5% of ".
    EXPECT_EQ(FormatMessageText(QStringLiteral("%d%% of %s"), {QStringLiteral("5")}), QStringLiteral("5% of "));
}

TEST(ResStringHun, ConversionErrorsAndQtTextsFollowTheTable)
{
    TResetTable reset;
    ChangeResourceStringsHun();
    try {
        // Month 13 and day 45 make the text invalid; the message comes from the "Hibás dátum!
        // (%s)" row with the input text put in.
        StrToDate(QStringLiteral("2026.13.45"));
        ADD_FAILURE() << "no error";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Hibás dátum! (2026.13.45)"));
    }
    try {
        // 30 February does not exist; EncodeDate reports it with the row that has no placeholder.
        EncodeDate(2026, 2, 30);
        ADD_FAILURE() << "no error";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Hibás dátum!"));
    }
    // After the switch these Qt texts come back in the table's Hungarian wording.
    EXPECT_EQ(QFileDialog::tr("All Files (*)"), QStringLiteral("Minden file (*)"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Yes to &All"), QStringLiteral("Mindegyik"));
    // Qt's own Hungarian catalogue sits underneath for its other texts.
    ASSERT_FALSE(QtBaseHungarianCatalogue().isEmpty()) << "qt6-translations-l10n is missing";
    // This text is not among the table's rows, so a translated result can only come from the Qt
    // catalogue checked just above.
    EXPECT_NE(QCoreApplication::translate("QLineEdit", "&Copy"), QStringLiteral("&Copy"));
}
