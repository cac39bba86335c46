/*
 * Starts the foundation units of a fixed table in order and stops them in reverse, with gStarted
 * counting how many have started. A failed start stops exactly the units started before it and
 * then rethrows. DoneFoundation ignores each unit's exception, so every started unit still gets
 * its done call.
 */
#include "foundation/qzFoundationInit.h"

#include "foundation/QProfiler.h"
#include "foundation/activationListenerToList.h"
#include "foundation/qzFirmPaths.h"
#include "foundation/qzLoggedUser.h"
#include "foundation/qzNoDbGlobals.h"
#include "foundation/qzProfiler.h"
#include "foundation/w32Utils.h"

namespace {
struct TUnit
{
    void (*init)();
    void (*done)();
};

const TUnit Units[] = {
    {InitW32Utils, FinalizeW32Utils},
    {InitLoggedUser, FinalizeLoggedUser},
    {InitActivationListener, DoneActivationListener},
    {InitFirmPaths, DoneFirmPaths},
    {InitNoDbGlobals, DoneNoDbGlobals},
    {InitDbActivationListener, DoneDbActivationListener},
    {QProfiler::InitProfiler, QProfiler::DoneProfiler},
    {qzProfiler::InitProfiler, qzProfiler::DoneProfiler},
};
constexpr int UnitCount = sizeof Units / sizeof Units[0];

int gStarted = 0; // units started, in order
} // namespace

void InitFoundation()
{
    if (gStarted > 0)
        return;
    try {
        // gStarted advances only after init returns, so a unit whose init raises is not counted
        // and gets no done call.
        for (; gStarted < UnitCount; ++gStarted)
            Units[gStarted].init();
    } catch (...) {
        DoneFoundation();
        throw;
    }
}

void DoneFoundation()
{
    while (gStarted > 0) {
        --gStarted;
        try {
            Units[gStarted].done();
        } catch (...) {
        }
    }
}
