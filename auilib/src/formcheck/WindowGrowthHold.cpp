#include "WindowGrowthHold.h"

#include "FormPaintPrice.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>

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
    // The last size priced within the budgets; none where no size the hold
    // can give is within them: the window is then laid out as Qt lays it
    // out, at whatever size it has, until its tree is reshaped.
    QSize lastWithin;
    QSize proven;         // every size within it is within them, as long as nothing in the window changes
    QSize bound;          // the largest size within them found on the way past proven; none yet
    QSize ownMaximum;     // the window's maximum as the form or the application set it
    QSize applied;        // the maximum the hold gave the window
    QSize ownMinimum;     // likewise its minimum
    QSize appliedMinimum; // the minimum the hold gave the window
    QSize room;           // where its widgets stand while bounded: within the bound, or a size priced within
    bool bounded = false; // its widgets laid out within room, not over the window's size
    bool watching = false;
    bool logged = false;
    // The last line: what the window is about to paint is priced as it
    // stands whenever something in it moved since.
    bool moved = true;        // a widget in it was resized, moved, shown, hidden or restyled
    bool treeChanged = false; // ... other than by the window's own resize
    bool reboundQueued = false;
    double lastUse = 0;       // the share of the budgets it stood at, at lastUseSize
    QSize lastUseSize;
    // A widget in it shown, hidden, restyled or asking for a layout since
    // the hold last looked for a size within.
    bool treeReshaped = false;
    bool loggedOver = false;
    QSize overSize;              // the window's size the last line found over, for the tree as it was
    QMetaObject::Connection screenSignals[3];
};

// Events that change what a window's widgets paint, or where.
bool MovesWidgets(QEvent::Type type)
{
    switch (type) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::LayoutRequest:
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
    case QEvent::ParentChange:
        return true;
    default:
        return false;
    }
}

