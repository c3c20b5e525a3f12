// The console user's two tools (who, then su) as hostile or broken ones:
// stand-ins in the test's system root, run by the real process runner.
#include "AgentProcess.h"
#include "ConsoleUser.h"
#include "IsolatedEnv.h"
#include "LanguageFiles.h"
#include "MyApplication.h"
#include "ProcessRunner.h"
#include "QtPrinters.h"
#include "UpdaterApp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <memory>

namespace {

// Stand-ins for /usr/bin/who and /usr/bin/su. Each notes its pid (and the
// pids of the children it starts) in pidsFile(); su notes its arguments, one
// per line, in suArgsFile().
class StandInTools
{
public:
    explicit StandInTools(const IsolatedEnv& env)
        : m_root(env.root())
        , m_bin(env.systemRoot() + QStringLiteral("/usr/bin"))
    {
    }

    QString pidsFile() const { return m_root + QStringLiteral("/pids"); }
    QString suArgsFile() const { return m_root + QStringLiteral("/su.args"); }

    // A shell script; its body can use $PIDS.
    void write(const char* tool, const QByteArray& body) const
    {
        QDir().mkpath(m_bin);
        QFile file(m_bin + QLatin1Char('/') + QLatin1String(tool));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QByteArray script = "#!/bin/sh\nPIDS='" + pidsFile().toLocal8Bit() + "'\necho $$ >> \"$PIDS\"\n";
        if (qstrcmp(tool, "su") == 0)
            script += "printf '%s\\n' \"$@\" > '" + suArgsFile().toLocal8Bit() + "'\n";
        file.write(script + body);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QList<qint64> pids() const
    {
        QList<qint64> result;
        QFile file(pidsFile());
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& line : file.readAll().split('\n'))
                if (!line.trimmed().isEmpty())
                    result << line.trimmed().toLongLong();
        return result;
    }

private:
    QString m_root;
    QString m_bin;
};

// True once the process has ended (a zombie waiting for its new parent has
// ended too); gives it a few seconds.
bool processGone(qint64 pid)
{
    QElapsedTimer clock;
    clock.start();
    do {
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            return true;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray fields = stat.readAll();
            const int name = fields.lastIndexOf(')');
            if (name > 0 && fields.mid(name + 2, 1) == "Z")
                return true;
        }
        QThread::msleep(20);
    } while (clock.elapsed() < 5000);
    return false;
}

void expectNoProcessLeft(const StandInTools& tools)
{
    for (const qint64 pid : tools.pids())
        EXPECT_TRUE(processGone(pid)) << "process " << pid << " outlived the lookup";
}

const QByteArray kAliceSession = "printf '%s\\n' 'alice    console  Dec 11 09:12'\n";
const QByteArray kAliceHome = "echo /Users/alice\n";
// Waits for a child that sleeps for ten minutes.
const QByteArray kHangsWithItsChild = "sleep 600 &\necho $! >> \"$PIDS\"\nwait\n";
// Starts a child that sleeps for ten minutes and goes on without it: the
// child keeps the tool's output open.
const QByteArray kLeavesAChild = "sleep 600 &\necho $! >> \"$PIDS\"\n";
// The same child with its output elsewhere: nothing of the tool stays open.
const QByteArray kLeavesADetachedChild = "sleep 600 >/dev/null 2>&1 &\necho $! >> \"$PIDS\"\n";
// A child that notes the request to end and stays; the tool goes on once
// the child listens for the request.
const QByteArray kLeavesAStubbornChild =
    "(trap 'echo asked > \"$PIDS.asked\"' TERM; : > \"$PIDS.ready\"; while :; do sleep 0.05; done) "
    ">/dev/null 2>&1 &\n"
    "echo $! >> \"$PIDS\"\n"
    "while [ ! -e \"$PIDS.ready\" ]; do sleep 0.01; done\n";

// Runs a tool body in a shell with job control, which puts each child it
// sends into the background in a process group of its own.
QByteArray inGroupsOfTheirOwn(const QByteArray& body)
{
    return "export PIDS\nbash <<'JOB'\nset -m\n" + body + "JOB\n";
}

