// Waiting on a window with the event loop running: for a while, or until
// its resizes and repaints have stopped; and the processor time the process has used.
#pragma once

#include "ResizeWatch.h"

#include <QCoreApplication>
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

// True once no resize and no repaint has come for quietMs (a long text laid
// out may take longer than that, its repaint still to come); false when
// they still came at timeoutMs.
inline bool WaitUntilSettled(const ResizeWatch& watch, int quietMs, int timeoutMs)
{
    const qint64 start = watch.Now();
    for (;;) {
        const qint64 quietSince = std::max({start, watch.LastAt(), watch.LastRepaintAt()});
        if (watch.Now() - quietSince >= quietMs)
            return true;
        if (watch.Now() - start >= timeoutMs)
            return false;
        RunEventsFor(50);
        // What the events just run posted (a repaint after a long layout)
        // is part of the same settling.
        QCoreApplication::sendPostedEvents();
    }
}

// Every thread's, in milliseconds.
inline double ProcessorMs()
{
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return used.tv_sec * 1e3 + used.tv_nsec / 1e6;
}
