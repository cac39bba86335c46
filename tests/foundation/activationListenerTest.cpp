/*
 * Tests TActivationListenerToList, which stores one entry per event as a prefix and a payload. The
 * prefix is a millisecond timestamp, plus the time elapsed since the previous entry, padded to 43
 * characters. The payload is the event name padded to 17, then ">  " and the event's details. A
 * fixed clock installed by the fixture makes every timestamp exact, and Advance moves it between
 * calls. Further cases cover the capacity limit that drops the oldest entries, merging another
 * listener's entries by time with prefixes rebuilt, and the global Init and Done functions.
 */
#include "foundation/activationListenerToList.h"

#include "platform/rtl/rtlClock.h"
#include "platform/rtl/rtlExceptions.h"
#include "tests/support/zvQtPrinters.h"
#include "tests/support/guiTestProcess.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {
const QString CrLf = QStringLiteral("\r\n");

// A time prefix: filled with blanks to 43 characters.
QString P(const char *text)
{
    // leftJustified pads but does not cut. "2026.01.05 10:20:31.100 ( 1 sec 0 ms )" is 38
    // characters and gets 5 blanks, while a 44-character prefix is left as it is.
    return QString::fromLatin1(text).leftJustified(43, QLatin1Char(' '));
}

class ActivationListenerTest : public ::testing::Test
{
protected:
    // Declared before fGuard, so the clock exists when the guard takes it and is destroyed after
    // the guard.
    TFixedClock fClock{EncodeDateTime(2026, 1, 5, 10, 20, 30, 100)};
    TClockGuard fGuard{fClock};
    TActivationListenerToList fList;
};
} // namespace

TEST_F(ActivationListenerTest, PrefixesAndPayloads)
{
    fList.callCustom(QStringLiteral("one"));
    // 2245 ms moves the clock from 10:20:30.100 to 10:20:32.345.
    fClock.Advance(2245);
    fList.callSqlExec(QStringLiteral("DELETE FROM X"), QStringLiteral(" db.fdb "), QStringLiteral(" qzSQL1 "));
    ASSERT_EQ(fList.Count(), 2);
    // The first event: the 23-character time text and 20 blanks.
    EXPECT_EQ(fList.Entry(0).prefix, QStringLiteral("2026.01.05 10:20:30.100") + QString(20, QLatin1Char(' ')));
    // 2.245 s later: " ( 2 sec 245 ms )" is 17 characters, then 3 blanks up to 43.
    EXPECT_EQ(fList.Entry(1).prefix, QStringLiteral("2026.01.05 10:20:32.345 ( 2 sec 245 ms )   "));
    EXPECT_EQ(fList.Entry(0).payload, QStringLiteral("Custom           >  one"));
    // The padding is trimmed from the session and database names, the session name comes first,
    // and the SQL text follows on its own line.
    EXPECT_EQ(fList.Entry(1).payload, QStringLiteral("EXECSQL          >  qzSQL1 -> db.fdb\r\nDELETE FROM X"));

    // The text lists entries newest first, each as prefix, "  >>>  ", payload and CRLF.
    EXPECT_EQ(fList.getStoredDataToText(),
              fList.Entry(1).prefix + QStringLiteral("  >>>  ") + fList.Entry(1).payload + CrLf
                  + fList.Entry(0).prefix + QStringLiteral("  >>>  ") + fList.Entry(0).payload + CrLf);
    EXPECT_EQ(TActivationListenerToList().getStoredDataToText(), QString());
}