// Ends what a row left running, so that a failed row leaves nothing behind:
// only a process that is still one of the row's (its environment names the
// row's folder), never one that has its id since.
void endLeftovers(const StandInTools& tools, const IsolatedEnv& env)
{
    for (const qint64 pid : tools.pids()) {
        QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environment.open(QIODevice::ReadOnly) && environment.readAll().contains(env.root().toLocal8Bit()))
            ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
}

} // namespace

// Whatever who and su do, the lookup ends within its time-outs, su never
// sees a text it could take for an option or for several users, and no tool
// or child of one outlives it. A failed lookup leaves no language plist and
// the agent's own home for the controller, as when su refuses.
TEST(ConsoleUserTools, LookupFailsSafelyAndLeavesNoProcess)
{
    struct Row {
        const char* label;
        QByteArray who;   // the stand-ins' bodies
        QByteArray su;
        bool suRuns;
        bool homeFound;
        bool childAskedToEnd = false;   // the child notes SIGTERM in "$PIDS.asked"
        // A tool ends only by its time-out: kept short. Every other row's
        // tools must finish by themselves, so their time-out stays far off
        // even on a loaded machine.
        bool endedByTimeOut = false;
    };
    const Row rows[] = {
        {"a plain name", kAliceSession, kAliceHome, true, true},
        {"a name that starts with a dash", "printf '%s\\n' '-s/tmp/evil console'\n", kAliceHome, false, false},
        // who's first field ends at a space only: a tab stays in the name.
        {"a name with a blank", "printf 'ali\\tce console\\n'\n", kAliceHome, false, false},
        {"several users: names on several lines", "printf 'bob ttys001\\nalice console\\n'\n", kAliceHome, false,
         false},
        {"who writes without end", "exec yes 'alice console'\n", kAliceHome, false, false},
        {"who hangs with its child", kHangsWithItsChild, kAliceHome, false, false, false, true},
        {"su hangs with its child", kAliceSession, kHangsWithItsChild, true, false, false, true},
        // It is asked to end first, and goes although it stays.
        {"su's child stays when asked to end", kAliceSession,
         "(trap 'echo asked > \"$PIDS.asked\"' TERM; while :; do sleep 0.05; done) &\necho $! >> \"$PIDS\"\nwait\n",
         true, false, true, true},
        {"su writes without end", kAliceSession, "exec yes /Users/alice\n", true, false},
        // A tool that ends by itself and leaves a child running: the answer
        // is taken, and the child ends with its tool.
        {"who leaves a child holding its output", kLeavesAChild + kAliceSession, kAliceHome, true, true},
        {"who leaves a child", kLeavesADetachedChild + kAliceSession, kAliceHome, true, true},
        {"su leaves a child holding its output", kAliceSession, kLeavesAChild + kAliceHome, true, true},
        {"su leaves a child", kAliceSession, kLeavesADetachedChild + kAliceHome, true, true},
        {"su leaves a child that stays when asked to end", kAliceSession, kLeavesAStubbornChild + kAliceHome, true,
         true, true},
        // Out of the tool's group, still in its session: ended all the same.
        {"who leaves a child in a group of its own", inGroupsOfTheirOwn(kLeavesADetachedChild) + kAliceSession,
         kAliceHome, true, true},
        {"su leaves a child in a group of its own that stays when asked to end", kAliceSession,
         inGroupsOfTheirOwn(kLeavesAStubbornChild) + kAliceHome, true, true, true},
        {"su hangs with its child in a group of its own", kAliceSession, inGroupsOfTheirOwn(kHangsWithItsChild),
         true, false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        IsolatedEnv env;
        // 30 s per tool becomes 1.5 s where the time-out ends a tool, 6 s
        // where no tool may meet it.
        const double scale = row.endedByTimeOut ? 0.05 : 0.2;
        env.set("UPDATER_TIME_SCALE", QByteArray::number(scale));
        StandInTools tools(env);
        tools.write("who", row.who);
        tools.write("su", row.su);
        ForgetConsoleUser();

        QElapsedTimer clock;
        clock.start();
        const ConsoleUser console = GetConsoleUser();
        // Two time-outs and two graces at most, with room for a slow machine.
        EXPECT_LT(clock.elapsed(), (row.endedByTimeOut ? 2 * 30000 * scale : 0) + 2 * 500 + 8000);

        EXPECT_EQ(console.error.isEmpty(), row.homeFound) << console.error.toStdString();
        const QString aliceHome = QStringLiteral("/Users/alice");
        EXPECT_EQ(GetUserPlitPath(), row.homeFound ? ReaderPreferencesIn(aliceHome) : QString());
        UpdaterApp controller(nullptr);
        EXPECT_EQ(QString::fromStdString(controller.GetCurrentUserPlist()),
                  ReaderPreferencesIn(row.homeFound ? aliceHome : env.homeDir()));

        QFile suArgs(tools.suArgsFile());
        EXPECT_EQ(suArgs.exists(), row.suRuns);
        if (row.suRuns && suArgs.open(QIODevice::ReadOnly)) {
            EXPECT_EQ(suArgs.readAll(), QByteArray("-\nalice\n-c\necho ${HOME}\n"));
        }
        EXPECT_EQ(QFile::exists(tools.pidsFile() + QStringLiteral(".asked")), row.childAskedToEnd);
        expectNoProcessLeft(tools);
        endLeftovers(tools, env);
        ForgetConsoleUser();
    }
}

// The agent as the reader starts it, with a who that leaves a child running:
// the answer is taken (su is asked for alice's home) and the child does not
// outlive the agent, in a process group of its own too, and when the agent
// was started with SIGCHLD ignored (which exec passes on, and which would
// have the system reap the tools before the agent could end their groups).
TEST(ConsoleUserTools, AChildThatAToolLeavesEndsWithTheTool)
{
    const struct { const char* label; QByteArray who; QByteArray su; bool childSignalIgnored; } rows[] = {
        {"who's child", kLeavesAChild + kAliceSession, kAliceHome, false},
        {"su's child", kAliceSession, kLeavesADetachedChild + kAliceHome, false},
        {"who's child in a group of its own", inGroupsOfTheirOwn(kLeavesADetachedChild) + kAliceSession, kAliceHome,
         false},
        {"su's child, SIGCHLD ignored", kAliceSession, kLeavesADetachedChild + kAliceHome, true},
        {"who's child in a group of its own, SIGCHLD ignored",
         inGroupsOfTheirOwn(kLeavesADetachedChild) + kAliceSession, kAliceHome, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        IsolatedEnv env;
        StandInTools tools(env);
        tools.write("who", row.who);
        tools.write("su", row.su);
        // The launcher ignores SIGCHLD and becomes the agent.
        AgentProcess agent(row.childSignalIgnored ? QStringList{QStringLiteral("-c"),
                                                                QStringLiteral("trap '' CHLD; exec \"$0\" \"$@\""),
                                                                AgentProcess::executable(),
                                                                QStringLiteral("checkbDisableInternet")}
                                                  : QStringList{QStringLiteral("checkbDisableInternet")},
                           QProcessEnvironment::systemEnvironment(),
                           row.childSignalIgnored ? QStringLiteral("bash") : QString());
        const AgentResult run = agent.finish(90000);
        ASSERT_TRUE(run.finished) << run.standardError.toStdString();
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_LT(run.elapsedMs, 20000);
        QFile suArgs(tools.suArgsFile());
        ASSERT_TRUE(suArgs.open(QIODevice::ReadOnly));
        EXPECT_EQ(suArgs.readAll(), QByteArray("-\nalice\n-c\necho ${HOME}\n"));
        EXPECT_EQ(tools.pids().size(), 3);   // who, su and the child
        expectNoProcessLeft(tools);
        endLeftovers(tools, env);
    }
}

// A tool that writes without pause is ended at the output limit, with what
// it wrote cut there, long before its time-out.
TEST(ConsoleUserTools, ToolWritingWithoutEndIsEndedAtTheOutputLimit)
{
    const struct { const char* label; const char* command; bool toError; } rows[] = {
        {"standard output", "exec yes", false},
        {"standard error", "exec yes >&2", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        IsolatedEnv env;
        StandInTools tools(env);
        QElapsedTimer clock;
        clock.start();
        const Platform::ProcessResult run = Platform::runProcessDirect(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("echo $$ > '%1'; %2").arg(tools.pidsFile(), QLatin1String(row.command))},
            30000);
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_TRUE(run.started);
        EXPECT_FALSE(run.finished);
        EXPECT_TRUE(run.outputLimitReached);
        EXPECT_EQ((row.toError ? run.standardError : run.standardOutput).size(), Platform::kProcessOutputLimit);
        EXPECT_TRUE((row.toError ? run.standardOutput : run.standardError).isEmpty());
        expectNoProcessLeft(tools);
    }
}

// Started with SIGCHLD ignored, or with a handler that asks for no zombies,
// a process has its children reaped by the system as they end. Once the
// default is taken back (as the agent does first thing), the runner reads
// how a tool ended and ends what the tool left running.
TEST(ConsoleUserTools, TheDefaultChildSignalLetsTheRunnerWaitForATool)
{
    struct sigaction ignored = {};
    ignored.sa_handler = SIG_IGN;
    struct sigaction noZombies = {};
    noZombies.sa_handler = +[](int) {};
    noZombies.sa_flags = SA_NOCLDWAIT;
    const struct { const char* label; struct sigaction action; } rows[] = {
        {"SIGCHLD ignored", ignored},
        {"a handler that asks for no zombies", noZombies},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        IsolatedEnv env;
        StandInTools tools(env);
        struct sigaction saved;
        ASSERT_EQ(::sigaction(SIGCHLD, &row.action, &saved), 0);
        Platform::takeDefaultChildSignal();
        const Platform::ProcessResult run = Platform::runProcessDirect(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"),
             QStringLiteral("echo $$ > '%1'; sleep 600 >/dev/null 2>&1 & echo $! >> '%1'; exit 3").arg(tools.pidsFile())},
            30000);
        ::sigaction(SIGCHLD, &saved, nullptr);
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 3);
        EXPECT_EQ(tools.pids().size(), 2);   // the tool and its child
        expectNoProcessLeft(tools);
        endLeftovers(tools, env);
    }
}

