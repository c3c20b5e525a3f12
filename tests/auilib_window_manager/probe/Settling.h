// Waiting on a window with the event loop running: for a while, or until
// its resizes and repaints have stopped.
#pragma once

#include "ProcessorTime.h"
#include "ResizeWatch.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

inline void RunEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// How long a window may take to settle before it is judged never to: in the
// process's processor time, which a loaded machine stretches little (a
// window that keeps resizing or repainting spends it), and, for a loop that
// costs the process little (a window and its manager answering each
// other), in wall time long enough for any load.
struct SettleLimit {
    int cpuMs;
    int wallMs;
};

// True once no resize and no repaint has come for quietMs (a long text laid
// out may take longer than that, its repaint still to come); false when
// they still came past either of limit's ends.
inline bool WaitUntilSettled(const ResizeWatch& watch, int quietMs, const SettleLimit& limit)
{
    const qint64 start = watch.Now();
    const double startCpu = ProcessorMs();
    for (;;) {
        const qint64 quietSince = std::max({start, watch.LastAt(), watch.LastRepaintAt()});
        if (watch.Now() - quietSince >= quietMs)
            return true;
        if (ProcessorMs() - startCpu >= limit.cpuMs || watch.Now() - start >= limit.wallMs)
            return false;
        RunEventsFor(50);
        // What the events just run posted (a repaint after a long layout)
        // is part of the same settling.
        QCoreApplication::sendPostedEvents();
    }
}
