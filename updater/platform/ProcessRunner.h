#pragma once
// The one road by which the agent runs shell tools (who, su, ps). Tests
// replace the runner with a fake; the real one never waits longer than the
// (scaled) time-out, keeps no more than kProcessOutputLimit bytes of each
// output stream, and gives the child no controlling terminal, so a tool that
// wants a password fails instead of prompting. Whenever a tool ends, whether
// by itself or ended past its time-out or its output limit, everything it
// started and left in its process group, or on Linux in its session, is
// ended with it: asked to end first, killed after a short grace.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace Platform {

// Far more than any of the tools prints; a tool that writes more is faulty
// or hostile, and what it wrote is not to be trusted.
const int kProcessOutputLimit = 16 * 1024;

struct ProcessResult
{
    bool started = false;    // the program could be started
    bool finished = false;   // it ended within the time-out (else it was ended)
    // A stream went past kProcessOutputLimit: the tool was ended (unless it
    // had ended already) and the stream is cut at the limit.
    bool outputLimitReached = false;
    int exitCode = -1;       // -1 when it did not exit by itself or its status is lost
    QByteArray standardOutput;
    QByteArray standardError;
};

// Runs program with args, stdin closed, waiting up to timeoutMs (passed
// through scaledWait) for it to end; the wait holds while the tool writes.
ProcessResult runProcess(const QString& program, const QStringList& args, int timeoutMs);

using ProcessRunnerFn =
    std::function<ProcessResult(const QString& program, const QStringList& args, int timeoutMs)>;

// Installs a replacement for runProcess; an empty function restores the real one.
void setProcessRunner(ProcessRunnerFn runner);

// The real runner, also reachable while a replacement is installed.
ProcessResult runProcessDirect(const QString& program, const QStringList& args, int timeoutMs);

// Gives SIGCHLD its default handling. A parent that ignores SIGCHLD passes
// that on through exec, and then the system reaps every child as it ends:
// the runner can neither learn how a tool ended nor name its group and
// session to end what it left. Called first thing, before any child is made.
void takeDefaultChildSignal();

} // namespace Platform
