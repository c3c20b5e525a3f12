#include "ThreadTimes.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

std::string readName(const std::string& taskDir)
{
    std::ifstream comm(taskDir + "/comm");
    std::string name;
    std::getline(comm, name);
    return name.empty() ? std::string("?") : name;
}

// utime and stime, fields 14 and 15 of the stat line, in clock ticks. The
// name (field 2) may hold spaces and parentheses: the fields are counted
// from the last ')'.
bool readTicks(const std::string& taskDir, unsigned long long& ticks)
{
    std::ifstream statFile(taskDir + "/stat");
    std::string line;
    if (!std::getline(statFile, line))
        return false;
    const std::string::size_type close = line.rfind(')');
    if (close == std::string::npos)
        return false;
    std::istringstream rest(line.substr(close + 1));
    std::string field;
    // Fields 3 to 13 come before utime.
    for (int i = 3; i <= 13; ++i)
        if (!(rest >> field))
            return false;
    unsigned long long user = 0;
    unsigned long long system = 0;
    if (!(rest >> user >> system))
        return false;
    ticks = user + system;
    return true;
}

} // namespace

std::vector<ThreadTime> threadTimes()
{
    std::vector<ThreadTime> times;
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks || ticksPerSecond <= 0) {
        if (tasks)
            closedir(tasks);
        return times;
    }
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string taskDir = std::string("/proc/self/task/") + entry->d_name;
        unsigned long long ticks = 0;
        if (!readTicks(taskDir, ticks))
            continue;   // ended meanwhile
        times.push_back({readName(taskDir), double(ticks) / double(ticksPerSecond)});
    }
    closedir(tasks);
    return times;
}
