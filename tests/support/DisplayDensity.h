// The density of an X display as its desktop settings tell it: the
// XSETTINGS value Xft/DPI, served by xsettingsd as a desktop's settings
// daemon serves it. A Qt client run with ClientVariables() scales every
// screen of the display by the factor each time it changes: each
// QScreen's devicePixelRatio (and its windows') becomes the factor, its
// size in Qt's own pixels shrinks by it (Qt 5.15 keeps a screen's origin
// as the server has it), and every screen tells logicalDotsPerInchChanged
// (its value stays 96: Qt divides it by the factor), then geometryChanged,
// availableGeometryChanged and physicalDotsPerInchChanged. Qt looks for
// the settings as it starts: a client started before this object does not
// follow it.
//
// The daemon ends with the object, or with the display's server.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class DisplayDensity {
public:
    // Starts the daemon at a factor of 1 on the display that environment
    // reaches and waits until it serves the settings (a loaded machine
    // gets startTimeoutMs); a start that fails is tried again, attempts
    // times in all.
    explicit DisplayDensity(const QProcessEnvironment& environment, int attempts = 3, int startTimeoutMs = 30000);
    ~DisplayDensity();
    DisplayDensity(const DisplayDensity&) = delete;
    DisplayDensity& operator=(const DisplayDensity&) = delete;

    // The program this needs when it is not installed (tools/install-deps.sh
    // installs it).
    static QStringList MissingPrograms();
    // What a Qt client needs in its environment to scale by the density.
    static void ClientVariables(QProcessEnvironment& environment);

    // Whether the daemon serves the settings, as last seen; else Failure()
    // says why.
    bool Running() const { return running_; }
    // Makes every screen factor (1 to 4) times as dense, and waits until
    // the daemon serves the new value.
    bool SetScale(int factor);

    // Why the start or the last change failed, one line each.
    QString Failure() const { return failures_.join(QLatin1Char('\n')); }

private:
    bool StartOnce(int attempt);
    bool WriteSettings(int factor);
    // Waits until the daemon's errors show what more times than seen.
    bool WaitToSay(const char* what, int seen, int timeoutMs);
    int Said(const char* what);
    void Stop();

    QProcessEnvironment environment_;
    int startTimeoutMs_;
    QTemporaryDir work_;
    QProcess daemon_;
    QByteArray said_;   // what the daemon wrote to its errors so far
    bool running_ = false;
    QStringList failures_;
};
