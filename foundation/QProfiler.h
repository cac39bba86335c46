#pragma once
// Profiler of named groups of events; durations as whole milliseconds + " ms".

#include "foundation/qzProfilerCore.h"

namespace QProfiler {

using TQProfilerEsemenyItem = qzProfilerCore::TQProfilerEsemenyItem;
using TQProfilerCsoportItem = qzProfilerCore::TQProfilerCsoportItem;

class TQProfiler : public qzProfilerCore::TProfilerBase
{
public:
    TQProfiler() : TProfilerBase(qzProfilerCore::TDurationStyle::Int32Ms) {}
};

// The unit's global profiler, made (and started) by InitProfiler.
extern TQProfiler *Profiler;
void InitProfiler();
void DoneProfiler();

} // namespace QProfiler
