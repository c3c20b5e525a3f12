// How loaded the machine is: the runnable processes each core has had
// over the last minute, as the kernel averages them. A process on a core
// shared by that many others and itself runs about that many times slower
// in wall time.
#pragma once

#include <QFile>

#include <algorithm>

#include <unistd.h>

// The one-minute load average per online core; 0 where it cannot be read.
inline double LoadPerCore()
{
    QFile average(QStringLiteral("/proc/loadavg"));
    if (!average.open(QIODevice::ReadOnly))
        return 0;
    const double load = QString::fromLatin1(average.readLine()).section(QLatin1Char(' '), 0, 0).toDouble();
    return load / std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
}
