#include "WindowManagerDisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <string>
#include <vector>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Starts program with its output dropped and its errors written to
// errorsPath; passFd, when given, is handed on as the child's descriptor
// childFd (every other descriptor of this process is closed on exec).
pid_t Spawn(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
            const QString& errorsPath, int passFd = -1, int childFd = -1)
{
    std::vector<std::string> words{program.toStdString()};
    for (const QString& argument : arguments)
        words.push_back(argument.toStdString());
    std::vector<std::string> variables;
    for (const QString& variable : environment.toStringList())
        variables.push_back(variable.toStdString());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    const std::string errors = QFile::encodeName(errorsPath).toStdString();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (passFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, passFd, childFd);
    pid_t pid = -1;
    if (posix_spawnp(&pid, words[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Whether the child has ended, reaping it; status tells how. No pid (-1)
// is no child: waitpid would take any child of this process for it.
bool Ended(pid_t pid, int* status)
{
    return pid > 0 && waitpid(pid, status, WNOHANG) == pid;
}

QString HowEnded(int status)
{
    if (WIFEXITED(status))
        return QStringLiteral("exited with code %1").arg(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return QStringLiteral("killed by signal %1 (%2)")
            .arg(WTERMSIG(status))
            .arg(QString::fromLocal8Bit(strsignal(WTERMSIG(status))));
    return QStringLiteral("ended (status %1)").arg(status);
}

// Asks a child to end, and makes it end if it has not within a few seconds.
void Stop(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    QElapsedTimer waited;
    waited.start();
    int status = 0;
    while (waited.elapsed() < 5000) {
        if (Ended(pid, &status))
            return;
        QThread::msleep(20);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
}

// The identity of a display's socket file, 0 when there is none: another
// server that takes the same number replaces it.
qulonglong SocketId(const QString& path)
{
    struct stat info {};
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return static_cast<qulonglong>(info.st_ino);
}

// What a lock file of the display says, when there is one: servers started
// on a number of their own look there; this one (started to pick its own)
// writes none.
QString LockOf(const QString& display)
{
    QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(display.mid(1)));
    if (!lock.open(QIODevice::ReadOnly))
        return QString();
    return QStringLiteral("; %1 names process %2").arg(lock.fileName(), QString::fromLatin1(lock.readAll().trimmed()));
}

// The server's configuration for screens side by side: the dummy video
// driver, whose outputs each show any mode given them, and no input devices
// looked for.
constexpr char kDummyConfig[] = R"(Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 512000
EndSection
Section "Monitor"
  Identifier "monitor"
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
EndSection
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoAddGPU" "false"
  Option "DontVTSwitch" "true"
EndSection
)";

constexpr char kDummyDriver[] = "/usr/lib/xorg/modules/drivers/dummy_drv.so";

bool RunXauth(const QString& file, const QString& display, const QByteArray& cookie)
{
    QProcess xauth;
    xauth.start(QStringLiteral("xauth"), {QStringLiteral("-q"), QStringLiteral("-f"), file, QStringLiteral("add"),
                                          display, QStringLiteral("."), QString::fromLatin1(cookie)});
    return xauth.waitForFinished(10000) && xauth.exitStatus() == QProcess::NormalExit && xauth.exitCode() == 0;
}

} // namespace

WindowManagerDisplay::WindowManagerDisplay(const QSize& screen, int attempts, int startTimeoutMs)
    : screen_(screen), attempts_(std::max(1, attempts)), startTimeoutMs_(startTimeoutMs)
{
    Begin(MissingPrograms());
}

WindowManagerDisplay::WindowManagerDisplay(const QList<QSize>& screens, int attempts, int startTimeoutMs)
    : screen_(screens.value(0)), screens_(screens), attempts_(std::max(1, attempts)), startTimeoutMs_(startTimeoutMs)
{
    if (screens.isEmpty()) {
        failures_ << QStringLiteral("a display of several screens was asked for with none");
        return;
    }
    Begin(MissingForScreens());
}

void WindowManagerDisplay::Begin(const QStringList& missing)
{
    if (!missing.isEmpty()) {
        failures_ << QStringLiteral("not installed: %1 (tools/install-deps.sh installs them)")
                         .arg(missing.join(QStringLiteral(", ")));
        return;
    }
    if (!work_.isValid()) {
        failures_ << QStringLiteral("no temporary folder for the display's cookie and logs");
        return;
    }
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    cookie_ = bytes.toHex();
    Start();
}

WindowManagerDisplay::~WindowManagerDisplay()
{
    Stop(manager_);
    Stop(server_);
}

QStringList WindowManagerDisplay::MissingPrograms()
{
    QStringList missing;
    for (const char* program : {"Xvfb", "xauth", "openbox", "wmctrl"}) {
        if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty())
            missing << QLatin1String(program);
    }
    return missing;
}

QStringList WindowManagerDisplay::MissingForScreens()
{
    QStringList missing;
    for (const char* program : {"Xorg", "xrandr", "xauth", "openbox", "wmctrl"}) {
        if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty())
            missing << QLatin1String(program);
    }
    if (!QFile::exists(QLatin1String(kDummyDriver)))
        missing << QStringLiteral("the dummy video driver (%1)").arg(QLatin1String(kDummyDriver));
    if (geteuid() != 0)
        missing << QStringLiteral("root (Xorg reads a test's own configuration only for root)");
    return missing;
}

QProcessEnvironment WindowManagerDisplay::Environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("DISPLAY"), display_);
    environment.insert(QStringLiteral("XAUTHORITY"), Path("auth"));
    return environment;
}

