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
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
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

bool Exited(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

// Asks a child to end, and makes it end if it has not within a few seconds.
void Stop(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000) {
        if (Exited(pid))
            return;
        QThread::msleep(20);
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

bool RunXauth(const QString& file, const QString& display, const QByteArray& cookie)
{
    QProcess xauth;
    xauth.start(QStringLiteral("xauth"), {QStringLiteral("-q"), QStringLiteral("-f"), file, QStringLiteral("add"),
                                          display, QStringLiteral("."), QString::fromLatin1(cookie)});
    return xauth.waitForFinished(10000) && xauth.exitStatus() == QProcess::NormalExit && xauth.exitCode() == 0;
}

} // namespace

WindowManagerDisplay::WindowManagerDisplay(const QSize& screen, int startTimeoutMs) : screen_(screen)
{
    const QStringList missing = MissingPrograms();
    if (!missing.isEmpty()) {
        failure_ = QStringLiteral("not installed: %1 (tools/install-deps.sh installs them)")
                       .arg(missing.join(QStringLiteral(", ")));
        return;
    }
    if (!work_.isValid()) {
        failure_ = QStringLiteral("no temporary folder for the display's cookie");
        return;
    }
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    cookie_ = bytes.toHex();
    if (StartServer(startTimeoutMs))
        StartManager(startTimeoutMs);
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

QProcessEnvironment WindowManagerDisplay::Environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("DISPLAY"), display_);
    environment.insert(QStringLiteral("XAUTHORITY"), work_.filePath(QStringLiteral("auth")));
    return environment;
}

bool WindowManagerDisplay::StartServer(int timeoutMs)
{
    // The server takes every cookie in its file, whatever display it names;
    // a client looks its own display's up, added once the number is known.
    const QString auth = work_.filePath(QStringLiteral("auth"));
    QFile(auth).open(QIODevice::WriteOnly);
    if (!RunXauth(auth, QStringLiteral(":0"), cookie_)) {
        failure_ = QStringLiteral("xauth could not write the display's cookie");
        return false;
    }
    // The server writes the number of the display it took to the pipe.
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        failure_ = QStringLiteral("no pipe for the display's number");
        return false;
    }
    const int childFd = std::max(pipeFds[0], pipeFds[1]) + 1;
    server_ = Spawn(QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QString::number(childFd), QStringLiteral("-screen"),
                     QStringLiteral("0"),
                     QStringLiteral("%1x%2x24").arg(screen_.width()).arg(screen_.height()),
                     QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-auth"), auth},
                    QProcessEnvironment::systemEnvironment(), work_.filePath(QStringLiteral("xvfb.log")), pipeFds[1],
                    childFd);
    close(pipeFds[1]);
    if (server_ <= 0) {
        close(pipeFds[0]);
        failure_ = QStringLiteral("Xvfb could not be started");
        return false;
    }
    QByteArray number;
    QElapsedTimer waited;
    waited.start();
    while (!number.endsWith('\n') && waited.elapsed() < timeoutMs) {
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
        failure_ = QStringLiteral("Xvfb did not start within %1 ms: %2").arg(timeoutMs).arg(LogOf("xvfb.log"));
        return false;
    }
    display_ = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    if (!RunXauth(auth, display_, cookie_)) {
        failure_ = QStringLiteral("xauth could not write the cookie of display %1").arg(display_);
        return false;
    }
    return true;
}

bool WindowManagerDisplay::StartManager(int timeoutMs)
{
    // Its settings are the system's defaults: a user's own configuration
    // and caches are kept out of its reach.
    QProcessEnvironment environment = Environment();
    for (const char* folder : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
        const QString path = work_.filePath(QLatin1String(folder));
        QDir().mkpath(path);
        environment.insert(QLatin1String(folder), path);
    }
    manager_ = Spawn(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}, environment,
                     work_.filePath(QStringLiteral("openbox.log")));
    if (manager_ <= 0) {
        failure_ = QStringLiteral("openbox could not be started");
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < timeoutMs) {
        if (ManagerAnswers())
            return true;
        if (Exited(manager_)) {
            manager_ = -1;
            failure_ = QStringLiteral("openbox ended on display %1: %2").arg(display_, LogOf("openbox.log"));
            return false;
        }
        QThread::msleep(50);
    }
    failure_ = QStringLiteral("openbox did not answer on display %1 within %2 ms: %3")
                   .arg(display_)
                   .arg(timeoutMs)
                   .arg(LogOf("openbox.log"));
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

QString WindowManagerDisplay::LogOf(const char* name) const
{
    QFile log(work_.filePath(QLatin1String(name)));
    if (!log.open(QIODevice::ReadOnly))
        return QStringLiteral("(no log)");
    const QString text = QString::fromLocal8Bit(log.readAll()).trimmed();
    return text.isEmpty() ? QStringLiteral("(nothing logged)") : text;
}
