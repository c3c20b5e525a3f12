// Runs the event loop until a condition holds or a deadline passes. Unlike
// QTest::qWaitFor it never naps while events wait: its 10 ms naps pace a
// transfer to a few tens of megabytes a second, which is no speed of the
// agent's own event loop. Nor does it spin: it sleeps in the event loop
// until an event comes, and a short timer wakes it to look at the condition
// and the deadline.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

inline bool runEventsUntil(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QTimer wake;
    wake.start(5);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}
