/*
 * Holds the unit's one global profiler; InitProfiler makes it once and DoneProfiler frees it and
 * clears the pointer.
 */
#include "foundation/qzProfiler.h"

namespace qzProfiler {

TQProfiler *Profiler = nullptr;

void InitProfiler()
{
    if (!Profiler)
        Profiler = new TQProfiler();
}

void DoneProfiler()
{
    delete Profiler;
    Profiler = nullptr;
}

} // namespace qzProfiler
