// An action's steps on a window, each waited on until the window settles
// and its cost measured, then the window watched at rest; and the line
// that says how it went (main.cpp lists its keys).
#pragma once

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
constexpr int kSettleTimeoutMs = 10000;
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
        settled_ = WaitUntilSettled(watch_, kQuietMs, kSettleTimeoutMs) && settled_;
        cost.Stop();
        settleMs_ = std::max(settleMs_, std::max<qint64>(0, watch_.LastAt() - end));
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
        QString line = QStringLiteral("settled=%1 settle_ms=%2 resizes=%3 resizes_after=%4 repaints_after=%5 "
                                      "cpu_ms_after=%6 ")
                           .arg(settled_ ? 1 : 0)
                           .arg(settleMs_)
                           .arg(watch_.Count())
                           .arg(resizesAfter_)
                           .arg(repaintsAfter_)
                           .arg(cpuMsAfter_, 0, 'f', 1);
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
    qint64 settleMs_ = 0;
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
