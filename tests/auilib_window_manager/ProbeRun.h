// One run of the window manager probe (probe/main.cpp) on a display, its
// line of key=value pairs read back as numbers and sizes. A run during which
// the display's server or manager ended says nothing of the form: it is run
// again on a fresh display.
#pragma once

#include "WindowManagerDisplay.h"

#include <QHash>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// The most one run may take on a loaded machine: its few steps settle in
// seconds, and a step that never settles is given up within a minute
// (probe/ActionSteps.h).
constexpr int kProbeTimeoutMs = 120000;
// Runs of one case at most, each on a display started anew after the last
// one's ended.
constexpr int kProbeRuns = 3;

struct ProbeLine {
    QString what;      // form, build and action
    QString text;      // the line, or empty when the probe failed
    QString failure;   // why it failed, with what it wrote to its errors
    QStringList displayFaults;   // why a display ended under an earlier run

    long long Number(const char* key) const { return values.value(QLatin1String(key)).toLongLong(); }
    double Decimal(const char* key) const { return values.value(QLatin1String(key)).toDouble(); }
    QSize Size(const char* key) const
    {
        const QStringList sides = values.value(QLatin1String(key)).split(QLatin1Char('x'));
        return sides.size() == 2 ? QSize(sides[0].toInt(), sides[1].toInt()) : QSize();
    }
    // "X,Y,WxH"
    QRect Rect(const char* key) const
    {
        const QStringList parts = values.value(QLatin1String(key)).split(QLatin1Char(','));
        const QStringList sides = parts.value(2).split(QLatin1Char('x'));
        if (parts.size() != 3 || sides.size() != 2)
            return QRect();
        return QRect(parts[0].toInt(), parts[1].toInt(), sides[0].toInt(), sides[1].toInt());
    }

    QHash<QString, QString> values;
};

inline ProbeLine RunProbeOnce(const WindowManagerDisplay& display, const QString& form, const QString& build,
                              const QString& action)
{
    ProbeLine line;
    line.what = QStringLiteral("%1 %2 %3 on %4x%5")
                    .arg(form, build, action)
                    .arg(display.ScreenSize().width())
                    .arg(display.ScreenSize().height());
    QProcessEnvironment environment = display.Environment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // What the probe leaves at exit is of no interest; the tests' own
    // process keeps its leak checking.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(WINDOW_MANAGER_PROBE), {form, build, action});
    if (!probe.waitForFinished(kProbeTimeoutMs)) {
        probe.kill();
        probe.waitForFinished();
        line.failure = QStringLiteral("no end within %1 ms: ").arg(kProbeTimeoutMs);
    }
    const QString output = QString::fromLocal8Bit(probe.readAllStandardOutput()).trimmed();
    const QString errors = QString::fromLocal8Bit(probe.readAllStandardError()).trimmed();
    if (line.failure.isEmpty() && (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0))
        line.failure = QStringLiteral("exit %1: ").arg(probe.exitCode());
    if (!line.failure.isEmpty()) {
        line.failure += errors;
        return line;
    }
    line.text = output.split(QLatin1Char('\n')).last();
    for (const QString& pair : line.text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int equals = pair.indexOf(QLatin1Char('='));
        if (equals > 0)
            line.values.insert(pair.left(equals), pair.mid(equals + 1));
    }
    return line;
}

// The probe run on display; when the display ends under it, the display is
// started anew and the case run again, kProbeRuns times at most.
inline ProbeLine RunProbe(WindowManagerDisplay& display, const QString& form, const QString& build,
                          const QString& action)
{
    QStringList faults;
    for (int run = 1;; ++run) {
        ProbeLine line = RunProbeOnce(display, form, build, action);
        if (display.StillRunning()) {
            line.displayFaults = faults;
            return line;
        }
        faults << display.Failure().split(QLatin1Char('\n')).last();
        if (run == kProbeRuns || !display.Restart()) {
            line.text.clear();
            line.values.clear();
            line.failure = QStringLiteral("the display ended under %1 runs, or could not be started again:\n%2")
                               .arg(run)
                               .arg(display.Failure());
            line.displayFaults = faults;
            return line;
        }
    }
}
