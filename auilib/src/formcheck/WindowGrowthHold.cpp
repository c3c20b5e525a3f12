#include "WindowGrowthHold.h"

#include "FormPaintPrice.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace AUILib {

namespace {

bool Fits(const QSize& size, const QSize& box) { return size.width() <= box.width() && size.height() <= box.height(); }

// The room a window has for its own widgets on screen: the screen's free
// area less the frame the platform draws around the window (margins no
// window manager gives are read as none).
QSize RoomOnScreen(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    QScreen* screen = handle ? handle->screen() : window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QSize();
    const QSize free = screen->availableGeometry().size();
    QMargins frame = handle ? handle->frameMargins() : QMargins();
    if (frame.left() < 0 || frame.right() < 0 || frame.top() < 0 || frame.bottom() < 0 ||
        (frame.left() + frame.right()) * 4 > free.width() || (frame.top() + frame.bottom()) * 4 > free.height())
        frame = QMargins();
    return QSize(free.width() - frame.left() - frame.right(), free.height() - frame.top() - frame.bottom());
}

struct Held {
    QSize lastWithin;     // the last size priced within the budgets
    QSize proven;         // every size within it is within them
    QSize bound;          // the largest size within them found on the way past proven; none yet
    QSize ownMaximum;     // the window's maximum as the form or the application set it
    QSize applied;        // the maximum the hold gave the window
    bool bounded = false; // larger than bound, its widgets laid out within it
    bool watching = false;
    bool logged = false;
    QMetaObject::Connection screenSignals[3];
};

// Sees every resize before Qt lays the window out for it: an object's own
// filters come after its layout, the application's before.
class GrowthHold : public QObject {
public:
    static GrowthHold* Instance()
    {
        static QPointer<GrowthHold> hold;
        if (!hold && QCoreApplication::instance()) {
            hold = new GrowthHold(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(hold);
        }
        return hold;
    }

    void Hold(QWidget* window)
    {
        if (held_.contains(window))
            return;
        Held held;
        held.lastWithin = window->size();
        held.proven = window->size();
        held.ownMaximum = window->maximumSize();
        held.applied = held.ownMaximum;
        held_.insert(window, held);
        // The key only: the window is gone when this runs.
        connect(window, &QObject::destroyed, this, [this, window]() {
            const auto found = held_.find(window);
            if (found == held_.end())
                return;
            for (const QMetaObject::Connection& connection : found->screenSignals)
                disconnect(connection);
            held_.erase(found);
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Resize && type != QEvent::Show && type != QEvent::LayoutRequest)
            return false;
        const auto found = held_.find(watched);
        if (found == held_.end() || LaidOutForPrice())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        switch (type) {
        case QEvent::Show:
            // Before the platform maps the window: its manager reads the
            // bound with the window.
            if (!found->watching) {
                found->watching = true;
                WatchScreen(window);
                BoundOnScreen(window);
            }
            return false;
        case QEvent::LayoutRequest:
            if (found->bounded)
                LayOutWithinBound(window, *found);
            return false;
        default:
            return Resized(window, static_cast<QResizeEvent*>(event));
        }
    }

private:
    using QObject::QObject;

    bool Resized(QWidget* window, QResizeEvent* event)
    {
        const QSize asked = event->size();
        {
            Held& held = held_[window];
            if (Fits(asked, held.proven)) {
                Unbound(window, held, false);
                return false;
            }
            // Past the bound the platform was told of: the platform's to
            // give (full screen, a manager that ignores the hint), or the
            // application's minimum. Taken without asking again.
            if (held.bound.isValid() && !Fits(asked, held.bound) && Fits(window->maximumSize(), held.applied)) {
                LayOutWithinBound(window, held);
                return false;
            }
        }
        // Else priced: the application's, or its maximum lifted since (the
        // dialog's fit, a layout that sets its window's largest size).
        const QPointer<QWidget> alive(window);
        const QString over = PaintBudgetExceeded(PriceOfPaintingAt(window, asked));
        if (!alive || !held_.contains(window))
            return true;
        if (over.isNull()) {
            Held& held = held_[window];
            held.lastWithin = asked;
            if (Fits(held.proven, asked))
                held.proven = asked;
            Unbound(window, held, false);
            return false;
        }
        const QSize bound = LargestWithinBudgets(window, held_[window].lastWithin, asked);
        if (!alive || !held_.contains(window))
            return true;
        Log(held_[window], bound, over);
        SetBound(window, held_[window], bound);
        // A handler that heard of the bound may have closed the window.
        if (!alive || !held_.contains(window))
            return true;
        if (!window->isVisible() && window->size() != asked) {
            // A window not shown yet hears of its size as it shows, now: the
            // size asked, which it heard of in its place, is not its own.
            QResizeEvent resized(window->size(), event->oldSize());
            QCoreApplication::sendEvent(window, &resized);
            return true;
        }
        if (window->size() != asked)
            return true;   // Qt gave it the bound: laid out there already
        LayOutWithinBound(window, held_[window]);
        return false;
    }

    // What the window would paint at the whole room its screen gives it,
    // priced: over a budget, the largest size within them on the way there
    // is its maximum; else it has none of the hold's.
    void BoundOnScreen(QWidget* window)
    {
        if (!held_.contains(window))
            return;
        QSize whole;
        QSize from;
        {
            Held& held = held_[window];
            if (window->maximumSize() != held.applied)
                held.ownMaximum = window->maximumSize();   // the application's since
            const QSize room = RoomOnScreen(window);
            if (room.isEmpty())
                return;
            whole = room.boundedTo(held.ownMaximum).expandedTo(window->minimumSize());
            from = Fits(held.lastWithin, whole) ? held.lastWithin : window->minimumSize();
            // Nothing to tell where the window can take no size it has not
            // been priced at (a window of fixed size, one as large as its
            // screen).
            if (Fits(whole, held.proven))
                return;
        }
        // (Pricing tells no handler, but held_ is looked up anew after it
        // all the same.)
        const QPointer<QWidget> alive(window);
        const QString over = PaintBudgetExceeded(PriceOfPaintingAt(window, whole));
        if (!alive || !held_.contains(window))
            return;
        if (over.isNull()) {
            Held& held = held_[window];
            held.bound = QSize();
            held.proven = whole;
            held.lastWithin = Fits(held.lastWithin, whole) ? held.lastWithin : whole;
            const bool ours = window->maximumSize() == held.applied && held.applied != held.ownMaximum;
            held.applied = held.ownMaximum;
            Unbound(window, held, true);
            if (ours)
                window->setMaximumSize(held.ownMaximum);
            return;
        }
        const QSize bound = LargestWithinBudgets(window, from, whole);
        if (!alive || !held_.contains(window))
            return;
        Log(held_[window], bound, over);
        SetBound(window, held_[window], bound);
        if (!alive || !held_.contains(window))
            return;
        if (Fits(window->size(), bound))
            Unbound(window, held_[window], true);
        else
            LayOutWithinBound(window, held_[window]);
    }

    void SetBound(QWidget* window, Held& held, const QSize& bound)
    {
        held.bound = bound;
        held.proven = bound;
        held.lastWithin = bound;
        // Never under the window's minimum, which Qt keeps over a maximum:
        // a window held there lays its widgets out within the bound.
        const QSize maximum = bound.boundedTo(held.ownMaximum).expandedTo(window->minimumSize());
        held.applied = maximum;
        if (window->maximumSize() != maximum)
            window->setMaximumSize(maximum);   // Qt resizes a larger window to it, and tells the platform
    }

    // The window larger than its bound: its layout, put out of Qt's reach
    // (Qt would lay it out over the window's whole size), placed within the
    // bound at the top left.
    void LayOutWithinBound(QWidget* window, Held& held)
    {
        QLayout* layout = window->layout();
        held.bounded = true;
        if (!layout)
            return;
        layout->setEnabled(false);
        QRect room(QPoint(0, 0), held.bound.boundedTo(window->size()));
        if (!window->testAttribute(Qt::WA_LayoutOnEntireRect))
            room = room.marginsRemoved(window->contentsMargins());
        layout->setGeometry(room);
    }

    // The window within its bound again: Qt lays it out as ever, now (the
    // resize being delivered does) or at once.
    void Unbound(QWidget* window, Held& held, bool layOutNow)
    {
        if (!held.bounded)
            return;
        held.bounded = false;
        if (QLayout* layout = window->layout()) {
            layout->setEnabled(true);
            if (layOutNow) {
                layout->invalidate();
                layout->activate();
            }
        }
    }

    static void Log(Held& held, const QSize& bound, const QString& over)
    {
        if (held.logged)
            return;
        held.logged = true;
        qWarning("AUILib: window held at %d by %d pixels: %s", bound.width(), bound.height(), qPrintable(over));
    }

    // The bound is found again when the window moves to another screen, or
    // its screen changes its size or density.
    void WatchScreen(QWidget* window)
    {
        QWindow* handle = window->windowHandle();
        if (!handle)
            return;
        const QPointer<QWidget> alive(window);
        auto again = [this, alive]() {
            if (alive)
                Rebound(alive);
        };
        connect(handle, &QWindow::screenChanged, this, [this, alive, again](QScreen*) {
            if (!alive)
                return;
            ConnectScreen(alive, again);
            again();
        });
        ConnectScreen(window, again);
    }

    template <typename Again>
    void ConnectScreen(QWidget* window, const Again& again)
    {
        const auto found = held_.find(window);
        QScreen* screen = window->windowHandle() ? window->windowHandle()->screen() : nullptr;
        if (found == held_.end() || !screen)
            return;
        for (QMetaObject::Connection& connection : found->screenSignals)
            disconnect(connection);
        found->screenSignals[0] = connect(screen, &QScreen::availableGeometryChanged, this, again);
        found->screenSignals[1] = connect(screen, &QScreen::logicalDotsPerInchChanged, this, again);
        found->screenSignals[2] = connect(screen, &QScreen::physicalDotsPerInchChanged, this, again);
    }

    void Rebound(QWidget* window)
    {
        const auto found = held_.find(window);
        if (found == held_.end())
            return;
        found->proven = found->lastWithin;
        BoundOnScreen(window);
    }

    QHash<QObject*, Held> held_;
};

} // namespace

void HoldWithinBudgets(QWidget* window)
{
    if (GrowthHold* hold = GrowthHold::Instance())
        hold->Hold(window);
}

} // namespace AUILib
