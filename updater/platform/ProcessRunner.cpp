#include "ProcessRunner.h"
#include "Platform.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <limits>
#include <vector>

#ifdef Q_OS_MACOS
#include <libproc.h>
#include <sys/proc.h>
#endif

extern char** environ;

namespace {

Platform::ProcessRunnerFn& replacement()
{
    static Platform::ProcessRunnerFn runner;
    return runner;
}

// Descriptors closed however the run ends.
struct Descriptors
{
    int fds[5] = {-1, -1, -1, -1, -1};
    ~Descriptors()
    {
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
    }
    void close(int& fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

enum class PipeRead { Open, AtEnd, OverLimit };

// Reads what the pipe holds now, keeping at most kProcessOutputLimit bytes
// in `into`. A tool that writes without pause never leaves the pipe empty:
// the limit and the deadline end the reading as well.
PipeRead readAvailable(int fd, QByteArray& into, const QElapsedTimer& clock, qint64 deadlineMs)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            const int room = Platform::kProcessOutputLimit - into.size();
            into.append(buffer, static_cast<int>(std::min<ssize_t>(n, room)));
            if (n > room)
                return PipeRead::OverLimit;
            if (clock.elapsed() >= deadlineMs)
                return PipeRead::Open;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? PipeRead::Open : PipeRead::AtEnd;
    }
}

// How long a tool and what it started get to end after being asked to.
const int kGraceMs = 500;

#if defined(Q_OS_LINUX)
// What the process table says of one process.
struct ProcessState
{
    char state = 0;
    long group = 0;
    long session = 0;
    bool ended() const { return state == 'Z' || state == 'X'; }   // zombies have ended
};

// Reads "pid (name) state ppid pgrp session ..." through the process's own
// /proc folder: once that folder is open, it names that process and no
// other that gets its id later (reading it then fails).
bool readProcessState(int folder, ProcessState& into)
{
    const int fd = ::openat(folder, "stat", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char stat[512];
    const ssize_t n = ::read(fd, stat, sizeof stat - 1);
    ::close(fd);
    if (n <= 0)
        return false;
    stat[n] = '\0';
    // The name may hold anything, a ")" among it.
    const char* close = std::strrchr(stat, ')');
    long ppid = 0;
    return close
           && std::sscanf(close + 1, " %c %ld %ld %ld", &into.state, &ppid, &into.group, &into.session) == 4;
}

// Calls visit(pid, folder, state) for every process but this one, with its
// /proc folder open, until visit returns false. False when the table cannot be read.
template <typename Visit>
bool forEachProcess(Visit visit)
{
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return false;
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(proc)) {
        const pid_t pid = pid_t(std::atol(entry->d_name));
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9' || pid == self)
            continue;
        const int folder = ::openat(::dirfd(proc), entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            continue;
        ProcessState state;
        const bool goOn = !readProcessState(folder, state) || visit(pid, folder, state);
        ::close(folder);
        if (!goOn)
            break;
    }
    ::closedir(proc);
    return true;
}

// A process the tool `leader` started, or the tool itself: it leads its own
// session, so its group and all that it started stay in that session
// whichever group they move to. Only a process that makes a session of its
// own leaves it, and that cannot be told from any other process.
bool belongsToTool(const ProcessState& state, pid_t leader)
{
    return state.group == long(leader) || state.session == long(leader);
}

// True while a process of the tool's group or session has not ended. The
// process table is read once: a process started while it is read may be
// missed, so this only cuts a grace short and never decides what is ended.
bool toolHasLiveProcess(pid_t leader)
{
    bool live = false;
    const bool read = forEachProcess([&](pid_t, int, const ProcessState& state) {
        live = belongsToTool(state, leader) && !state.ended();
        return !live;
    });
    return live || !read;
}

// Sends `signal` to every live process of the tool's session and group
// (their members alone: never this process, its session or a session or
// group of 0 or 1); returns how many there were. The check and the signal
// go through the same /proc folder, so a process that ends in between and
// whose id is taken by another is not signalled (where the system has no
// signal by folder, a plain kill is sent right after the check).
int signalToolProcesses(pid_t leader, int signal)
{
    if (leader <= 1 || leader == ::getpid() || leader == ::getsid(0) || leader == ::getpgrp())
        return 0;
    int count = 0;
    forEachProcess([&](pid_t pid, int folder, const ProcessState& state) {
        if (!belongsToTool(state, leader) || state.ended())
            return true;
        ++count;
#ifdef SYS_pidfd_send_signal
        if (::syscall(SYS_pidfd_send_signal, folder, signal, nullptr, 0) == 0 || errno != ENOSYS)
            return true;
#endif
        ::kill(pid, signal);
        return true;
    });
    return count;
}
#elif defined(Q_OS_MACOS)
// The tool leads a process group of its own, not a session (the agent's
// session is its user's): its group is all that can be told apart.
bool toolHasLiveProcess(pid_t group)
{
    pid_t pids[1024];
    const int bytes = ::proc_listpids(PROC_PGRP_ONLY, uint32_t(group), pids, sizeof pids);
    if (bytes <= 0)
        return bytes < 0;
    for (int i = 0; i < bytes / int(sizeof(pid_t)); ++i) {
        if (pids[i] <= 0)
            continue;
        struct proc_bsdinfo info;
        if (::proc_pidinfo(pids[i], PROC_PIDTBSDINFO, 0, &info, PROC_PIDTBSDINFO_SIZE) == PROC_PIDTBSDINFO_SIZE
            && info.pbi_status != SZOMB)
            return true;
    }
    return false;
}
int signalToolProcesses(pid_t, int)
{
    return 0;   // the group's signal reaches all of it
}
#else
bool toolHasLiveProcess(pid_t)
{
    return true;   // no way to tell: the whole grace is given
}
int signalToolProcesses(pid_t, int)
{
    return 0;
}
#endif

// Ends what the tool started and left running, and the tool itself: its
// process group (the tool leads it; su's own child is in it, and so is
// anything the tool left running when it ended by itself) and, where the
// system can tell, the rest of its session (a child that moved to a group of
// its own, as a shell with job control puts its jobs). SIGTERM, a grace for
// every process to end (the leader ending first says nothing of the others),
// then SIGKILL for those that stayed, sent whatever the grace saw, again
// while one is left (it may have started another meanwhile). The leader,
// ended or not, is reaped only after that: until then its id still names its
// group and session and no other process can have it.
// `drain` keeps the pipes moving meanwhile.
template <typename Drain>
void endToolProcesses(pid_t leader, Drain drain)
{
    ::kill(-leader, SIGTERM);
    signalToolProcesses(leader, SIGTERM);
    QElapsedTimer grace;
    grace.start();
    while (grace.elapsed() < kGraceMs && toolHasLiveProcess(leader)) {
        ::usleep(5000);
        drain();
    }
    ::kill(-leader, SIGKILL);
    QElapsedTimer killing;
    killing.start();
    while (signalToolProcesses(leader, SIGKILL) > 0 && killing.elapsed() < kGraceMs)
        ::usleep(2000);
    int status = 0;
    while (::waitpid(leader, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

namespace Platform {

// The child is started with posix_spawn rather than fork: the tools run while
// the application starts up, and a fork of the whole application copies its
// page tables and turns every page it then writes into a copy-on-write fault,
// which slowed the start measurably. A name without a slash is looked for in
// PATH, as before. The child gets stdin at its end at once,
// its own session (so no controlling terminal: su and the like fail at once
// instead of waiting for a password on the tty; on macOS a process group of
// its own), and pipes for its output. Either way the child leads a group,
// and here a session, that holds what it starts (all of it but what makes a
// session of its own), which is how that is ended with it.
ProcessResult runProcessDirect(const QString& program, const QStringList& args, int timeoutMs)
{
    ProcessResult result;
    Descriptors d;
    int& inRead = d.fds[0];
    int& outRead = d.fds[1];
    int& outWrite = d.fds[2];
    int& errRead = d.fds[3];
    int& errWrite = d.fds[4];
    inRead = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    int outPipe[2], errPipe[2];
    if (inRead < 0 || ::pipe2(outPipe, O_CLOEXEC) != 0)
        return result;
    outRead = outPipe[0];
    outWrite = outPipe[1];
    if (::pipe2(errPipe, O_CLOEXEC) != 0)
        return result;
    errRead = errPipe[0];
    errWrite = errPipe[1];

    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> argBytes{path};
    for (const QString& arg : args)
        argBytes.push_back(arg.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& arg : argBytes)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_adddup2(&actions, inRead, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outWrite, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errWrite, STDERR_FILENO);
    // The child starts with default signal handling and nothing blocked,
    // whatever this thread has set.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef Q_OS_MACOS
    flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setpgroup(&attributes, 0);
#else
    flags |= POSIX_SPAWN_SETSID;
#endif
    posix_spawnattr_setflags(&attributes, flags);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, path.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    d.close(inRead);
    d.close(outWrite);
    d.close(errWrite);
    if (spawned != 0)
        return result;
    result.started = true;
    ::fcntl(outRead, F_SETFL, ::fcntl(outRead, F_GETFL) | O_NONBLOCK);
    ::fcntl(errRead, F_SETFL, ::fcntl(errRead, F_GETFL) | O_NONBLOCK);

    // Output is read until the child has ended and its pipes are at their
    // end; a grandchild that keeps a pipe open does not hold the run up
    // once the child itself has ended.
    const int limit = scaledWait(timeoutMs);
    QElapsedTimer clock;
    clock.start();
    const auto readPipesUntil = [&](qint64 deadlineMs) {
        for (const auto& stream : {std::make_pair(&outRead, &result.standardOutput),
                                   std::make_pair(&errRead, &result.standardError)}) {
            int& fd = *stream.first;
            if (fd < 0)
                continue;
            const PipeRead state = readAvailable(fd, *stream.second, clock, deadlineMs);
            if (state == PipeRead::OverLimit)
                result.outputLimitReached = true;
            if (state != PipeRead::Open)
                d.close(fd);   // a writer past the limit gets a broken pipe from now on
        }
    };
    const auto readPipes = [&] { readPipesUntil(limit); };
    // Once the child is ended, what is left in the pipes is bounded by the
    // output limit alone.
    const auto drainPipes = [&] { readPipesUntil(std::numeric_limits<qint64>::max()); };
    // The tool's end is looked at without reaping it (WNOWAIT): however it
    // ends, its id names its group until the group has been ended.
    siginfo_t info;
    bool ended = false;
    bool reapedElsewhere = false;
    for (;;) {
        // A tool cut off at the output limit has not finished, even when the
        // broken pipe has ended it by now.
        if (result.outputLimitReached)
            break;
        std::memset(&info, 0, sizeof info);
        if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0)
            ended = info.si_pid == pid;
        else if (errno == ECHILD)
            ended = reapedElsewhere = true;
        const qint64 left = limit - clock.elapsed();
        if (ended || left <= 0)
            break;
        pollfd watched[2];
        nfds_t count = 0;
        if (outRead >= 0)
            watched[count++] = {outRead, POLLIN, 0};
        if (errRead >= 0)
            watched[count++] = {errRead, POLLIN, 0};
        // The child's end is looked for between reads, every few
        // milliseconds once both pipes are at their end.
        const int wait = static_cast<int>(std::min<qint64>(left, count > 0 ? 50 : 5));
        if (::poll(count > 0 ? watched : nullptr, count, wait) < 0 && errno != EINTR)
            break;
        readPipes();
    }
    if (ended) {
        result.finished = true;
        // A tool reaped by the system (SIGCHLD ignored) took its status
        // with it: none is made up.
        result.exitCode = !reapedElsewhere && info.si_code == CLD_EXITED ? info.si_status : -1;
    }
    // Whatever the tool left running ends with it: a tool that ended by
    // itself is no sign that what it started has (a child it sent into the
    // background, say). A tool someone else reaped has no group we may name.
    if (!reapedElsewhere)
        endToolProcesses(pid, drainPipes);
    // What the child wrote before it ended or was cut off, up to the limit.
    drainPipes();
    return result;
}

void takeDefaultChildSignal()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGCHLD, &action, nullptr);
}

ProcessResult runProcess(const QString& program, const QStringList& args, int timeoutMs)
{
    if (replacement())
        return replacement()(program, args, timeoutMs);
    return runProcessDirect(program, args, timeoutMs);
}

void setProcessRunner(ProcessRunnerFn runner)
{
    replacement() = std::move(runner);
}

} // namespace Platform