bool WindowManagerDisplay::StillRunning()
{
    if (!running_)
        return false;
    int status = 0;
    QString why;
    if (Ended(manager_, &status)) {
        manager_ = -1;
        why = QStringLiteral("openbox %1").arg(HowEnded(status));
    }
    if (Ended(server_, &status)) {
        server_ = -1;
        why += (why.isEmpty() ? QString() : QStringLiteral(", ")) +
               QStringLiteral("%1 %2").arg(ServerName(), HowEnded(status));
    }
    if (why.isEmpty())
        return true;
    if (socketId_ != SocketId(socket_))
        why += QStringLiteral("; %1 was removed or replaced").arg(socket_);
    EndAttempt(why + LockOf(display_));
    return false;
}

bool WindowManagerDisplay::Restart()
{
    if (running_)
        EndAttempt(QStringLiteral("stopped to start anew"));
    return !cookie_.isEmpty() && Start();
}

bool WindowManagerDisplay::Start()
{
    for (int tried = 0; tried < attempts_; ++tried) {
        if (StartOnce())
            return true;
    }
    return false;
}

bool WindowManagerDisplay::StartOnce()
{
    ++attempt_;
    display_.clear();
    socket_.clear();
    socketId_ = 0;
    if (!QDir().mkpath(AttemptFolder())) {
        EndAttempt(QStringLiteral("no folder %1").arg(AttemptFolder()));
        return false;
    }
    if (!StartServer() || !LayScreens() || !StartManager())
        return false;
    running_ = true;
    return true;
}

void WindowManagerDisplay::EndAttempt(const QString& why)
{
    running_ = false;
    layout_.reset();
    Stop(manager_);
    Stop(server_);
    manager_ = -1;
    server_ = -1;
    const QString on = display_.isEmpty() ? QString() : QStringLiteral(" on display %1").arg(display_);
    failures_ << QStringLiteral("attempt %1%2: %3").arg(attempt_).arg(on, why);
    endedLogs_ << AttemptLogs();
}

QString WindowManagerDisplay::AttemptFolder() const
{
    return work_.filePath(QStringLiteral("attempt-%1").arg(attempt_));
}

QString WindowManagerDisplay::Path(const char* name) const
{
    return AttemptFolder() + QLatin1Char('/') + QLatin1String(name);
}

bool WindowManagerDisplay::StartServer()
{
    // The server takes every cookie in its file, whatever display it names;
    // a client looks its own display's up, added once the number is known.
    const QString auth = Path("auth");
    QFile(auth).open(QIODevice::WriteOnly);
    if (!RunXauth(auth, QStringLiteral(":0"), cookie_)) {
        EndAttempt(QStringLiteral("xauth could not write the display's cookie"));
        return false;
    }
    // The server writes the number of the display it took to the pipe; it
    // takes the first number whose sockets it can make (no lock file is
    // read or written that way). It never resets: a short-lived client
    // leaving before the manager is in would otherwise reset it under the
    // manager's start.
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        EndAttempt(QStringLiteral("no pipe for the display's number"));
        return false;
    }
    const int childFd = std::max(pipeFds[0], pipeFds[1]) + 1;
    const QStringList arguments = ServerArguments();
    if (arguments.isEmpty()) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        EndAttempt(QStringLiteral("no configuration file for Xorg in %1").arg(AttemptFolder()));
        return false;
    }
    server_ = Spawn(ServerName(), QStringList{QStringLiteral("-displayfd"), QString::number(childFd)} + arguments,
                    QProcessEnvironment::systemEnvironment(), Path(screens_.isEmpty() ? "xvfb.log" : "xorg.log"),
                    pipeFds[1], childFd);
    close(pipeFds[1]);
    if (server_ <= 0) {
        close(pipeFds[0]);
        server_ = -1;
        EndAttempt(QStringLiteral("%1 could not be started").arg(ServerName()));
        return false;
    }
    QByteArray number;
    QElapsedTimer waited;
    waited.start();
    while (!number.endsWith('\n') && waited.elapsed() < startTimeoutMs_) {
        pollfd readable{pipeFds[0], POLLIN, 0};
        if (poll(&readable, 1, 100) > 0) {
            char chunk[16];
            const ssize_t got = read(pipeFds[0], chunk, sizeof chunk);
            if (got <= 0)
                break;   // the server closed it: it ended
            number.append(chunk, static_cast<int>(got));
        }
    }
    close(pipeFds[0]);
    bool isNumber = false;
    number.trimmed().toInt(&isNumber);
    if (!isNumber) {
        int status = 0;
        const bool ended = Ended(server_, &status);
        if (ended)
            server_ = -1;
        EndAttempt(ended ? QStringLiteral("%1 %2 before it named its display").arg(ServerName(), HowEnded(status))
                         : QStringLiteral("%1 named no display within %2 ms").arg(ServerName()).arg(startTimeoutMs_));
        return false;
    }
    display_ = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    socket_ = QStringLiteral("/tmp/.X11-unix/X") + QString::fromLatin1(number.trimmed());
    socketId_ = SocketId(socket_);
    if (!RunXauth(auth, display_, cookie_)) {
        EndAttempt(QStringLiteral("xauth could not write the display's cookie"));
        return false;
    }
    return true;
}

