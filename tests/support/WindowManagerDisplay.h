// A virtual X screen of a given size with a real window manager on it
// (Xvfb and openbox), for tests of what a window does when a manager
// maximises it, makes it full screen or lets the user drag its corner; or
// several screens side by side that change while clients run (the X server
// with its dummy video driver, laid out and changed by ScreenLayout). The
// server takes the first free display and admits only clients holding a
// cookie of its own; both processes end with the object.
//
// A loaded machine now and then fails a server or a manager for reasons of
// its own: a start that fails is tried again on a fresh display, and a test
// that sees the display end restarts it. Each attempt keeps its logs in a
// folder of its own, read into Failure() and Logs() while the object lives.
#pragma once

#include "ScreenLayout.h"

#include <QList>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include <sys/types.h>

class WindowManagerDisplay {
public:
    // Starts the server, then the manager, and waits until the manager
    // answers (a loaded machine gets startTimeoutMs for each); a start that
    // fails is tried again on a fresh display, attempts times in all.
    explicit WindowManagerDisplay(const QSize& screen, int attempts = 3, int startTimeoutMs = 30000);
    // Screens of these sizes side by side, the first at the left
    // (ScreenLayout.h), laid out before the manager starts; each attempt
    // starts with them as given here.
    explicit WindowManagerDisplay(const QList<QSize>& screens, int attempts = 3, int startTimeoutMs = 30000);
    ~WindowManagerDisplay();
    WindowManagerDisplay(const WindowManagerDisplay&) = delete;
    WindowManagerDisplay& operator=(const WindowManagerDisplay&) = delete;

    // The programs this needs that are not installed (tools/install-deps.sh
    // installs them): the server, xauth, the manager and wmctrl.
    static QStringList MissingPrograms();
    // What the display of several screens needs and lacks: the programs
    // (tools/install-deps.sh installs them) and root, from whom alone the
    // server takes a configuration file of a test's own.
    static QStringList MissingForScreens();

    // Whether the server and its manager run, as last seen; else Failure()
    // says why.
    bool Running() const { return running_; }
    // Looks at the two processes now: when one has ended, Running() turns
    // false and Failure() says which, how, and on which display.
    bool StillRunning();
    // Stops what is left of this display and starts both anew on a fresh
    // one, with as many attempts as the first start had.
    bool Restart();

    // Why each attempt that failed failed, one line each; empty while the
    // first attempt runs.
    QString Failure() const { return failures_.join(QLatin1Char('\n')); }
    // The server's and the manager's logs of every attempt, the running
    // one's read now.
    QString Logs() const;
    int Attempts() const { return attempt_; }

    // The two processes of the running attempt, for a test that ends one
    // as a loaded machine may.
    pid_t ServerProcess() const { return server_; }
    pid_t ManagerProcess() const { return manager_; }

    QString Display() const { return display_; }   // ":N"
    QSize ScreenSize() const { return screen_; }   // the first screen's as made
    // The running attempt's screens, to change them; null on the one-screen
    // display and while none runs.
    ScreenLayout* Screens() const { return layout_.get(); }

    // This process's environment with DISPLAY and XAUTHORITY of the screen,
    // for a child process to reach it.
    QProcessEnvironment Environment() const;

private:
    void Begin(const QStringList& missing);
    bool Start();
    bool StartOnce();
    bool StartServer();
    QStringList ServerArguments();
    bool LayScreens();
    QString ServerName() const;
    bool StartManager();
    bool ManagerAnswers() const;
    // Records why the running attempt ends, stops both processes and keeps
    // the attempt's logs.
    void EndAttempt(const QString& why);
    QString AttemptFolder() const;
    QString AttemptLogs() const;
    QString Path(const char* name) const;
    QString LogOf(const char* name) const;

    QSize screen_;
    QList<QSize> screens_;   // empty on the one-screen display
    std::unique_ptr<ScreenLayout> layout_;
    int attempts_;
    int startTimeoutMs_;
    QTemporaryDir work_;
    QByteArray cookie_;
    int attempt_ = 0;
    QString display_;
    QString socket_;       // the display's socket file as the server made it
    qulonglong socketId_ = 0;
    pid_t server_ = -1;
    pid_t manager_ = -1;
    bool running_ = false;
    QStringList failures_;
    QStringList endedLogs_;   // the logs of attempts that ended
};