// Events by which a window's tree itself changes, as a window's resize
// never changes it: a widget shown or hidden, restyled, moved to another
// parent, or asking for a layout (a new text, a new font).
bool ReshapesTree(QEvent::Type type)
{
    return type != QEvent::Resize && type != QEvent::Move;
}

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
        held.ownMinimum = window->minimumSize();
        held.appliedMinimum = held.ownMinimum;
        held_.insert(window, held);
        // After the window's layout has placed its widgets for a resize (an
        // object's own filters come after its layout), and before its paint.
        window->installEventFilter(&gate_);
        // The key only: the window is gone when this runs.
        connect(window, &QObject::destroyed, this, [this, window]() {
            const auto found = held_.find(window);
            if (found == held_.end())
                return;
            for (const QMetaObject::Connection& connection : found->screenSignals)
                disconnect(connection);
            held_.erase(found);
            for (auto handle = handles_.begin(); handle != handles_.end();) {
                if (handle.value() == window)
                    handle = handles_.erase(handle);
                else
                    ++handle;
            }
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (!MovesWidgets(type) || held_.isEmpty() || LaidOutForPrice() || !watched->isWidgetType())
            return false;
        const auto found = held_.find(watched);
        if (found == held_.end()) {
            // A widget within a held window: the window's last line prices
            // it before it paints.
            const auto within = held_.find(static_cast<QWidget*>(watched)->window());
            if (within != held_.end()) {
                within->moved = true;
                within->treeChanged = true;
                if (ReshapesTree(type))
                    within->treeReshaped = true;
            }
            return false;
        }
        found->moved = true;
        if (type == QEvent::LayoutRequest || type == QEvent::StyleChange)
            found->treeReshaped = true;
        if (type != QEvent::Resize && type != QEvent::Show && type != QEvent::LayoutRequest)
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
            if (QWindow* handle = window->windowHandle()) {
                if (!handles_.contains(handle)) {
                    handles_.insert(handle, window);
                    handle->installEventFilter(&gate_);
                }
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
    explicit GrowthHold(QObject* parent) : QObject(parent), gate_(this) {}

    // The window's own filter, and its platform window's: after its layout
    // has placed its widgets for a resize, when an update is about to paint
    // it, and when the platform exposes it (a resize by the window system
    // paints at once, with no update asked).
    class Gate : public QObject {
    public:
        explicit Gate(GrowthHold* hold) : hold_(hold) {}

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            const QEvent::Type type = event->type();
            if (type == QEvent::Expose) {
                if (QWidget* window = hold_->handles_.value(watched))
                    hold_->LastLine(window);
            } else if ((type == QEvent::Resize || type == QEvent::UpdateRequest) && watched->isWidgetType()) {
                hold_->LastLine(static_cast<QWidget*>(watched));
            }
            return false;
        }

    private:
        GrowthHold* hold_;
    };

    // Before the window paints: what it is about to paint, priced as its
    // widgets stand (a walk, no layout). The sizes proven on the way to a
    // bound say nothing of a tree the application has changed since, nor of
    // a narrower window where a text wraps taller (height for width). Over
    // the budgets, the widgets are laid out at once within a size measured
    // within them (SizeWithin), and the bound the platform is told is found
    // again, deferred; where there is none, as Qt lays them out.
    void LastLine(QWidget* window)
    {
        const auto found = held_.find(window);
        if (found == held_.end() || !found->moved || checking_ || LaidOutForPrice() || !window->isVisible())
            return;
        checking_ = true;
        const QPointer<QWidget> alive(window);
        Checked(window);
        if (alive && held_.contains(window))
            held_[window].moved = false;
        checking_ = false;
    }

    void Checked(QWidget* window)
    {
        const PaintPrice price = PriceOfPaintingAsLaidOut(window);
        const QString over = PaintBudgetExceeded(price);
        Held& held = held_[window];
        const bool grew = held.treeChanged;
        held.treeChanged = false;
        if (over.isNull()) {
            const double use = ShareOfBudgets(price);
            held.overSize = QSize();
            if (!held.bounded)
                held.lastWithin = window->size();
            // Something in the window grew dearer for its size (the
            // application showed or filled widgets): the bound told to the
            // platform is found again for the tree as it is now, before a
            // maximise asks for more. A window that only grew, or a text
            // changed in place, costs what it cost for its size.
            const QSize size = window->size();
            const double area = static_cast<double>(size.width()) * size.height();
            const double lastArea =
                static_cast<double>(held.lastUseSize.width()) * std::max(1, held.lastUseSize.height());
            const bool dearer = grew && held.lastUseSize.isValid() && lastArea > 0 &&
                                use > held.lastUse * area / lastArea * 1.25 + 0.01;
            held.lastUse = use;
            held.lastUseSize = size;
            if (dearer)
                QueueRebound(window);
            return;
        }
        // Over everywhere already, and the tree as it was: a resize changes
        // nothing of that, and the window stays as Qt lays it out.
        if (!held.lastWithin.isValid() && !held.treeReshaped) {
            if (held.bounded)
                Unbound(window, held, true);
            return;
        }
        held.treeReshaped = false;
        held.overSize = window->size();
        const QPointer<QWidget> alive(window);
        auto gone = [&]() { return !alive || !held_.contains(window); };
        const std::optional<QSize> room = SizeWithin(window);
        if (gone())
            return;
        Held& now = held_[window];
        if (room) {
            // Laid out within a size measured within the budgets: smaller,
            // the rest of the window shows its background; larger, the
            // window shows what it has room for, until the platform,
            // told the matching minimum, gives it that room. (A layout
            // tells handlers of bars' new ranges: one may close the
            // window.)
            now.room = *room;
            now.lastWithin = *room;
            LayOutWithinBound(window, now);
            if (gone())
                return;
            Held& laidOut = held_[window];
            Log(laidOut, *room, over);
            // What it stands at now is what a later growth of the tree is
            // weighed against.
            laidOut.lastUse = ShareOfBudgets(PriceOfPaintingAsLaidOut(window));
            laidOut.lastUseSize = window->size();
            QueueRebound(window);
            // The queued rebound tells the platform of it; the layout's own
            // events are the hold's, not a change of the tree.
            held_[window].treeReshaped = false;
            return;
        }
        // No size the hold may give is within the budgets (a lone wrapped
        // text as long as the application made it): the window is laid out
        // at its size as Qt lays it out, said once, and left alone until its
        // tree changes.
        now.lastWithin = QSize();
        now.overSize = QSize();
        if (!now.loggedOver) {
            now.loggedOver = true;
            qWarning("AUILib: window over the budgets at every size it may take, laid out as it stands: %s",
                     qPrintable(over));
        }
        if (now.bounded)
            Unbound(window, now, true);
        if (gone())
            return;
        held_[window].treeReshaped = false;
    }

    // A size for the window's widgets, measured within the budgets, when
    // they are over at the window's size: the last size found within, while
    // the tree is still within there; else the nearest within on the way to
    // the screen's room (a wrapped text is cheaper wider), or the largest
    // within on the way from the window's least size (more widgets are
    // cheaper smaller); none where neither end is within.
    std::optional<QSize> SizeWithin(QWidget* window)
    {
        const QPointer<QWidget> alive(window);
        const QSize size = window->size();
        Held& held = held_[window];
        const QSize last = held.lastWithin;
        if (last.isValid() && last != size && last != held.room) {
            // Laid out there as it will stand if it is still within (the
            // common road: a narrower window where a text wraps taller),
            // priced as it stands; over, the window is laid out again
            // below before it paints.
            held.room = last;
            LayOutWithinBound(window, held);
            if (!alive || !held_.contains(window))
                return std::nullopt;
            if (PaintBudgetExceeded(PriceOfPaintingAsLaidOut(window)).isNull())
                return last;
        }
        // Either end within, the nearest size within on the way from it.
        const QSize most = RoomOnScreen(window).boundedTo(held_[window].ownMaximum).expandedTo(size);
        const QSize least = window->minimumSize().expandedTo(QSize(1, 1)).boundedTo(size);
        for (const QSize& end : {most, least}) {
            if (end == size)
                continue;
            const bool within = PaintBudgetExceeded(PriceOfPaintingAt(window, end)).isNull();
            if (!alive)
                return std::nullopt;
            if (within)
                return LargestWithinBudgets(window, end, size);
        }
        return std::nullopt;
    }

    // The platform told the bound anew, once the events at hand are done:
    // many changes at once (a drag, an application filling a window) find
    // it once.
    void QueueRebound(QWidget* window)
    {
        const auto held = held_.find(window);
        if (held == held_.end() || held->reboundQueued)
            return;
        held->reboundQueued = true;
        const QPointer<QWidget> alive(window);
        QTimer::singleShot(0, this, [this, alive]() {
            if (!alive || !held_.contains(alive))
                return;
            held_[alive].reboundQueued = false;
            if (alive->isVisible())
                ReboundForTree(alive);
        });
    }

    // The bound found again for the window's tree as it stands: past the
    // size its widgets stand laid out within, a maximum, as the window
    // shows; short of it (a narrower window where a text wraps taller), a
    // minimum, the size nearest the window's on the way that is within.
    void ReboundForTree(QWidget* window)
    {
        Held& held = held_[window];
        const QSize size = window->size();
        const QSize room = held.bounded && held.room.isValid() ? held.room : held.lastWithin;
        if (!room.isValid() || room == size || (Fits(room, size) && !held.room.isValid())) {
            held.proven = room.isValid() ? room : QSize();
            held.lastWithin = room.isValid() ? room : QSize();
            BoundOnScreen(window);
            return;
        }
        if (Fits(room, size)) {
            // Its widgets within a smaller size, the window as large as its
            // user or application made it: larger still would cost more, so
            // its maximum is the size it has, never less.
            held.proven = room;
            const QSize maximum = size.boundedTo(held.ownMaximum).expandedTo(window->minimumSize());
            if (window->maximumSize() != held.applied)
                return;   // the application's own maximum since: it stays
            held.applied = maximum;
            if (window->maximumSize() != maximum)
                window->setMaximumSize(maximum);
            return;
        }
        // Narrower or shorter than a size within: the platform gave it, past
        // a minimum already told (a manager that ignores it), or the
        // application asked for it. A minimum the hold told already is not
        // told again: the widgets stand within room.
        if (held.appliedMinimum != held.ownMinimum && window->minimumSize() == held.appliedMinimum &&
            !Fits(held.appliedMinimum, size))
            return;
        const QPointer<QWidget> alive(window);
        const std::optional<QSize> nearest = LargestWithinBudgets(window, room, size);
        if (!alive || !held_.contains(window) || !nearest)
            return;   // grown dearer since: the last line looks again as it paints
        Held& again = held_[window];
        if (window->minimumSize() != again.appliedMinimum)
            again.ownMinimum = window->minimumSize();   // the application's since
        QSize minimum = again.ownMinimum;
        if (size.width() < nearest->width())
            minimum.setWidth(std::max(minimum.width(), nearest->width()));
        if (size.height() < nearest->height())
            minimum.setHeight(std::max(minimum.height(), nearest->height()));
        // A maximum of the hold's own under it is lifted as far as the
        // window's own allows.
        if (window->maximumSize() == again.applied && !Fits(minimum, again.applied)) {
            again.applied = again.applied.expandedTo(minimum).boundedTo(again.ownMaximum);
            window->setMaximumSize(again.applied);
            if (!alive || !held_.contains(window))
                return;
        }
        Held& last = held_[window];
        minimum = minimum.boundedTo(window->maximumSize());
        last.appliedMinimum = minimum;
        last.lastWithin = *nearest;
        last.room = *nearest;
        last.proven = last.proven.isValid() ? last.proven : *nearest;
        // Qt resizes a smaller window to it, and tells the platform.
        if (window->minimumSize() != minimum)
            window->setMinimumSize(minimum);
    }

    bool Resized(QWidget* window, QResizeEvent* event)
    {
        const QSize asked = event->size();
        {
            Held& held = held_[window];
            // Over at every size already: Qt lays it out, as it would any
            // size, and the last line looks again once the tree changes.
            if (!held.lastWithin.isValid()) {
                Unbound(window, held, false);
                return false;
            }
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
        const std::optional<QSize> found = LargestWithinBudgets(window, held_[window].lastWithin, asked);
        if (!alive || !held_.contains(window))
            return true;
        if (!found) {
            // Grown dearer since it was last found within, even there: laid
            // out as Qt lays it out, the last line looks again as it paints.
            Unbound(window, held_[window], false);
            return false;
        }
        const QSize bound = *found;
        Log(held_[window], bound, over);
        SetBound(window, held_[window], bound, false);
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
            from = held.lastWithin.isValid() && Fits(held.lastWithin, whole) ? held.lastWithin : window->minimumSize();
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
            held.lastWithin = held.lastWithin.isValid() && Fits(held.lastWithin, whole) ? held.lastWithin : whole;
            const bool ours = window->maximumSize() == held.applied && held.applied != held.ownMaximum;
            held.applied = held.ownMaximum;
            Unbound(window, held, true);
            if (ours && alive)
                window->setMaximumSize(held_[window].ownMaximum);
            return;
        }
        const std::optional<QSize> found = LargestWithinBudgets(window, from, whole);
        if (!alive || !held_.contains(window))
            return;
        if (!found)
            return;   // nothing within on the way: the last line looks as the window paints
        const QSize bound = *found;
        Log(held_[window], bound, over);
        SetBound(window, held_[window], bound, true);
        if (!alive || !held_.contains(window))
            return;
        if (Fits(window->size(), bound))
            Unbound(window, held_[window], true);
        else
            LayOutWithinBound(window, held_[window]);
    }

    // keepSize: the bound found for a window that has its size already (as
    // it shows, on another screen, for a tree grown dearer), whose maximum
    // never takes it from it: its widgets are laid out within the bound.
    void SetBound(QWidget* window, Held& held, const QSize& bound, bool keepSize)
    {
        held.room = QSize();
        held.bound = bound;
        held.proven = bound;
        held.lastWithin = bound;
        // Never under the window's minimum, which Qt keeps over a maximum:
        // a window held there lays its widgets out within the bound.
        QSize maximum = bound.boundedTo(held.ownMaximum).expandedTo(window->minimumSize());
        if (keepSize && window->isVisible())
            maximum = maximum.expandedTo(window->size().boundedTo(held.ownMaximum));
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
        QRect room(QPoint(0, 0), held.room.isValid() ? held.room : held.bound.boundedTo(window->size()));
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
        // Never laid out again at the size the last line found over, for
        // the same tree.
        if (held.overSize.isValid() && held.overSize == window->size() && !held.treeReshaped)
            return;
        held.bounded = false;
        held.room = QSize();
        held.moved = true;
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
    QHash<QObject*, QWidget*> handles_;   // each held window's platform window
    Gate gate_;
    bool checking_ = false;
};

} // namespace

void HoldWithinBudgets(QWidget* window)
{
    if (GrowthHold* hold = GrowthHold::Instance())
        hold->Hold(window);
}

} // namespace AUILib
