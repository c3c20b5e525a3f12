// The processor time the probe's process has used, every thread's: the
// measure of a settling that holds on a loaded machine, where wall time
// stretches with what else runs.
#pragma once

#include <ctime>

// In milliseconds.
inline double ProcessorMs()
{
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return used.tv_sec * 1e3 + used.tv_nsec / 1e6;
}
