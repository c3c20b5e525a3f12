// Runs the event loop until a condition holds or a deadline passes. Unlike
// QTest::qWaitFor it never naps between rounds: its 10 ms naps pace a
// transfer to a few tens of megabytes a second, which is no speed of the
// agent's own event loop.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <functional>

inline bool runEventsUntil(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}