QString WindowManagerDisplay::ServerName() const
{
    return screens_.isEmpty() ? QStringLiteral("Xvfb") : QStringLiteral("Xorg");
}

QStringList WindowManagerDisplay::ServerArguments()
{
    const QString auth = Path("auth");
    if (screens_.isEmpty()) {
        return {QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("%1x%2x24").arg(screen_.width()).arg(screen_.height()), QStringLiteral("-nolisten"),
                QStringLiteral("tcp"), QStringLiteral("-noreset"), QStringLiteral("-auth"), auth};
    }
    // The configuration and an empty folder in place of the system's, whose
    // files would add input devices. The server shares the console's
    // terminal rather than taking one of its own: a server on a terminal
    // switched away from draws nothing, and servers of tests run side by
    // side would switch each other away.
    const QString config = Path("xorg.conf");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) || file.write(kDummyConfig) != qint64(sizeof kDummyConfig - 1) ||
        !file.flush() || !QDir().mkpath(Path("xorg.conf.d")))
        return {};
    return {QStringLiteral("-config"), config, QStringLiteral("-configdir"), Path("xorg.conf.d"),
            QStringLiteral("-logfile"), Path("xorg-full.log"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
            QStringLiteral("-noreset"), QStringLiteral("-sharevts"), QStringLiteral("-novtswitch"),
            QStringLiteral("-auth"), auth};
}

bool WindowManagerDisplay::LayScreens()
{
    if (screens_.isEmpty())
        return true;
    layout_ = std::make_unique<ScreenLayout>(Environment(), screens_);
    if (layout_->Apply())
        return true;
    EndAttempt(QStringLiteral("the screens could not be laid out: %1").arg(layout_->Failure()));
    return false;
}

bool WindowManagerDisplay::StartManager()
{
    // Its settings are the system's defaults: a user's own configuration
    // and caches are kept out of its reach.
    QProcessEnvironment environment = Environment();
    for (const char* folder : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
        const QString path = Path(folder);
        QDir().mkpath(path);
        environment.insert(QLatin1String(folder), path);
    }
    manager_ = Spawn(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}, environment, Path("openbox.log"));
    if (manager_ <= 0) {
        manager_ = -1;
        EndAttempt(QStringLiteral("openbox could not be started"));
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    running_ = true;   // for StillRunning to look at both
    while (waited.elapsed() < startTimeoutMs_) {
        if (ManagerAnswers())
            return true;
        if (!StillRunning())
            return false;
        QThread::msleep(50);
    }
    EndAttempt(QStringLiteral("openbox did not answer within %1 ms").arg(startTimeoutMs_));
    return false;
}

bool WindowManagerDisplay::ManagerAnswers() const
{
    QProcess wmctrl;
    wmctrl.setProcessEnvironment(Environment());
    wmctrl.start(QStringLiteral("wmctrl"), {QStringLiteral("-m")});
    if (!wmctrl.waitForFinished(5000)) {
        wmctrl.kill();
        wmctrl.waitForFinished();
        return false;
    }
    return wmctrl.exitStatus() == QProcess::NormalExit && wmctrl.exitCode() == 0 &&
           wmctrl.readAllStandardOutput().contains("Name:");
}

QString WindowManagerDisplay::Logs() const
{
    QStringList logs = endedLogs_;
    if (running_)
        logs << AttemptLogs();
    return logs.join(QLatin1Char('\n'));
}

QString WindowManagerDisplay::AttemptLogs() const
{
    const QString on = display_.isEmpty() ? QString() : QStringLiteral(", display %1").arg(display_);
    return QStringLiteral("--- attempt %1%2, %3's log:\n%4\n--- attempt %1%2, openbox's log:\n%5")
        .arg(attempt_)
        .arg(on, ServerName(), LogOf(screens_.isEmpty() ? "xvfb.log" : "xorg.log"), LogOf("openbox.log"));
}

QString WindowManagerDisplay::LogOf(const char* name) const
{
    QFile log(Path(name));
    if (!log.open(QIODevice::ReadOnly))
        return QStringLiteral("(no log)");
    const QString text = QString::fromLocal8Bit(log.readAll()).trimmed();
    return text.isEmpty() ? QStringLiteral("(nothing logged)") : text;
}
