// A probe program run on a display of several screens as a process of its
// own (the screens probe, the hold probe): its "state" lines read as
// key=value pairs as they come, its other lines kept, and commands written
// to its input.
#pragma once

#include "DisplayDensity.h"
#include "WindowManagerDisplay.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

// The most Qt may take on a loaded machine to show what a change did.
constexpr int kFollowTimeoutMs = 30000;

// A probe's latest state line, read as key=value pairs.
struct ProbeState {
    QHash<QString, QString> values;
    QString line;

    QString Text(const QString& key) const { return values.value(key); }
    int Number(const QString& key) const { return values.value(key).toInt(); }
    double Decimal(const QString& key) const { return values.value(key).toDouble(); }
    QSize Size(const QString& key) const { return SizeOf(values.value(key)); }
    QRect Rect(const QString& key) const
    {
        const QStringList parts = values.value(key).split(QLatin1Char(','));
        const QSize size = SizeOf(parts.value(2));
        if (parts.size() != 3 || !size.isValid())
            return QRect();
        return QRect(QPoint(parts[0].toInt(), parts[1].toInt()), size);
    }

private:
    // "WxH"; an invalid size otherwise.
    static QSize SizeOf(const QString& text)
    {
        const QStringList sides = text.split(QLatin1Char('x'));
        return sides.size() == 2 ? QSize(sides[0].toInt(), sides[1].toInt()) : QSize(-1, -1);
    }
};

class ScreensProbeProcess {
public:
    // Runs program with arguments on the display, scaled by its density
    // (DisplayDensity.h).
    ScreensProbeProcess(const WindowManagerDisplay& display, const QString& program, const QStringList& arguments)
    {
        QProcessEnvironment environment = display.Environment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        // What the probe leaves at exit is of no interest here.
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        DisplayDensity::ClientVariables(environment);
        process_.setProcessEnvironment(environment);
        process_.start(program, arguments);
    }
    ~ScreensProbeProcess()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    ScreensProbeProcess(const ScreensProbeProcess&) = delete;
    ScreensProbeProcess& operator=(const ScreensProbeProcess&) = delete;

    // Reads lines until the latest state satisfies reached, timeoutMs at
    // most.
    bool WaitFor(const std::function<bool(const ProbeState&)>& reached, int timeoutMs = kFollowTimeoutMs)
    {
        return ReadUntil([&] { return !state_.line.isEmpty() && reached(state_); }, timeoutMs);
    }

    void Send(const QString& command) { process_.write((command + QLatin1Char('\n')).toUtf8()); }

    // Writes command, then reads lines until one starting with answer
    // comes, and a state line after it; that line, or an empty one.
    QString Ask(const QString& command, const QString& answer, int timeoutMs = kFollowTimeoutMs)
    {
        const int seen = others_.size();
        Send(command);
        QString answered;
        int statesThen = 0;
        const bool came = ReadUntil(
            [&] {
                for (int i = seen; i < others_.size() && answered.isEmpty(); ++i) {
                    if (others_[i].startsWith(answer + QLatin1Char(' '))) {
                        answered = others_[i];
                        statesThen = statesBefore_[i];
                    }
                }
                return !answered.isEmpty() && states_ > statesThen;
            },
            timeoutMs);
        return came ? answered : QString();
    }

    const ProbeState& State() const { return state_; }
    // The lines other than states so far.
    const QStringList& Others() const { return others_; }
    QString Errors() { return QString::fromLocal8Bit(process_.readAllStandardError()).trimmed(); }

private:
    bool ReadUntil(const std::function<bool()>& done, int timeoutMs)
    {
        QElapsedTimer waited;
        waited.start();
        while (true) {
            while (process_.canReadLine()) {
                const QString line = QString::fromUtf8(process_.readLine()).trimmed();
                if (!line.startsWith(QLatin1String("state "))) {
                    others_ << line;
                    statesBefore_ << states_;
                    continue;
                }
                ++states_;
                state_ = ProbeState();
                state_.line = line;
                for (const QString& pair : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                    const int equals = pair.indexOf(QLatin1Char('='));
                    if (equals > 0)
                        state_.values.insert(pair.left(equals), pair.mid(equals + 1));
                }
                if (done())
                    return true;
            }
            if (done())
                return true;
            if (waited.elapsed() > timeoutMs || process_.state() == QProcess::NotRunning)
                return false;
            process_.waitForReadyRead(100);
        }
    }

    QProcess process_;
    ProbeState state_;
    QStringList others_;
    QList<int> statesBefore_;   // the state lines read before each of the others
    int states_ = 0;            // state lines read so far
};
