/*
 * Runs wmctrl and xdotool as child processes to have the window manager change a window's state,
 * move its frame, or see a pointer drag. Run is the shared path: each helper builds an argument
 * list and hands it to Run, which blocks in a local event loop. A null string means success; any
 * other text names the command and why it failed.
 */
#include "ManagerActions.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QWidget>

namespace manager_actions {

// Waits for the program's end, a start error or timeoutMs, whichever comes first, while still
// serving the caller's events.
QString Run(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop,
                     &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    process.start(program, arguments);
    // A start that fails at once leaves the process not running, so the loop is skipped rather
    // than waiting out the full timeout.
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    const QString command = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
    // Still running here means the timer ended the loop; it is killed and reaped before the
    // message.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return command + QStringLiteral(": no end within %1 ms").arg(timeoutMs);
    }
    if (process.error() == QProcess::FailedToStart)
        return command + QStringLiteral(": could not start");
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return command + QStringLiteral(": failed: ") + QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return QString();
}

namespace {

// wmctrl's -i takes the window's id as a hexadecimal number.
QString IdOf(QWidget* window) { return QStringLiteral("0x%1").arg(window->winId(), 0, 16); }

} // namespace

QString ChangeState(QWidget* window, const QString& change)
{
    return Run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), IdOf(window),
                                          QStringLiteral("-b"), change});
}

QString MoveToTopLeft(QWidget* window) { return MoveTo(window, QPoint(0, 0)); }

QString MoveTo(QWidget* window, const QPoint& to)
{
    // Gravity 1 (north west): the frame's corner goes to the point.
    return Run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), IdOf(window),
                                          QStringLiteral("-e"),
                                          QStringLiteral("1,%1,%2,-1,-1").arg(to.x()).arg(to.y())});
}

QString Drag(const QPoint& from, const QPoint& to, bool altRightButton)
{
    // Button 3 is the right button; with alt held, the manager resizes from any point of the
    // window.
    const QString button = altRightButton ? QStringLiteral("3") : QStringLiteral("1");
    QStringList arguments{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                          QStringLiteral("sleep"), QStringLiteral("0.2")};
    if (altRightButton)
        arguments << QStringLiteral("keydown") << QStringLiteral("alt");
    arguments << QStringLiteral("mousedown") << button;
    // A user's hand: a step every few hundredths of a second, each a few
    // dozen pixels.
    const int steps = 12;
    for (int step = 1; step <= steps; ++step) {
        // From (100,100) to (700,400), step 1 is at (150,125), and step 12 ends exactly at the
        // target.
        const QPoint at = from + (to - from) * step / steps;
        arguments << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mousemove")
                  << QString::number(at.x()) << QString::number(at.y());
    }
    arguments << QStringLiteral("sleep") << QStringLiteral("0.2") << QStringLiteral("mouseup") << button;
    if (altRightButton)
        arguments << QStringLiteral("keyup") << QStringLiteral("alt");
    return Run(QStringLiteral("xdotool"), arguments);
}

} // namespace manager_actions
