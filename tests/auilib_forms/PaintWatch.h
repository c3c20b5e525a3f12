// Every paint of a widget in a window, priced as the widgets stand then
// (what that paint draws), and every event by which something in the
// window is laid out or painted.
#pragma once

#include "FormPaintPrice.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QString>
#include <QWidget>

class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    PaintWatch(const PaintWatch&) = delete;
    PaintWatch& operator=(const PaintWatch&) = delete;

    int Paints() const { return paints_; }
    int OverSeen() const { return over_; }
    QString FirstOver() const { return firstOver_; }
    int Busy() const { return busy_; }   // paints, resizes and layout requests

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (!window_ || !watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != window_)
            return false;
        if (type == QEvent::Paint || type == QEvent::Resize || type == QEvent::LayoutRequest)
            ++busy_;
        if (type != QEvent::Paint)
            return false;
        ++paints_;
        const QString over = AUILib::PaintBudgetExceeded(AUILib::PriceOfPaintingAsLaidOut(window_));
        if (!over.isNull() && over_++ == 0)
            firstOver_ = over;
        return false;
    }

private:
    QPointer<QWidget> window_;
    int paints_ = 0;
    int over_ = 0;
    int busy_ = 0;
    QString firstOver_;
};
