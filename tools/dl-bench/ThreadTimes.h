#pragma once
// The processor time each thread of this process has taken so far, read from
// /proc/self/task, so that a benchmark can tell which thread its time went
// to (the downloader's own, the network layer's, the relay's).
#include <string>
#include <vector>

struct ThreadTime
{
    std::string name;   // the thread's name as the system shows it
    double cpuSeconds = 0;   // user + system
};

// Every thread alive now; empty where /proc is not there to read.
std::vector<ThreadTime> threadTimes();
