// An action's steps on a window, each waited on until the window settles
// and its cost measured, then the window watched at rest; and the line
// that says how it went (main.cpp lists its keys).
#pragma once

#include "MachineLoad.h"
#include "ResizeWatch.h"
#include "Settling.h"
#include "StepCost.h"

#include <QLayout>
#include <QScreen>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <algorithm>

constexpr int kQuietMs = 1000;
// The most a step, or the show, may take to settle before it is judged
// never to: the library's dearest step spends under a second of processor
// time in the optimised build and about a second and a half in the
// sanitizer build, the control's up to five; a minute of wall time is more
// than any load has stretched a settling to.
constexpr SettleLimit kSettleLimit{20000, 60000};
constexpr int kWatchedMs = 2000;

inline QString SizeText(const QSize& size) { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); }

class ActionSteps {
public:
    ActionSteps(QWidget* window, ResizeWatch& watch) : window_(window), watch_(watch) {}

    QWidget* Window() const { return window_; }

    // A step's command, then the wait; a null text is success.
    template <typename Step>
    QString Settle(const Step& step)
    {
        if (overStep_ < 0 && watch_.OverSeen())
            overStep_ = steps_.size();
        StepCost cost;
        cost.Start();
        const QString failure = step();
        if (!failure.isNull())
            return failure;
        const qint64 end = watch_.Now();
        const double endCpu = ProcessorMs();
        loadPerCore_ = std::max(loadPerCore_, LoadPerCore());
        settled_ = WaitUntilSettled(watch_, kQuietMs, kSettleLimit) && settled_;
        cost.Stop();
        if (watch_.LastAt() >= end) {
            settleMs_ = std::max(settleMs_, watch_.LastAt() - end);
            settleCpuMs_ = std::max(settleCpuMs_, watch_.LastAtCpuMs() - endCpu);
        }
        steps_ << SizeText(window_->size());
        stepCpuMs_ << QString::number(cost.CpuMs(), 'f', 0);
        stepMb_ << QString::number(cost.RiseMb());
        if (overStep_ < 0 && watch_.OverSeen())
            overStep_ = steps_.size();
        return QString();
    }

    // Resizes and processor time while nothing is asked of the window.
    void Watch()
    {
        const int before = watch_.Count();
        const int repaintsBefore = watch_.Repaints();
        const double used = ProcessorMs();
        RunEventsFor(kWatchedMs);
        cpuMsAfter_ = ProcessorMs() - used;
        resizesAfter_ = watch_.Count() - before;
        repaintsAfter_ = watch_.Repaints() - repaintsBefore;
        windowSize_ = window_->size();
        laidOut_ = window_->layout() ? window_->layout()->geometry().size() : QSize();
        maximum_ = window_->maximumSize();
    }

    QString Line(const QString& restored, const QString& drag, bool heldLogged) const
    {
        QString line = QStringLiteral("settled=%1 settle_ms=%2 settle_cpu_ms=%3 resizes=%4 resizes_after=%5 "
                                      "repaints_after=%6 cpu_ms_after=%7 load_per_core=%8 ")
                           .arg(settled_ ? 1 : 0)
                           .arg(settleMs_)
                           .arg(std::max(0.0, settleCpuMs_), 0, 'f', 0)
                           .arg(watch_.Count())
                           .arg(resizesAfter_)
                           .arg(repaintsAfter_)
                           .arg(cpuMsAfter_, 0, 'f', 1)
                           .arg(loadPerCore_, 0, 'f', 2);
        line += QStringLiteral("window=%1 laid_out=%2 max=%3 screen=%4")
                    .arg(SizeText(windowSize_), SizeText(laidOut_), SizeText(maximum_),
                         SizeText(window_->screen()->geometry().size()));
        line += QStringLiteral(" restored=%1 over_seen=%2 over_step=%3 worst_use=%4 held_logged=%5")
                    .arg(restored)
                    .arg(watch_.OverSeen() ? 1 : 0)
                    .arg(overStep_)
                    .arg(watch_.WorstUse())
                    .arg(heldLogged ? 1 : 0);
        if (!drag.isEmpty())
            line += QStringLiteral(" drag=") + drag;
        line += QStringLiteral(" steps=") + steps_.join(QLatin1Char(','));
        line += QStringLiteral(" step_cpu_ms=") + stepCpuMs_.join(QLatin1Char(','));
        line += QStringLiteral(" step_mb=") + stepMb_.join(QLatin1Char(','));
        return line;
    }

private:
    QWidget* window_;
    ResizeWatch& watch_;
    bool settled_ = true;
    qint64 settleMs_ = 0;       // wall time from a step's end to its last resize, the most of any step
    double settleCpuMs_ = 0;    // the process's processor time over the same, the most of any step
    double loadPerCore_ = 0;    // the machine's load as a step ended, the most of any step
    int resizesAfter_ = 0;
    int repaintsAfter_ = 0;
    double cpuMsAfter_ = 0;
    QSize windowSize_;
    QSize laidOut_;
    QSize maximum_;
    QStringList steps_;       // the window's size as each step came to rest
    QStringList stepCpuMs_;   // each step's processor time
    QStringList stepMb_;      // each step's rise of the resident peak
    int overStep_ = -1;       // the step (from 1) by whose end an over-budget layout was seen; 0 the show
};
