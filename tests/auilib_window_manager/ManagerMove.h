// The window manager's move of a client's window, as a user's keyboard or
// a pager asks for it (wmctrl), once the manager manages the window.
#pragma once

#include "ScreensProbeProcess.h"
#include "WindowManagerDisplay.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

inline QString RunWmctrl(const WindowManagerDisplay& display, const QStringList& arguments, bool* ran)
{
    QProcess wmctrl;
    wmctrl.setProcessEnvironment(display.Environment());
    wmctrl.start(QStringLiteral("wmctrl"), arguments);
    *ran = wmctrl.waitForFinished(30000) && wmctrl.exitStatus() == QProcess::NormalExit && wmctrl.exitCode() == 0;
    return QString::fromLocal8Bit(*ran ? wmctrl.readAllStandardOutput() : wmctrl.readAllStandardError());
}

// Whether the manager lists window among those it manages: a move asked
// for before it does is lost.
inline bool Managed(const WindowManagerDisplay& display, const QString& window)
{
    bool ran = false;
    const QString list = RunWmctrl(display, {QStringLiteral("-l")}, &ran);
    for (const QString& line : list.split(QLatin1Char('\n'))) {
        if (ran && line.section(QLatin1Char(' '), 0, 0).toULongLong(nullptr, 16) == window.toULongLong(nullptr, 16))
            return true;
    }
    return false;
}

// Moves window's frame to the point to of the display; false with why.
inline bool ManagerMoves(const WindowManagerDisplay& display, const QString& window, const QPoint& to, QString* why)
{
    QElapsedTimer waited;
    waited.start();
    while (!Managed(display, window)) {
        if (waited.elapsed() > kFollowTimeoutMs) {
            *why = QStringLiteral("the manager did not list window %1 within %2 ms").arg(window).arg(kFollowTimeoutMs);
            return false;
        }
        QThread::msleep(50);
    }
    bool ran = false;
    const QString said = RunWmctrl(display,
                                   {QStringLiteral("-i"), QStringLiteral("-r"), window, QStringLiteral("-e"),
                                    QStringLiteral("0,%1,%2,-1,-1").arg(to.x()).arg(to.y())},
                                   &ran);
    if (!ran)
        *why = QStringLiteral("wmctrl could not move %1: %2").arg(window, said.simplified());
    return ran;
}
