// dl-bench URL FILE: one waiting download with QHttpDownLoadS, then one line
//   outcome=<finish|error> seconds=<wall time> cpu_s=<user+sys> user_s=<user>
//   sys_s=<sys> peak_rss_kib=<peak resident set>
// (the processor times are the whole process's up to the end of the
// download, start-up included), and, to show where that time went, one line
// per thread of the process, read while the downloader's threads still live:
//   thread=<name, spaces as _> cpu_s=<user+sys>
#include "QHttpDownLoadS.h"
#include "ThreadTimes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUrl>
#include <clocale>
#include <cstdio>
#include <string>
#include <sys/resource.h>

namespace {

double seconds(const timeval& t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    std::setlocale(LC_CTYPE, "C.UTF-8");
    if (argc != 3) {
        std::fprintf(stderr, "usage: dl-bench URL FILE\n");
        return 2;
    }
    QHttpDownLoadS downloader;
    downloader.m_bFollowRedirects = true;
    if (!downloader.setUrlAndFilePath(QUrl(QString::fromUtf8(argv[1])), QString::fromUtf8(argv[2]))) {
        std::fprintf(stderr, "dl-bench: unusable URL or file\n");
        return 2;
    }
    bool finished = false;
    QObject::connect(&downloader, &QHttpDownLoadS::oneDownLoadFinish, [&finished] { finished = true; });
    QElapsedTimer clock;
    clock.start();
    if (!downloader.startDownLoads(true)) {
        std::fprintf(stderr, "dl-bench: cannot start\n");
        return 1;
    }
    const double wall = clock.nsecsElapsed() / 1e9;
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const std::vector<ThreadTime> threads = threadTimes();
    const double user = seconds(usage.ru_utime);
    const double system = seconds(usage.ru_stime);
    std::printf("outcome=%s seconds=%.3f cpu_s=%.3f user_s=%.3f sys_s=%.3f peak_rss_kib=%ld\n",
                finished ? "finish" : "error", wall, user + system, user, system, usage.ru_maxrss);
    for (const ThreadTime& thread : threads) {
        std::string name = thread.name;
        for (char& c : name)
            if (c == ' ' || c == '=')
                c = '_';
        std::printf("thread=%s cpu_s=%.2f\n", name.c_str(), thread.cpuSeconds);
    }
    return finished ? 0 : 1;
}
