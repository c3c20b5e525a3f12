// A virtual X screen of a given size with a real window manager on it
// (Xvfb and openbox), for tests of what a window does when a manager
// maximises it, makes it full screen or lets the user drag its corner. The
// server takes the first free display and admits only clients holding a
// cookie of its own; both processes end with the object.
#pragma once

#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>

class WindowManagerDisplay {
public:
    // Starts the server, then the manager, and waits until the manager
    // answers (a loaded machine gets startTimeoutMs for each).
    explicit WindowManagerDisplay(const QSize& screen, int startTimeoutMs = 20000);
    ~WindowManagerDisplay();
    WindowManagerDisplay(const WindowManagerDisplay&) = delete;
    WindowManagerDisplay& operator=(const WindowManagerDisplay&) = delete;

    // The programs this needs that are not installed (tools/install-deps.sh
    // installs them): the server, xauth, the manager and wmctrl.
    static QStringList MissingPrograms();

    // Whether the server and its manager run; else Failure() says why.
    bool Running() const { return failure_.isEmpty(); }
    QString Failure() const { return failure_; }

    QString Display() const { return display_; }   // ":N"
    QSize ScreenSize() const { return screen_; }

    // This process's environment with DISPLAY and XAUTHORITY of the screen,
    // for a child process to reach it.
    QProcessEnvironment Environment() const;

private:
    bool StartServer(int timeoutMs);
    bool StartManager(int timeoutMs);
    bool ManagerAnswers() const;
    QString LogOf(const char* name) const;

    QSize screen_;
    QTemporaryDir work_;
    QByteArray cookie_;
    QString display_;
    pid_t server_ = -1;
    pid_t manager_ = -1;
    QString failure_;
};
