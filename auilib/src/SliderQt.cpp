/*
 * Follows which slider part the pointer is over and which part a button holds down, using the same
 * hit tests QSlider uses. When the style would draw ticks at an interval other than the one set,
 * it paints the slider itself with that interval and with those parts highlighted; otherwise
 * QSlider paints it. event() updates hovered_ on hover events, the mouse handlers set and clear
 * pressed_, and paintEvent reads both.
 */
#include "SliderQt.h"

#include "SliderTicks.h"

#include <QHoverEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>

namespace AUILib {

// The hovered and pressed parts are followed by the same rules as QSlider's
// own, which it keeps to itself; each is noted before QSlider acts on the
// event, since what QSlider does may end in a handler.

QStyle::SubControl SliderQt::PartAt(const QPoint& position) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    // The handle is tested first, so a point over both the handle and the groove counts as the
    // handle. The groove comes before the tick marks.
    for (const QStyle::SubControl part : {QStyle::SC_SliderHandle, QStyle::SC_SliderGroove, QStyle::SC_SliderTickmarks}) {
        if (style()->subControlRect(QStyle::CC_Slider, &option, part, this).contains(position))
            return part;
    }
    return QStyle::SC_None;
}

bool SliderQt::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
        hovered_ = PartAt(static_cast<const QHoverEvent*>(event)->pos());
        break;
    default:
        break;
    }
    return QSlider::event(event);
}

void SliderQt::mousePressEvent(QMouseEvent* event)
{
    const Qt::MouseButton button = event->button();
    // Both tests must pass: the range must not be empty, and the button must be the only one held.
    // The XOR is zero only when buttons() is exactly the pressed button, so a left press while the
    // right is held leaves pressed_ as it was.
    if (maximum() != minimum() && !(event->buttons() ^ button)) {
        // An absolute-set button jumps the handle to the point, so the handle counts as pressed. A
        // page-set button presses whatever part is under the point.
        if ((button & style()->styleHint(QStyle::SH_Slider_AbsoluteSetButtons)) == button) {
            pressed_ = QStyle::SC_SliderHandle;
        } else if ((button & style()->styleHint(QStyle::SH_Slider_PageSetButtons)) == button) {
            QStyleOptionSlider option;
            initStyleOption(&option);
            pressed_ = style()->hitTestComplexControl(QStyle::CC_Slider, &option, event->pos(), this);
        }
    }
    QSlider::mousePressEvent(event);
}

void SliderQt::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared only once every button is up, so releasing one of two held buttons keeps the part
    // pressed.
    if (!event->buttons())
        pressed_ = QStyle::SC_None;
    QSlider::mouseReleaseEvent(event);
}

void SliderQt::paintEvent(QPaintEvent* event)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    // With no ticks the interval equals option.tickInterval, so the test below always hands
    // painting to QSlider.
    const int interval = tickPosition() == NoTicks
                             ? option.tickInterval
                             : DrawnTickInterval(option, style()->pixelMetric(QStyle::PM_SliderSpaceAvailable,
                                                                              &option, this));
    if (interval == option.tickInterval) {
        QSlider::paintEvent(event);   // no ticks, or few: Qt's own painting
        return;
    }
    // QSlider's painting, with the wider interval.
    option.tickInterval = interval;
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle | QStyle::SC_SliderTickmarks;
    // A pressed part outranks a hovered one and is drawn sunken.
    if (pressed_ != QStyle::SC_None) {
        option.activeSubControls = pressed_;
        option.state |= QStyle::State_Sunken;
    } else {
        option.activeSubControls = hovered_;
    }
    QPainter painter(this);
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}

} // namespace AUILib