TEST_F(ActivationListenerTest, EventNamesAndTexts)
{
    fList.callSqlUnknown(QStringLiteral("S1"), QStringLiteral("d"), QStringLiteral("s"));
    fList.callSqlOpen(QStringLiteral("S2"), QStringLiteral("d"), QStringLiteral("s"));
    // The trailing blank of the dialog type is kept inside the brackets. Each message line becomes
    // its own CRLF-ended line, indented by 10.
    fList.callMessageDialog(QStringLiteral("Information "), QStringLiteral("first\nsecond"));
    fList.callExceptionWithoutForm(Exception(QStringLiteral("boom")));
    try {
        try {
            throw Exception(QStringLiteral("inner"));
        } catch (...) {
            // The nested case gives the outer message, then the inner message on a new line, then
            // the outer message again after "   >   ".
            std::throw_with_nested(Exception(QStringLiteral("outer")));
        }
    } catch (const std::exception &e) {
        fList.callExceptionWithForm(nullptr, e); // no form: the plain exception entry
    }
    ASSERT_EQ(fList.Count(), 5);
    EXPECT_EQ(fList.Entry(0).payload, QStringLiteral("SQL.Unknown      >  s -> d\r\nS1"));
    EXPECT_EQ(fList.Entry(1).payload, QStringLiteral("OPENSQL          >  s -> d\r\nS2"));
    // A dialog name longer than 15 is not cut; the lines are indented by 10.
    EXPECT_EQ(fList.Entry(2).payload, QStringLiteral("MessageDlg  [ Information  ]  >  \r\n"
                                                     "          first\r\n"
                                                     "          second\r\n"));
    EXPECT_EQ(fList.Entry(3).payload, QStringLiteral("Exception        >  boom   >   boom"));
    EXPECT_EQ(fList.Entry(4).payload, QStringLiteral("Exception        >  outer\r\ninner   >   outer"));
}

TEST_F(ActivationListenerTest, FormsAndMenuItems)
{
    // QDialog needs a widget application to exist before it is built.
    zvtest::EnsureWidgetApplication();
    QDialog form;
    form.setObjectName(QStringLiteral("frmMain"));
    form.setWindowTitle(QString::fromUtf8("Árfolyam"));
    QObject notAForm;
    QAction item(QStringLiteral("&Mentés"));
    item.setObjectName(QStringLiteral("miSave"));

    // Each object is of the wrong kind for its call: activation takes forms, and menu replay takes
    // actions. None of them is recorded.
    fList.callActivate(&notAForm);
    fList.callDeactivate(&item);
    fList.callMenureplay(&form);
    EXPECT_EQ(fList.Count(), 0);

    fList.callActivate(&form);
    fList.callDeactivate(&form);
    fList.callMenureplay(&item);
    // With a form, two entries are added: a call-stack entry and then the exception entry, which
    // names the form.
    fList.callExceptionWithForm(&form, Exception(QStringLiteral("x")));
    ASSERT_EQ(fList.Count(), 5);
    EXPECT_EQ(fList.Entry(0).payload, QString::fromUtf8("FormActivate     >  [frmMain]   >   Árfolyam"));
    EXPECT_EQ(fList.Entry(1).payload, QString::fromUtf8("FormDeactivate   >  [frmMain]   >   Árfolyam"));
    EXPECT_EQ(fList.Entry(2).payload, QStringLiteral("MenuReplay       >  [miSave]   >   &Mentés"));
    const QString stack = fList.Entry(3).payload;
    ASSERT_TRUE(stack.startsWith(QStringLiteral("Call_Stack       >  ")));
    // 20 is the length of the "Call_Stack       >  " header: 10 letters, 7 blanks and ">  ".
    const QString addresses = stack.mid(20);
    EXPECT_FALSE(addresses.isEmpty());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^(, \\$[0-9A-F]{8,})*$")).match(addresses).hasMatch())
        << addresses.toStdString();
    EXPECT_EQ(fList.Entry(4).payload, QString::fromUtf8("Exception        >  [frmMain]   >   Árfolyam   >>>   x   >   x"));
}

TEST_F(ActivationListenerTest, CapacityDropsOldestOnePerEvent)
{
    fList.SetmaxListItemCount(50);
    // With a cap of 50, the 51st event drops entry "1", so the list runs from 2 to 51.
    for (int i = 1; i <= 51; ++i)
        fList.callCustom(QString::number(i));
    ASSERT_EQ(fList.Count(), 50);
    EXPECT_TRUE(fList.Entry(0).payload.endsWith(QStringLiteral(">  2")));
    EXPECT_TRUE(fList.Entry(49).payload.endsWith(QStringLiteral(">  51")));

    TActivationListenerToList none;
    // A cap of 0 means events are accepted without error and nothing is stored.
    none.SetmaxListItemCount(0);
    EXPECT_NO_THROW(none.callCustom(QStringLiteral("x")));
    EXPECT_EQ(none.Count(), 0);
}

