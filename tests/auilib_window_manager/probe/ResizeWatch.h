// Every resize a window is sent, and what it stands laid out to paint at
// each: two filters, because the application's filters see an event before
// anything else (even one the widget library takes for itself), and an
// object's own filter sees it after the window's layout has placed its
// widgets for the new size. The window's repaints are counted too (each
// update request it is sent paints what became dirty). A window is laid out
// anew without a resize as well (widgets shown or hidden after it opened,
// a text that grows taller as its row narrows): it is priced again after
// each layout request and before each repaint, as laid out then.
#pragma once

#include "FormPaintPrice.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <algorithm>

class ResizeWatch {
public:
    // Installed after the library's own application filter, so that this
    // one, the last installed, runs first.
    explicit ResizeWatch(QWidget* window) : sent_(this), laidOut_(this)
    {
        clock_.start();
        window_ = window;
        qApp->installEventFilter(&sent_);
        window->installEventFilter(&laidOut_);
    }
    ~ResizeWatch()
    {
        qApp->removeEventFilter(&sent_);
        if (window_)
            window_->removeEventFilter(&laidOut_);
    }
    ResizeWatch(const ResizeWatch&) = delete;
    ResizeWatch& operator=(const ResizeWatch&) = delete;

    int Count() const { return count_; }
    int Repaints() const { return repaints_; }
    qint64 Now() const { return clock_.elapsed(); }
    qint64 LastAt() const { return lastAt_; }   // -1 before the first
    bool OverSeen() const { return !firstOver_.isNull(); }
    QString FirstOver() const { return firstOver_; }
    // The largest share of a budget the window stood at, in percent.
    long long WorstUse() const { return worstUse_; }

private:
    class Filter : public QObject {
    public:
        explicit Filter(ResizeWatch* watch) : watch_(watch) {}

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (watched != watch_->window_)
                return false;
            if (event->type() == QEvent::Resize) {
                watch_->Heard(this);
            } else if (event->type() == QEvent::UpdateRequest && this == &watch_->sent_) {
                ++watch_->repaints_;
                watch_->Price();
            } else if (event->type() == QEvent::LayoutRequest && this == &watch_->laidOut_) {
                watch_->Price();
            }
            return false;
        }

    private:
        ResizeWatch* watch_;
    };

    void Heard(const Filter* filter)
    {
        if (filter == &sent_) {
            ++count_;
            lastAt_ = clock_.elapsed();
            return;
        }
        Price();
    }

    void Price()
    {
        // A size the library only tries, to price it, is never painted.
        if (AUILib::LaidOutForPrice())
            return;
        const AUILib::PaintPrice price = AUILib::PriceOfPainting(window_);
        worstUse_ = std::max({worstUse_, price.paintedArea * 100 / AUILib::kBudgetPaintedArea,
                              price.arrowArea * 100 / AUILib::kBudgetArrowArea,
                              price.scaledArea * 100 / AUILib::kBudgetScaledArea});
        const QString over = AUILib::PaintBudgetExceeded(price);
        if (firstOver_.isNull() && !over.isNull())
            firstOver_ = over;
    }

    Filter sent_;
    Filter laidOut_;
    QPointer<QWidget> window_;
    QElapsedTimer clock_;
    int count_ = 0;
    int repaints_ = 0;
    qint64 lastAt_ = -1;
    long long worstUse_ = 0;
    QString firstOver_;
};
