#pragma once
// The review page's rules that need no widget: the ticks kept in the program's
// own ini file, the stale-rate warning and the cross-rate box.
//
// Ticks: one section per source (its review-setting section), one key per
// currency code, "1" ticked, "0" not. They are restored and saved only in an
// interactive current-rate run. A code becomes a key only through the ini
// writer, which refuses line breaks, "=" and a leading "[": such a code keeps
// no tick, and the other sections of the file stay as they are.

#include <QList>
#include <QString>

#include <functional>

struct TReviewTick
{
    QString Code;
    bool Ticked = false;
};

// Whether a run restores and saves the ticks.
bool ReviewTicksKept(bool silentRun, bool historyRun);

// The text of a failed tick save, followed by the reason.
inline constexpr const char *ReviewTickSaveFailedText =
    "A kiválasztott devizák mentése nem sikerült, a tárolás folytatódik. ";

class TReviewTickStore
{
public:
    // Receives the failure of a save, once per save.
    using TReport = std::function<void(const QString &text)>;

    TReviewTickStore(const QString &iniFileName, TReport report);

    const QString &IniFileName() const { return fIniFileName; }

    // Every row's tick from the source's section; a code without a key is not ticked.
    void Restore(int source, QList<TReviewTick> &rows) const;
    // Erases the source's section and writes every row's tick. A refused code or
    // a file that cannot be written never stops the run: the rest is stored and
    // the first failure is reported once. False when something was not stored.
    bool Save(int source, const QList<TReviewTick> &rows);

private:
    QString fIniFileName;
    TReport fReport;
};

// The stale-rate warning of the review page: shown when the downloaded rates are
// not today's. Silent runs never show the review page.
bool ReviewStaleRateWarning(bool ratesCurrent, bool silentRun);
inline constexpr const char *ReviewStaleRateWarningText =
    "Lehetséges, hogy a bank honlapján található árfolyam-információk nem naprakészek. Kérem ellenőrizze!";

// Whether the cross-rate box is enabled on the review page: in a history run
// exactly when more than one currency is ticked on the currency page; in a
// current-rate run as it was (the start-up's /crossenabled or /cross).
bool ReviewCrossRateBoxEnabled(bool historyRun, int tickedCurrencies, bool enabledBefore);