TEST_F(ActivationListenerTest, MergeInsertsInTimeOrderAndRebuildsPrefixes)
{
    TActivationListenerToList other;
    fList.callCustom(QStringLiteral("own1"));    // 10:20:30.100
    fClock.Advance(1000);
    other.callCustom(QStringLiteral("other1"));  // 10:20:31.100
    fClock.Advance(1000);
    fList.callCustom(QStringLiteral("own2"));    // 10:20:32.100
    fClock.Advance(3 * 3600 * 1000 + 123);       // a gap of over 10,000 s
    other.callMessageDialog(QStringLiteral("Error"), QStringLiteral("m")); // 13:20:32.223

    // Entries from the other listener are slotted in by time. Their payloads gain a 4-blank indent
    // and a trailing CRLF, and dialog lines are indented by 14. Every prefix is rebuilt from its
    // neighbour's time, and the 10800 s gap gives a 44-character prefix that is not padded.
    fList.mergeListener(&other, 4);
    ASSERT_EQ(fList.Count(), 4);
    EXPECT_EQ(fList.Entry(0).prefix, QStringLiteral("2026.01.05 10:20:30.100") + QString(20, QLatin1Char(' ')));
    EXPECT_EQ(fList.Entry(1).prefix, P("2026.01.05 10:20:31.100 ( 1 sec 0 ms )"));
    EXPECT_EQ(fList.Entry(1).payload, QStringLiteral("    Custom           >  other1\r\n"));
    EXPECT_EQ(fList.Entry(2).prefix, P("2026.01.05 10:20:32.100 ( 1 sec 0 ms )"));
    EXPECT_EQ(fList.Entry(2).payload, QStringLiteral("Custom           >  own2"));
    EXPECT_EQ(fList.Entry(3).prefix, QStringLiteral("2026.01.05 13:20:32.223 ( 10800 sec 123 ms )"));
    EXPECT_EQ(fList.Entry(3).payload,
              QStringLiteral("    MessageDlg  [ Error ]  >  \r\n              m\r\n"));

    // Merging again rebuilds the long prefix whole: nothing of the old one stays.
    TActivationListenerToList empty;
    // Merging an empty listener still rebuilds every prefix, and the result matches the one built
    // before.
    fList.mergeListener(&empty, 0);
    EXPECT_EQ(fList.Entry(3).prefix, QStringLiteral("2026.01.05 13:20:32.223 ( 10800 sec 123 ms )"));
    EXPECT_EQ(fList.Count(), 4);
}

TEST_F(ActivationListenerTest, FirstEntryLosesElapsedTextOnMerge)
{
    fList.callCustom(QStringLiteral("a"));
    fClock.Advance(500);
    fList.callCustom(QStringLiteral("b"));
    TActivationListenerToList earlier;
    {
        // While this guard is in scope, the earlier listener's events are stamped at 09:00:00.000
        // and 09:00:00.002.
        TFixedClock early(EncodeDateTime(2026, 1, 5, 9, 0, 0, 0));
        TClockGuard guard(early);
        earlier.callCustom(QStringLiteral("e1"));
        early.Advance(2);
        earlier.callCustom(QStringLiteral("e2"));
    }
    fList.mergeListener(&earlier, 0);
    ASSERT_EQ(fList.Count(), 4);
    EXPECT_EQ(fList.Entry(0).prefix, QStringLiteral("2026.01.05 09:00:00.000") + QString(20, QLatin1Char(' ')));
    EXPECT_EQ(fList.Entry(1).prefix, P("2026.01.05 09:00:00.002 ( 0 sec 2 ms )"));
    // The former first entry gains elapsed text: 10:20:30.100 minus 09:00:00.002 is 4830 s 98 ms.
    EXPECT_EQ(fList.Entry(2).prefix, P("2026.01.05 10:20:30.100 ( 4830 sec 98 ms )"));
    EXPECT_EQ(fList.Entry(3).payload, QStringLiteral("Custom           >  b"));
}

TEST(ActivationListenerGlobals, CreateAndFree)
{
    InitActivationListener();
    InitDbActivationListener();
    TActivationListener *first = ActivationListener;
    // A second Init keeps the existing object rather than making a new one.
    InitActivationListener();
    EXPECT_EQ(ActivationListener, first);
    EXPECT_EQ(static_cast<TActivationListenerToList *>(ActivationListener)->maxListItemCount(), 200);
    EXPECT_EQ(static_cast<TActivationListenerToList *>(DbActivationListener)->maxListItemCount(), 50);
    // The Done functions free the listeners and set both globals to nullptr.
    DoneDbActivationListener();
    DoneActivationListener();
    EXPECT_EQ(ActivationListener, nullptr);
    EXPECT_EQ(DbActivationListener, nullptr);
}
