#pragma once
// The process clock: wall time, the millisecond tick count and the
// high-resolution counter. Tests install their own clock to pin "now".

#include "platform/rtl/rtlDateTime.h"

class TClock
{
public:
    virtual ~TClock();
    // Local date and time.
    virtual TDateTime Now() const;
    // Milliseconds since an arbitrary start, monotonic.
    virtual qint64 TickCount() const;
    // Counter ticks since an arbitrary start, monotonic, and ticks per second.
    virtual qint64 PerformanceCounter() const;
    virtual qint64 PerformanceFrequency() const;
};

// The clock in force: the system clock unless a test installed another.
const TClock &Clock();
// Installs `clock` (not owned); nullptr restores the system clock.
void SetClock(const TClock *clock);

// A clock standing still at a given moment; the counters advance only by Advance().
class TFixedClock : public TClock
{
public:
    explicit TFixedClock(TDateTime now) : fNow(now) {}
    TDateTime Now() const override { return fNow; }
    qint64 TickCount() const override { return fTicks; }
    qint64 PerformanceCounter() const override { return fTicks * 1000; }
    qint64 PerformanceFrequency() const override { return 1000000; }
    void SetNow(TDateTime now) { fNow = now; }
    // Moves the time and the counters on by `msec` milliseconds.
    void Advance(qint64 msec);

private:
    TDateTime fNow;
    qint64 fTicks = 0;
};

// Installs a clock for one scope and restores the previous one.
class TClockGuard
{
public:
    explicit TClockGuard(const TClock &clock);
    ~TClockGuard();
    TClockGuard(const TClockGuard &) = delete;
    TClockGuard &operator=(const TClockGuard &) = delete;

private:
    const TClock *fPrevious;
};
