// Waiting on a window with the event loop running: for a while, or until
// its resizes have stopped; and the processor time the process has used.
#pragma once

#include "ResizeWatch.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <ctime>

inline void RunEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// True once no resize has come for quietMs; false when resizes still came
// at timeoutMs.
inline bool WaitUntilSettled(const ResizeWatch& watch, int quietMs, int timeoutMs)
{
    const qint64 start = watch.Now();
    for (;;) {
        const qint64 quietSince = std::max(start, watch.LastAt());
        if (watch.Now() - quietSince >= quietMs)
            return true;
        if (watch.Now() - start >= timeoutMs)
            return false;
        RunEventsFor(50);
    }
}

// Every thread's, in milliseconds.
inline double ProcessorMs()
{
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return used.tv_sec * 1e3 + used.tv_nsec / 1e6;
}
