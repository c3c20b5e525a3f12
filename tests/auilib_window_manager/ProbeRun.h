// One run of the window manager probe (probe/main.cpp) on a display, its
// line of key=value pairs read back as numbers and sizes.
#pragma once

#include "WindowManagerDisplay.h"

#include <QHash>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>

// The most one run may take on a loaded machine: the probe waits at most ten
// seconds for each of its few steps to settle.
constexpr int kProbeTimeoutMs = 120000;

struct ProbeLine {
    QString what;      // form, build and action
    QString text;      // the line, or empty when the probe failed
    QString failure;   // why it failed, with what it wrote to its errors

    long long Number(const char* key) const { return values.value(QLatin1String(key)).toLongLong(); }
    double Decimal(const char* key) const { return values.value(QLatin1String(key)).toDouble(); }
    QSize Size(const char* key) const
    {
        const QStringList sides = values.value(QLatin1String(key)).split(QLatin1Char('x'));
        return sides.size() == 2 ? QSize(sides[0].toInt(), sides[1].toInt()) : QSize();
    }

    QHash<QString, QString> values;
};

inline ProbeLine RunProbe(const WindowManagerDisplay& display, const QString& form, const QString& build,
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
