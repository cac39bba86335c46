#include "wizard/ZorvantReview.h"

#include "platform/ini/iniFile.h"
#include "platform/rtl/rtlExceptions.h"
#include "wizard/ZorvantSources.h"

bool ReviewTicksKept(bool silentRun, bool historyRun)
{
    return !silentRun && !historyRun;
}

TReviewTickStore::TReviewTickStore(const QString &iniFileName, TReport report)
    : fIniFileName(iniFileName), fReport(std::move(report))
{
}

void TReviewTickStore::Restore(int source, QList<TReviewTick> &rows) const
{
    const QString section = ZorvantSource(source).ReviewSection;
    const TIniFile ini(fIniFileName);
    for (TReviewTick &row : rows)
        row.Ticked = ini.ReadBool(section, row.Code, false);
}

bool TReviewTickStore::Save(int source, const QList<TReviewTick> &rows)
{
    const QString section = ZorvantSource(source).ReviewSection;
    QString failure;
    const auto note = [&failure](const std::exception &e) {
        if (failure.isEmpty())
            failure = ExceptionMessage(e);
    };
    try {
        TIniFile ini(fIniFileName);
        ini.EraseSection(section);
        for (const TReviewTick &row : rows) {
            try {
                ini.WriteBool(section, row.Code, row.Ticked);
            } catch (const Exception &e) {
                // A code the writer refuses keeps no tick; the others are stored.
                note(e);
            }
        }
    } catch (const std::exception &e) {
        note(e);
    }
    if (failure.isEmpty())
        return true;
    if (fReport) {
        try {
            fReport(QString::fromUtf8(ReviewTickSaveFailedText) + failure);
        } catch (...) {
        }
    }
    return false;
}

bool ReviewStaleRateWarning(bool ratesCurrent, bool silentRun)
{
    return !ratesCurrent && !silentRun;
}

bool ReviewCrossRateBoxEnabled(bool historyRun, int tickedCurrencies, bool enabledBefore)
{
    return historyRun ? tickedCurrencies > 1 : enabledBefore;
}
