// What one step of an action costs the process: the processor time of all
// its threads and how far its resident memory's peak rose over what was
// resident when the step began.
#pragma once

#include "ProcessorTime.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

class StepCost {
public:
    // The peak is reset where the kernel allows it, so that a step is not
    // charged with an earlier one's.
    void Start()
    {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        residentKb_ = StatusKb("VmRSS");
        startMs_ = ProcessorMs();
    }

    void Stop()
    {
        cpuMs_ = ProcessorMs() - startMs_;
        riseKb_ = std::max(0LL, StatusKb("VmHWM") - residentKb_);
    }

    double CpuMs() const { return cpuMs_; }
    long long RiseMb() const { return riseKb_ / 1024; }

private:
    // A line of /proc/self/status in kB; 0 when unread.
    static long long StatusKb(const char* key)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        const QRegularExpression line(QStringLiteral("^%1:\\s+(\\d+) kB").arg(QLatin1String(key)),
                                      QRegularExpression::MultilineOption);
        return line.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
    }

    long long residentKb_ = 0;
    double startMs_ = 0;
    double cpuMs_ = 0;
    long long riseKb_ = 0;
};
