/*
 * Runs xsettingsd on a temporary config file to publish an Xft/DPI value on a display, and changes
 * that value at run time. The constructor checks that the program and the temporary folder exist,
 * then calls StartOnce up to the attempt count. Each start writes the factor-1 file, launches the
 * daemon and watches its standard error for the ownership line. SetScale rewrites the file, sends
 * SIGHUP and waits for one more "Loaded " line. said_ gathers that error text for the counts,
 * failures_ keeps one line per failure, and Stop ends the daemon before each retry and in the
 * destructor.
 */
#include "DisplayDensity.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>

#include <csignal>
#include <sys/types.h>

namespace {

// Xft/DPI is in 1024ths of a dot an inch; Qt scales by it over 96.
constexpr int kDpiOfFactorOne = 96 * 1024;

// Markers looked for in the daemon's standard error; they are only counted, never parsed.
constexpr char kTookOwnership[] = "Took ownership of selection _XSETTINGS_S0";
constexpr char kLoaded[] = "Loaded ";

} // namespace

DisplayDensity::DisplayDensity(const QProcessEnvironment& environment, int attempts, int startTimeoutMs)
    : environment_(environment), startTimeoutMs_(startTimeoutMs)
{
    if (!MissingPrograms().isEmpty()) {
        failures_ << QStringLiteral("not installed: xsettingsd (tools/install-deps.sh installs it)");
        return;
    }
    if (!work_.isValid()) {
        failures_ << QStringLiteral("no temporary folder for the settings file");
        return;
    }
    // std::max makes an attempts value of zero or less still try once.
    for (int attempt = 1; attempt <= std::max(1, attempts); ++attempt) {
        if (StartOnce(attempt))
            return;
    }
}

DisplayDensity::~DisplayDensity()
{
    Stop();
}

QStringList DisplayDensity::MissingPrograms()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xsettingsd")).isEmpty())
        return {QStringLiteral("xsettingsd")};
    return {};
}

void DisplayDensity::ClientVariables(QProcessEnvironment& environment)
{
    environment.insert(QStringLiteral("QT_AUTO_SCREEN_SCALE_FACTOR"), QStringLiteral("1"));
}

bool DisplayDensity::StartOnce(int attempt)
{
    // Ends any daemon left by a failed attempt, so each attempt runs a single daemon.
    Stop();
    // Cleared so that output from an earlier daemon cannot satisfy this attempt's wait.
    said_.clear();
    if (!WriteSettings(1)) {
        failures_ << QStringLiteral("attempt %1: the settings file %2 could not be written")
                         .arg(attempt)
                         .arg(work_.filePath(QStringLiteral("settings")));
        return false;
    }
    daemon_.setProcessEnvironment(environment_);
    // Only standard output is discarded; standard error stays piped so Said can read it.
    daemon_.setStandardOutputFile(QProcess::nullDevice());
    daemon_.start(QStringLiteral("xsettingsd"),
                  {QStringLiteral("--config"), work_.filePath(QStringLiteral("settings"))});
    if (!daemon_.waitForStarted(startTimeoutMs_)) {
        failures_ << QStringLiteral("attempt %1: xsettingsd could not be started (%2)")
                         .arg(attempt)
                         .arg(daemon_.errorString());
        return false;
    }
    // It serves the settings once it holds the display's settings
    // selection, which another daemon on the display would hold instead.
    if (!WaitToSay(kTookOwnership, 0, startTimeoutMs_)) {
        failures_ << QStringLiteral("attempt %1: xsettingsd did not take the settings selection within %2 ms: %3")
                         .arg(attempt)
                         .arg(startTimeoutMs_)
                         .arg(QString::fromLocal8Bit(said_).simplified().right(300));
        Stop();
        return false;
    }
    running_ = true;
    return true;
}

bool DisplayDensity::SetScale(int factor)
{
    if (!running_) {
        failures_ << QStringLiteral("no density %1: the settings daemon does not run").arg(factor);
        return false;
    }
    if (factor < 1 || factor > 4) {
        failures_ << QStringLiteral("a density of %1: 1 to 4 is asked for").arg(factor);
        return false;
    }
    // Counted before the rewrite, so the wait needs one more line than already seen: with 2
    // "Loaded " lines so far, it waits for a third.
    const int loaded = Said(kLoaded);
    if (!WriteSettings(factor)) {
        failures_ << QStringLiteral("no density %1: the settings file could not be written").arg(factor);
        return false;
    }
    // The daemon reads its file again when hung up on, and says how many
    // settings it loaded once it has.
    if (kill(static_cast<pid_t>(daemon_.processId()), SIGHUP) != 0 || !WaitToSay(kLoaded, loaded, startTimeoutMs_)) {
        // After a failed signal or wait, this records whether the process still exists, which also
        // picks the message below.
        running_ = daemon_.state() == QProcess::Running;
        failures_ << QStringLiteral("no density %1: xsettingsd %2")
                         .arg(factor)
                         .arg(running_ ? QStringLiteral("did not read its settings again within %1 ms")
                                             .arg(startTimeoutMs_)
                                       : QStringLiteral("ended (exit %1): %2")
                                             .arg(daemon_.exitCode())
                                             .arg(QString::fromLocal8Bit(said_).simplified().right(300)));
        return false;
    }
    return true;
}

bool DisplayDensity::WriteSettings(int factor)
{
    QFile file(work_.filePath(QStringLiteral("settings")));
    // Factor 2 gives 96 * 1024 * 2 = 196608, so the file reads "Xft/DPI 196608".
    const QByteArray text = "Xft/DPI " + QByteArray::number(kDpiOfFactorOne * factor) + "\n";
    // Truncate drops any longer earlier text; a short write or a failed flush returns false.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size() && file.flush();
}

bool DisplayDensity::WaitToSay(const char* what, int seen, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    // The count is checked before the time, so output that has already arrived succeeds even after
    // the timeout; otherwise it polls in 100 ms slices.
    while (Said(what) <= seen) {
        if (daemon_.state() == QProcess::NotRunning || waited.elapsed() > timeoutMs)
            return false;
        daemon_.waitForReadyRead(100);
    }
    return true;
}

int DisplayDensity::Said(const char* what)
{
    // readAllStandardError drains Qt's buffer, so the text is kept in said_ and counted as a
    // whole.
    said_ += daemon_.readAllStandardError();
    return said_.count(what);
}

void DisplayDensity::Stop()
{
    running_ = false;
    if (daemon_.state() == QProcess::NotRunning)
        return;
    daemon_.terminate();
    // Gives terminate five seconds, then kills and waits for the process to end.
    if (!daemon_.waitForFinished(5000)) {
        daemon_.kill();
        daemon_.waitForFinished();
    }
}
