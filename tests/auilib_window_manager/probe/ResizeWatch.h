// Every resize a window is sent, and what it paints: each time a widget in
// it paints after something in it moved (a resize, a layout, a widget shown
// or hidden, whatever road led there), the widgets are priced as they stand
// laid out then, which is what that paint draws. The window's repaints are
// counted too (each update request it is sent paints what became dirty).
// Each resize's time is kept in wall time and in the process's processor
// time.
#pragma once

#include "FormPaintPrice.h"
#include "ProcessorTime.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <algorithm>

class ResizeWatch {
public:
    explicit ResizeWatch(QWidget* window) : filter_(this)
    {
        clock_.start();
        window_ = window;
        qApp->installEventFilter(&filter_);
    }
    ~ResizeWatch() { qApp->removeEventFilter(&filter_); }
    ResizeWatch(const ResizeWatch&) = delete;
    ResizeWatch& operator=(const ResizeWatch&) = delete;

    int Count() const { return count_; }
    int Repaints() const { return repaints_; }
    qint64 Now() const { return clock_.elapsed(); }
    qint64 LastAt() const { return lastAt_; }   // -1 before the first
    double LastAtCpuMs() const { return lastAtCpuMs_; }   // the process's processor time then
    qint64 LastRepaintAt() const { return lastRepaintAt_; }
    bool OverSeen() const { return !firstOver_.isNull(); }
    QString FirstOver() const { return firstOver_; }
    // The largest share of a budget the window painted at, in percent.
    long long WorstUse() const { return worstUse_; }

private:
    class Filter : public QObject {
    public:
        explicit Filter(ResizeWatch* watch) : watch_(watch) {}

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (!watch_->window_ || !watched->isWidgetType())
                return false;
            const auto* widget = static_cast<const QWidget*>(watched);
            if (widget->window() != watch_->window_)
                return false;
            switch (event->type()) {
            case QEvent::Resize:
                if (widget == watch_->window_) {
                    ++watch_->count_;
                    watch_->lastAt_ = watch_->clock_.elapsed();
                    watch_->lastAtCpuMs_ = ProcessorMs();
                }
                watch_->moved_ = true;
                break;
            case QEvent::Move:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::LayoutRequest:
                watch_->moved_ = true;
                break;
            case QEvent::UpdateRequest:
                if (widget == watch_->window_) {
                    ++watch_->repaints_;
                    watch_->lastRepaintAt_ = watch_->clock_.elapsed();
                }
                break;
            case QEvent::Paint:
                if (watch_->moved_)
                    watch_->Price();
                break;
            default:
                break;
            }
            return false;
        }

    private:
        ResizeWatch* watch_;
    };

    void Price()
    {
        // A size the library only tries, to price it, is never painted.
        if (AUILib::LaidOutForPrice())
            return;
        moved_ = false;
        const AUILib::PaintPrice price = AUILib::PriceOfPaintingAsLaidOut(window_);
        worstUse_ = std::max({worstUse_, price.paintedArea * 100 / AUILib::kBudgetPaintedArea,
                              price.arrowArea * 100 / AUILib::kBudgetArrowArea,
                              price.scaledArea * 100 / AUILib::kBudgetScaledArea});
        const QString over = AUILib::PaintBudgetExceeded(price);
        if (firstOver_.isNull() && !over.isNull())
            firstOver_ = over;
    }

    Filter filter_;
    QPointer<QWidget> window_;
    QElapsedTimer clock_;
    int count_ = 0;
    int repaints_ = 0;
    qint64 lastAt_ = -1;
    double lastAtCpuMs_ = 0;
    qint64 lastRepaintAt_ = -1;
    long long worstUse_ = 0;
    bool moved_ = true;
    QString firstOver_;
};
