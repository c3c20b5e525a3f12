#include "ConsoleUser.h"

#include "CUP_Log.h"
#include "Platform.h"
#include "ProcessRunner.h"

#include <QStringList>
#include <QThread>

#include <algorithm>
#include <future>
#include <memory>
#include <mutex>

namespace {

const int kShellTimeoutMs = 30000;

struct Lookup
{
    ConsoleUser answer;
    // Written by the caller's thread: the log is not shared between threads.
    QStringList log;
};

// A user name as the system makes them: letters, digits, ".", "_" and "-",
// not first. Anything else (a leading "-" that su would read as an option, a
// blank, a line end, several names, nothing) is none.
bool isPlainUserName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('-')))
        return false;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.'
                           || u == '_' || u == '-';
        if (!plain)
            return false;
    }
    return true;
}

// Why a tool gave no answer that can be used, or an empty text when it did.
QString toolFault(const QString& path, const Platform::ProcessResult& run)
{
    if (!run.started)
        return QStringLiteral("cannot start ") + path;
    if (run.outputLimitReached)
        return path + QStringLiteral(" wrote more than %1 bytes").arg(Platform::kProcessOutputLimit);
    if (!run.finished)
        return path + QStringLiteral(" did not finish");
    return QString();
}

Lookup lookUp()
{
    Lookup result;
    // who is run on its own and its names are cut, sorted and made unique
    // here: the shell pipeline that did this started four more processes,
    // whose start-up slowed the window being made beside them.
    const QString whoPath = Platform::systemPath(QStringLiteral("/usr/bin/who"));
    const Platform::ProcessResult who = Platform::runProcess(whoPath, {}, kShellTimeoutMs);
    result.answer.user = QString::fromLocal8Bit(LoggedInUserNames(who.standardOutput)).trimmed();
    result.log << QStringLiteral("login user: ") + result.answer.user;
    const QString whoFault = toolFault(whoPath, who);
    QString whoError = QString::fromLocal8Bit(who.standardError).trimmed();
    if (whoError.isEmpty())
        whoError = whoFault;
    if (!whoError.isEmpty())
        result.log << QStringLiteral("login user error: ") + whoError;

    // A who that did not run or was cut off gave no names to trust. Nor is
    // a text that su could take for one of its options, or for more than one
    // word, a user name: several users logged in at once give no single
    // console user.
    QString error = whoFault;
    if (error.isEmpty() && !isPlainUserName(result.answer.user))
        error = QStringLiteral("not a single plain user name");
    if (!error.isEmpty()) {
        result.answer.error = error;
        result.log << QStringLiteral("login homePath error: ") + error;
        return result;
    }

    const QString suPath = Platform::systemPath(QStringLiteral("/usr/bin/su"));
    const Platform::ProcessResult su = Platform::runProcess(
        suPath, {QStringLiteral("-"), result.answer.user, QStringLiteral("-c"), QStringLiteral("echo ${HOME}")},
        kShellTimeoutMs);
    error = QString::fromLocal8Bit(su.standardError).trimmed();
    // A tool that could not run, was cut off or wrote without end gave no
    // home folder either.
    if (error.isEmpty())
        error = toolFault(suPath, su);
    result.answer.error = error;
    if (error.isEmpty()) {
        result.answer.home = QString::fromLocal8Bit(su.standardOutput).trimmed();
        result.log << QStringLiteral("login homePath: ") + result.answer.home;
    } else {
        result.log << QStringLiteral("login homePath error: ") + error;
    }
    return result;
}

struct State
{
    std::mutex mutex;
    std::shared_future<Lookup> started;   // valid once a lookup was started
    QThread* thread = nullptr;
    bool known = false;
    ConsoleUser answer;
};

State& state()
{
    // Never destroyed: a lookup still running when the process ends must not
    // find its state gone.
    static State* s = new State;
    return *s;
}

} // namespace

QByteArray LoggedInUserNames(const QByteArray& whoOutput)
{
    // Each line's text up to its first blank (all of it when there is none);
    // a last line without its line end still counts.
    QList<QByteArray> names;
    QByteArray rest = whoOutput;
    if (rest.endsWith('\n'))
        rest.chop(1);
    if (!whoOutput.isEmpty()) {
        for (const QByteArray& line : rest.split('\n')) {
            const int blank = line.indexOf(' ');
            names << (blank < 0 ? line : line.left(blank));
        }
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    QByteArray joined;
    for (const QByteArray& name : qAsConst(names))
        joined += name + '\n';
    return joined;
}

void StartConsoleUserLookup()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.known || s.started.valid())
        return;
    auto task = std::make_shared<std::packaged_task<Lookup()>>(lookUp);
    s.started = task->get_future().share();
    s.thread = QThread::create([task] { (*task)(); });
    s.thread->start();
}

ConsoleUser GetConsoleUser()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.known) {
        Lookup lookup;
        if (s.started.valid()) {
            lookup = s.started.get();
            s.thread->wait();
            delete s.thread;
            s.thread = nullptr;
            s.started = std::shared_future<Lookup>();
        } else {
            lookup = lookUp();
        }
        for (const QString& line : qAsConst(lookup.log))
            CUP_Log::PrintLog(line);
        s.answer = lookup.answer;
        s.known = true;
    }
    return s.answer;
}

void ForgetConsoleUser()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.started.valid()) {
        s.started.wait();
        s.thread->wait();
        delete s.thread;
        s.thread = nullptr;
        s.started = std::shared_future<Lookup>();
    }
    s.known = false;
    s.answer = ConsoleUser();
}

QString ReaderPreferencesIn(const QString& home)
{
    return home + QStringLiteral("/Library/Preferences/com.velto-software.%1.plist").arg(QStringLiteral("Velto.PDF.Reader"));
}