// The agent that runs looks the console user up; a second agent hands its
// argument to the first one and ends at once, without starting a lookup (so
// su never runs a login profile for it), even while the tools would hang.
TEST(ConsoleUserTools, OnlyTheAgentThatRunsLooksUpTheConsoleUser)
{
    struct Row { const char* label; bool otherAgent; QByteArray who; bool looksUp; };
    const Row rows[] = {
        {"the only agent", false, kAliceSession, true},
        {"a second agent while the lookup would hang", true, kHangsWithItsChild, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        IsolatedEnv env;   // no time scale: a hanging who would hold an agent 30 s
        StandInTools tools(env);
        tools.write("who", row.who);
        tools.write("su", kAliceHome);
        QLocalServer otherAgent;
        if (row.otherAgent) {
            ASSERT_TRUE(otherAgent.listen(MyApplication::serverName()));
        }

        const AgentResult run = AgentProcess::run({QStringLiteral("checkbDisableInternet")}, 90000);
        ASSERT_TRUE(run.finished) << run.standardError.toStdString();
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_LT(run.elapsedMs, 20000);
        EXPECT_EQ(!tools.pids().isEmpty(), row.looksUp);
        EXPECT_EQ(QFile::exists(tools.suArgsFile()), row.looksUp);
        if (row.otherAgent) {
            ASSERT_TRUE(otherAgent.hasPendingConnections() || otherAgent.waitForNewConnection(5000));
            std::unique_ptr<QLocalSocket> socket(otherAgent.nextPendingConnection());
            ASSERT_TRUE(socket);
            if (socket->bytesAvailable() == 0)
                socket->waitForReadyRead(5000);
            EXPECT_EQ(QString::fromUtf8(socket->readAll()), QStringLiteral("checkbDisableInternet"));
        }
        expectNoProcessLeft(tools);
    }
}
