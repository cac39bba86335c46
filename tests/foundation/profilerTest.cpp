/*
 * Tests the two profiler units, QProfiler and qzProfiler, each with its own TQProfiler class and
 * global Profiler. The clock is frozen at 2026.02.01 so every duration is an exact count of
 * milliseconds. Groups are opened with CsoportIndit, events inside them with EsemenyIndit, and
 * items are closed by CsoportLezar, UtolsoEsemenyLezar or ProfilerLezar. GetAsString then renders
 * one line per group, event and total. After a number, QProfiler writes ms and qzProfiler only a
 * space.
 */
#include "foundation/QProfiler.h"
#include "foundation/qzProfiler.h"

#include "platform/rtl/rtlClock.h"
#include "platform/rtl/rtlExceptions.h"
#include "tests/foundation/zvTestFiles.h"
#include "tests/support/zvQtPrinters.h"

namespace {
QString S(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// fClock is declared first, so it exists before fGuard installs it and outlives it.
class ProfilerTest : public ::testing::Test
{
protected:
    TFixedClock fClock{EncodeDate(2026, 2, 1)};
    TClockGuard fGuard{fClock};
};

// Returns the message of an Exception, or a marker text when the call returns normally; other
// exception types pass through.
QString ThrownMessage(const std::function<void()> &call)
{
    try {
        call();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("<no exception>");
}
} // namespace

TEST_F(ProfilerTest, ReportOfGroupsAndEvents)
{
    QProfiler::TQProfiler p;
    // Group names compare in any case, as LOAD and old below show.
    p.CsoportIndit(QStringLiteral("Old"));
    fClock.Advance(5);
    p.CsoportIndit(QStringLiteral("Load")); // discarded by the restart below
    fClock.Advance(5);
    p.EsemenyIndit(QStringLiteral("connect"));
    p.CsoportIndit(QStringLiteral("LOAD"));   // restart: kept once, at the end
    p.EsemenyIndit(QStringLiteral("connect")); // t=10
    fClock.Advance(30);
    p.EsemenyIndit(QStringLiteral("read"));    // closes connect at 40
    fClock.Advance(20);
    p.CsoportLezar();                          // closes read and the group at 60
    p.CsoportLezar(QStringLiteral("old"));     // 60, no events
    fClock.Advance(15);
    p.CsoportIndit(QStringLiteral("Gap"));     // 75
    fClock.Advance(10);
    p.EsemenyIndit(QStringLiteral("Gap"), QStringLiteral("only")); // 85
    fClock.Advance(5);
    p.UtolsoEsemenyLezar();                    // 90
    fClock.Advance(10);
    p.ProfilerLezar();                         // group Gap at 100, total 100

    // Durations: connect runs 10 to 40 (30 ms), read 40 to 60 (20), and LOAD 10 to 60 (50). Gap
    // runs 75 to 100 (25 ms), of which its event took 5. So the events and remaining-time lines
    // show for Gap, where events leave time uncovered, but not for LOAD. Old has no events and no
    // dash line.
    EXPECT_EQ(p.GetAsString(), (QStringList{
                                   S("Csoport: Old"),
                                   S("  Csoport teljes időtartam: 60 ms"),
                                   QString(),
                                   S("Csoport: LOAD"),
                                   S("  connect, időtartam: 30 ms"),
                                   S("  read, időtartam: 20 ms"),
                                   S("  -----------------"),
                                   S("  Csoport teljes időtartam: 50 ms"),
                                   QString(),
                                   S("Csoport: Gap"),
                                   S("  only, időtartam: 5 ms"),
                                   S("  -----------------"),
                                   S("  Csoport teljes időtartam: 25 ms"),
                                   S("  Csoport események időtartam: 5"),
                                   S("  Csoport egyéb időtartam: 20"),
                                   QString(),
                                   S("Totál teljes időtartam: 100 ms"),
                               }));
}

TEST_F(ProfilerTest, OpenItemsAndFloatDurations)
{
    // Items still open show a fixed text instead of a number, for the event, the group and the
    // total alike.
    qzProfiler::TQProfiler p;
    p.CsoportIndit(QStringLiteral("g"));
    p.EsemenyIndit(QStringLiteral("e"));
    fClock.Advance(7);
    const QStringList open{S("Csoport: g"),
                           S("  e, időtartam: nem lezárt"),
                           S("  -----------------"),
                           S("  Csoport teljes időtartam: nem lezárt"),
                           S("  Csoport események időtartam: 0"),
                           QString(),
                           S("Totál teljes időtartam: nem lezárt")};
    EXPECT_EQ(p.GetAsString(), open);
    // ProfilerLezar closes the open event, the group and the total at the same 7 ms. With the
    // event now covering the whole group, the events line drops out.
    p.ProfilerLezar();
    EXPECT_EQ(p.GetAsString(), (QStringList{S("Csoport: g"), S("  e, időtartam: 7 "), S("  -----------------"),
                                            S("  Csoport teljes időtartam: 7 "), QString(),
                                            S("Totál teljes időtartam: 7 ")}));
    // Closing never overwrites an end already set.
    fClock.Advance(3);
    p.CsoportLezar(QStringLiteral("G"));
    p.ProfilerLezar();
    EXPECT_EQ(p.GetAsString().last(), S("Totál teljes időtartam: 7 "));

    // ProfilerIndit clears all groups and starts the total again.
    p.ProfilerIndit();
    EXPECT_EQ(p.GetAsString(), QStringList{S("Totál teljes időtartam: nem lezárt")});
}

TEST_F(ProfilerTest, Errors)
{
    QProfiler::TQProfiler p;
    // With no group at all, the calls that take no group name fail with one shared message; naming
    // a missing group gives a message ending with that name.
    EXPECT_EQ(ThrownMessage([&] { p.CsoportLezar(); }), S("Nem történt még egyetlen csoport indítás sem"));
    EXPECT_EQ(ThrownMessage([&] { p.EsemenyIndit(QStringLiteral("e")); }),
              S("Nem történt még egyetlen csoport indítás sem"));
    EXPECT_EQ(ThrownMessage([&] { p.UtolsoEsemenyLezar(); }), S("Nem történt még egyetlen csoport indítás sem"));
    EXPECT_EQ(ThrownMessage([&] { p.CsoportLezar(QStringLiteral("x")); }), S("Nem létező csoport lezárása: x"));
    EXPECT_EQ(ThrownMessage([&] { p.EsemenyIndit(QStringLiteral("y"), QStringLiteral("e")); }),
              S("Nem létező csoportban indított esemény: y"));
    EXPECT_EQ(ThrownMessage([&] { p.UtolsoEsemenyLezar(QStringLiteral("z")); }),
              S("Nem létező csoportban indított esemény: z"));
    // Looking up a missing group returns null rather than throwing.
    EXPECT_EQ(p.GetCsoportItem(QStringLiteral("x")), nullptr);
}

TEST_F(ProfilerTest, SaveToFileInCodePage1250)
{
    QTemporaryDir dir;
    QProfiler::TQProfiler p;
    p.CsoportIndit(QStringLiteral("g"));
    fClock.Advance(2);
    p.ProfilerLezar();
    const QString fileName = dir.path() + QStringLiteral("/p.txt");
    // The old, longer content shows that SaveToFile replaces the file rather than writing over its
    // start.
    WriteFileBytes(fileName, "old content that is longer");
    p.SaveToFile(fileName);
    // Every line, including the empty one between group and total, ends in CRLF, and the non-ASCII
    // letters take one byte each.
    EXPECT_EQ(FileBytes(fileName), QByteArray("Csoport: g\r\n  Csoport teljes id\xF5tartam: 2 ms\r\n\r\n"
                                              "Tot\xE1l teljes id\xF5tartam: 2 ms\r\n"));
}

TEST_F(ProfilerTest, EachUnitHasOneStartedAtInit)
{
    // QProfiler starts at 0 ms and qzProfiler 4 ms later, each in its own global object.
    QProfiler::InitProfiler();
    fClock.Advance(4);
    qzProfiler::InitProfiler();
    ASSERT_NE(QProfiler::Profiler, nullptr);
    ASSERT_NE(qzProfiler::Profiler, nullptr);
    EXPECT_NE(static_cast<void *>(QProfiler::Profiler), static_cast<void *>(qzProfiler::Profiler));
    // A freshly started profiler has no groups, only the open total.
    EXPECT_EQ(QProfiler::Profiler->GetAsString(), QStringList{S("Totál teljes időtartam: nem lezárt")});
    fClock.Advance(9);
    QProfiler::Profiler->ProfilerLezar();
    qzProfiler::Profiler->ProfilerLezar();
    // Each was started by its own initialisation: 13 ms and 9 ms ago.
    EXPECT_EQ(QProfiler::Profiler->GetAsString(), QStringList{S("Totál teljes időtartam: 13 ms")});
    EXPECT_EQ(qzProfiler::Profiler->GetAsString(), QStringList{S("Totál teljes időtartam: 9 ")});
    // DoneProfiler sets each global back to null.
    QProfiler::DoneProfiler();
    qzProfiler::DoneProfiler();
    EXPECT_EQ(QProfiler::Profiler, nullptr);
    EXPECT_EQ(qzProfiler::Profiler, nullptr);
}
