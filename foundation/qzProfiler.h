#pragma once
// Profiler of named groups of events; durations in float text + " ".

#include "foundation/qzProfilerCore.h"

namespace qzProfiler {

using TQProfilerEsemenyItem = qzProfilerCore::TQProfilerEsemenyItem;
using TQProfilerCsoportItem = qzProfilerCore::TQProfilerCsoportItem;

class TQProfiler : public qzProfilerCore::TProfilerBase
{
public:
    TQProfiler() : TProfilerBase(qzProfilerCore::TDurationStyle::FloatText) {}
};

// The unit's global profiler, made (and started) by InitProfiler.
extern TQProfiler *Profiler;
void InitProfiler();
void DoneProfiler();

} // namespace qzProfiler
