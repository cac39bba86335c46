/*
 * Owns the one global profiler: InitProfiler creates it once, DoneProfiler destroys it.
 */
#include "foundation/QProfiler.h"

namespace QProfiler {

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

} // namespace QProfiler
