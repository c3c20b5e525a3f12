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

#include <algorithm>
#include <optional>
#include <vector>

namespace AUILib {

namespace {

bool Fits(const QSize& size, const QSize& box) { return size.width() <= box.width() && size.height() <= box.height(); }

// What the hold keeps of a held window. The sizes it tells the platform are
// found from the window's tree as laid out, its screen and the
// application's own minimum and maximum, and told again when one of them
// changes: the application's own are kept beside them, so that what the
// hold told is given back to them when the tree no longer needs it. The
// other sizes are what was measured of the tree as it stands; a change of
// the tree or the screen voids them.
struct Held {
    // The application's (or the form's) own minimum and maximum, and what
    // the window has of the hold in their place; told equals own where the
    // hold tells nothing.
    QSize ownMinimum;
    QSize ownMaximum;
    QSize toldMinimum;
    QSize toldMaximum;
    // Measured for the tree as it stands:
    QSize lastWithin;   // the last size priced within the budgets; none: over at every size it may take
    QSize proven;       // every size within it is within them, as long as nothing in the window changes
    QSize bound;        // the largest size within them found on the way past proven; none yet
    QSize room;         // while bounded, where its widgets stand laid out, within the window
    bool bounded = false;   // its widgets laid out within room (or bound), not over the window's size
    QSize overSize;         // the window's size the last line found over, for the tree as it was
    // The size the window had when the hold grew it by a minimum (the
    // user's or the application's), and the size it grew to; none since
    // the minimum was given back.
    QSize grownFrom;
    QSize grownTo;
    double lastUse = 0;     // the share of the budgets it stood at, at lastUseSize
    QSize lastUseSize;
    // Since the last line last looked:
    bool moved = true;       // a widget in it was resized, moved, shown, hidden or restyled
    bool reshaped = false;   // ... shown, hidden, restyled, reparented or asking for a layout, not by the hold
    bool logged = false;       // "held at" said
    bool loggedOver = false;   // "over at every size" said
    QMetaObject::Connection screenSignals[4];   // its window's screen changing; that screen's room and density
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

// The screen the window stands on, as its platform window has it.
QScreen* ScreenOf(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    QScreen* screen = handle ? handle->screen() : window->screen();
    return screen ? screen : QGuiApplication::primaryScreen();
}

// Where a frame that starts at start, extent long, starts once moved back
// to end within the room, as a window manager keeps a window on its
// screen; never before the room's own start.
int BackOnto(int start, int extent, int roomStart, int roomExtent)
{
    const int past = start + extent - (roomStart + roomExtent);
    if (past <= 0)
        return start;
    return std::max(roomStart, start - past);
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
        held.ownMaximum = held.toldMaximum = window->maximumSize();
        held.ownMinimum = held.toldMinimum = window->minimumSize();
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
            // it before it paints. What the hold's own acts move is no
            // change of the tree.
            const auto within = held_.find(static_cast<QWidget*>(watched)->window());
            if (within != held_.end()) {
                within->moved = true;
                if (ReshapesTree(type) && actingOn_ != within.key())
                    within->reshaped = true;
            }
            return false;
        }
        found->moved = true;
        if ((type == QEvent::LayoutRequest || type == QEvent::StyleChange) && actingOn_ != found.key())
            found->reshaped = true;
        if (type != QEvent::Resize && type != QEvent::Show && type != QEvent::LayoutRequest)
            return false;
        auto* window = static_cast<QWidget*>(watched);
        switch (type) {
        case QEvent::Show:
            // Before the platform maps the window: its manager reads the
            // bound with the window.
            if (!found->screenSignals[0]) {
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
        default: {
            const QPointer<QWidget> alive(window);
            return Resized(window, static_cast<QResizeEvent*>(event)) || !alive;
        }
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
            // A handler the hold's layouts tell may close the window: its
            // event then goes nowhere.
            const QPointer<QObject> alive(watched);
            if (type == QEvent::Expose) {
                if (QWidget* window = hold_->handles_.value(watched))
                    hold_->LastLine(window);
            } else if ((type == QEvent::Resize || type == QEvent::UpdateRequest) && watched->isWidgetType()) {
                hold_->LastLine(static_cast<QWidget*>(watched));
            }
            return !alive;
        }

    private:
        GrowthHold* hold_;
    };

    // The hold's own acts on a window (a minimum or maximum told, its
    // widgets laid out within a size) move widgets too: none of that is a
    // change of that window's tree. Another window's events meanwhile are
    // its own.
    class Acting {
    public:
        Acting(GrowthHold* hold, QObject* window) : hold_(hold), was_(hold->actingOn_) { hold_->actingOn_ = window; }
        ~Acting() { hold_->actingOn_ = was_; }
        Acting(const Acting&) = delete;
        Acting& operator=(const Acting&) = delete;

    private:
        GrowthHold* hold_;
        QObject* was_;
    };

    // DoOwnLayouts once a price outside the last line is done.
    class OwnLayoutsAfter {
    public:
        OwnLayoutsAfter(GrowthHold* hold, QWidget* window) : hold_(hold), window_(window) {}
        ~OwnLayoutsAfter() { hold_->DoOwnLayouts(window_); }
        OwnLayoutsAfter(const OwnLayoutsAfter&) = delete;
        OwnLayoutsAfter& operator=(const OwnLayoutsAfter&) = delete;

    private:
        GrowthHold* hold_;
        QWidget* window_;   // only compared: it may be gone by then
    };

    bool Alive(const QPointer<QWidget>& window) const { return window && held_.contains(window.data()); }

    // The application's own minimum and maximum: a value the window has
    // that the hold did not tell it is the application's since (or its
    // layout's, which sets them at every activation). Where the hold told
    // one of its own, that stays what it told until it tells again (a size
    // the window then takes past it is priced); else it follows.
    static void ReadOwn(const QWidget* window, Held& held)
    {
        if (window->minimumSize() != held.toldMinimum) {
            if (held.toldMinimum == held.ownMinimum)
                held.toldMinimum = window->minimumSize();
            held.ownMinimum = window->minimumSize();
        }
        if (window->maximumSize() != held.toldMaximum) {
            if (held.toldMaximum == held.ownMaximum)
                held.toldMaximum = window->maximumSize();
            held.ownMaximum = window->maximumSize();
        }
    }

    // Tells the platform minimum and maximum in place of the application's
    // own: a null size gives back the application's own, none keeps what
    // the window has from the hold now. Qt resizes a window outside them,
    // at once. Never a minimum over the maximum, nor past the application's
    // own maximum.
    void Tell(QWidget* window, std::optional<QSize> minimum, std::optional<QSize> maximum)
    {
        Held& held = held_[window];
        ReadOwn(window, held);
        QSize most = maximum ? *maximum : held.toldMaximum;
        QSize least = minimum ? *minimum : held.toldMinimum;
        if (!most.isValid())
            most = held.ownMaximum;
        if (!least.isValid())
            least = held.ownMinimum;
        most = most.boundedTo(held.ownMaximum).expandedTo(held.ownMinimum);
        least = least.expandedTo(held.ownMinimum).boundedTo(most);
        held.toldMinimum = least;
        held.toldMaximum = most;
        const QPointer<QWidget> alive(window);
        const Acting acting(this, window);
        // A maximum first where it grows, a minimum first where it shrinks,
        // so that Qt never sees one cross the other.
        if (window->maximumSize() != most && Fits(window->maximumSize(), most))
            window->setMaximumSize(most);
        if (alive && window->minimumSize() != least)
            window->setMinimumSize(least);
        if (alive && window->maximumSize() != most)
            window->setMaximumSize(most);
    }

    // The room the window has for its own widgets on its screen: the
    // screen's free area less the frame the platform draws around it, and
    // no more than its own maximum.
    static QSize RoomOnScreen(const QWidget* window, const Held& held)
    {
        QScreen* screen = ScreenOf(window);
        if (!screen)
            return QSize();
        const QSize free = screen->availableGeometry().size();
        const QWindow* handle = window->windowHandle();
        QMargins frame = handle ? handle->frameMargins() : QMargins();
        if (frame.left() < 0 || frame.right() < 0 || frame.top() < 0 || frame.bottom() < 0 ||
            (frame.left() + frame.right()) * 4 > free.width() || (frame.top() + frame.bottom()) * 4 > free.height())
            frame = QMargins();
        return QSize(free.width() - frame.left() - frame.right(), free.height() - frame.top() - frame.bottom())
            .boundedTo(held.ownMaximum);
    }

    // A window grown by the hold is moved, as a window manager would move
    // it, so that its frame stays on its screen's free area.
    static void KeepOnScreen(QWidget* window)
    {
        QScreen* screen = ScreenOf(window);
        if (!screen || !window->isVisible())
            return;
        const QRect free = screen->availableGeometry();
        const QRect frame = window->frameGeometry();
        const QPoint to(BackOnto(frame.x(), frame.width(), free.x(), free.width()),
                        BackOnto(frame.y(), frame.height(), free.y(), free.height()));
        if (to != frame.topLeft())
            window->move(to);
    }

    // Before the window paints: what it is about to paint, priced as Qt
    // lays its widgets out for what changed (the layouts the change asked
    // for done first: a geometry the change made stale says nothing of
    // it). The sizes proven on the way to a bound say nothing of a tree the
    // application has changed since, nor of a narrower window where a text
    // wraps taller (height for width). Over the budgets, the widgets are
    // laid out at once within a size measured within them (Over); where
    // there is none, as Qt lays them out.
    void LastLine(QWidget* window)
    {
        const auto found = held_.find(window);
        if (found == held_.end() || !found->moved || checking_ || LaidOutForPrice() || !window->isVisible())
            return;
        checking_ = true;
        const QPointer<QWidget> alive(window);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (Alive(alive) && window->isVisible())
            Checked(window);
        DoOwnLayouts(window);
        if (Alive(alive))
            held_[window].moved = false;
        checking_ = false;
    }

    // The layouts the hold's own prices and layouts asked for (a widget
    // laid out at a size tried asks its parent again), done now as its own:
    // delivered later, they would read as a change of the tree.
    void DoOwnLayouts(QWidget* window)
    {
        const Acting acting(this, window);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }

    void Checked(QWidget* window)
    {
        const QPointer<QWidget> alive(window);
        const QSize size = window->size();
        bool reshaped = false;
        bool wasBounded = false;
        {
            Held& held = held_[window];
            ReadOwn(window, held);
            reshaped = held.reshaped;
            held.reshaped = false;
            if (reshaped && held.bounded) {
                // The tree changed while its widgets stood within a size
                // other than the window's: laid out by Qt at the window's
                // own size first, as the user or the application asked for
                // it (its layout tells the window its least and largest
                // sizes anew), and priced there as it stands.
                wasBounded = true;
                held.overSize = QSize();
                Unbound(window, held, true);
                if (!Alive(alive))
                    return;
            }
        }
        const PaintPrice price = PriceOfPaintingAsLaidOut(window);
        const QString over = PaintBudgetExceeded(price);
        Held& held = held_[window];
        const double use = ShareOfBudgets(price);
        const bool sameSize = held.lastUseSize == size;
        const double lastUse = held.lastUse;
        const QSize lastUseSize = held.lastUseSize;
        held.lastUse = use;
        held.lastUseSize = size;
        if (over.isNull()) {
            held.overSize = QSize();
            if (!held.bounded)
                held.lastWithin = size;
            if (!reshaped || (!lastUseSize.isValid() && !wasBounded))
                return;
            // The application changed the tree. Dearer for its size (it
            // showed or filled widgets): the bound told to the platform is
            // found again before a maximise asks for more, here, before the
            // change paints (sizes tried after it would paint it again). Clearly cheaper
            // at the same size (a shorter text, a smaller font, a cheaper
            // page, widgets hidden): what the hold told for the tree as it
            // was is given back, and the bound found again. A text changed
            // in place costs what it cost.
            const double area = static_cast<double>(size.width()) * size.height();
            const double lastArea = static_cast<double>(lastUseSize.width()) * std::max(1, lastUseSize.height());
            const bool dearer = lastArea > 0 && use > lastUse * area / lastArea * 1.25 + 0.01;
            bool cheaper = sameSize && use * 1.25 + 0.01 < lastUse;
            // Within at its own size again after its widgets stood within
            // another: what was told for the tree as it was is void too.
            cheaper = cheaper || wasBounded;
            if (cheaper && held.toldMinimum != held.ownMinimum)
                Tell(window, QSize(), std::nullopt);
            if (!Alive(alive))
                return;
            if (dearer || (cheaper && held_[window].toldMaximum != held_[window].ownMaximum))
                Rebound(window);
            return;
        }
        // Over everywhere already, and the tree as it was: a resize changes
        // nothing of that, and the window stays as Qt lays it out.
        if (!held.lastWithin.isValid() && !reshaped) {
            if (held.bounded)
                Unbound(window, held, true);
            return;
        }
        held.overSize = size;
        Over(window, over);
    }

    // The window over the budgets at its size: its widgets laid out within
    // a size measured within them, the nearest on the way from the last
    // size found within, from the screen's room (a wrapped text is cheaper
    // wider) or from the window's least size (more widgets are cheaper
    // smaller). Wider, the window is given that width (and height, only
    // where the layout needs it) as its minimum, within the room it has on
    // its screen, and grows to it; smaller, its widgets stand within it at
    // its top left and its maximum is the size it has. Where no size it may
    // take is within, it is laid out as Qt lays it out, said once, and no
    // size is looked for again until its tree changes.
    void Over(QWidget* window, const QString& over)
    {
        const QPointer<QWidget> alive(window);
        const QSize size = window->size();
        std::optional<QSize> found;
        const QSize last = held_[window].lastWithin;
        if (last.isValid() && last != size && Fits(last, size)) {
            // The common road of a tree changed again while its widgets
            // stand within a smaller size: laid out there as it will stand,
            // and priced as it stands.
            Held& held = held_[window];
            held.room = last;
            LayOutWithinBound(window, held);
            if (!Alive(alive))
                return;
            if (PaintBudgetExceeded(PriceOfPaintingAsLaidOut(window)).isNull())
                found = last;
        }
        if (!found)
            found = SizeWithin(window, true);
        if (!Alive(alive))
            return;
        if (found && !Fits(*found, size)) {
            // Wider (or taller): told as the minimum in the axes it grows,
            // Qt grows the window to it at once; kept on its screen.
            Held& held = held_[window];
            ReadOwn(window, held);
            held.lastWithin = *found;
            QSize minimum = held.ownMinimum;
            if (found->width() > size.width())
                minimum.setWidth(std::max(minimum.width(), found->width()));
            if (found->height() > size.height())
                minimum.setHeight(std::max(minimum.height(), found->height()));
            Tell(window, minimum, held.toldMaximum.expandedTo(minimum));
            if (Alive(alive))
                KeepOnScreen(window);
            if (!Alive(alive))
                return;
            held_[window].grownFrom = size;
            held_[window].grownTo = window->size();
            if (!Fits(*found, window->size())) {
                // The window did not grow: given back, and its widgets
                // looked for a smaller size, never laid out past its edge.
                Tell(window, QSize(), std::nullopt);
                found = Alive(alive) ? SizeWithin(window, false) : std::nullopt;
                if (!Alive(alive))
                    return;
            }
        }
        const QSize now = window->size();
        if (!found || !Fits(*found, now)) {
            // No size the window may take is within the budgets (a lone
            // wrapped text as long as the application made it): it is laid
            // out at its size as Qt lays it out, said once, and left alone
            // until its tree changes; nothing the hold told serves it.
            Held& held = held_[window];
            held.lastWithin = QSize();
            held.overSize = QSize();
            if (!held.loggedOver) {
                held.loggedOver = true;
                qWarning("AUILib: window over the budgets at every size it may take, laid out as it stands: %s",
                         qPrintable(over));
            }
            Tell(window, QSize(), QSize());
            if (Alive(alive))
                Unbound(window, held_[window], true);
            return;
        }
        Held& held = held_[window];
        Log(held, *found, over);
        held.lastWithin = *found;
        if (*found == now) {
            held.overSize = QSize();
            Unbound(window, held, true);
        } else {
            // Within a smaller size at its top left: larger still would cost
            // more, so its maximum is the size it has, never less.
            held.room = *found;
            LayOutWithinBound(window, held);
            if (Alive(alive))
                Tell(window, std::nullopt, now);
        }
        if (!Alive(alive))
            return;
        DoOwnLayouts(window);
        if (!Alive(alive))
            return;
        Held& laidOut = held_[window];
        // What it stands at now is what a later growth of the tree is
        // weighed against.
        laidOut.lastUse = ShareOfBudgets(PriceOfPaintingAsLaidOut(window));
        laidOut.lastUseSize = window->size();
    }

    // A size for the window's widgets, measured within the budgets, when
    // they are over at the window's size: the nearest within on the way
    // from the last size found within; else (wider allowed) from the
    // screen's room, wider first and only then taller too; else the largest
    // within on the way from the window's least size. A wider way is not
    // taken again while the window stands under a minimum the hold told
    // (the platform did not give it); none where no end is within.
    std::optional<QSize> SizeWithin(QWidget* window, bool wider)
    {
        const QPointer<QWidget> alive(window);
        const QSize size = window->size();
        Held& held = held_[window];
        const QSize room = RoomOnScreen(window, held).expandedTo(size).boundedTo(held.ownMaximum.expandedTo(size));
        const bool mayGrow = wider && (held.toldMinimum == held.ownMinimum || Fits(held.toldMinimum, size));
        const QSize least = held.ownMinimum.expandedTo(window->minimumSizeHint().boundedTo(size))
                                .expandedTo(QSize(1, 1))
                                .boundedTo(size);
        std::vector<QSize> ends;
        const QSize last = held.lastWithin;
        if (last.isValid() && last != size && (Fits(last, size) || (mayGrow && Fits(last, room) && Fits(size, last))))
            ends.push_back(last);
        if (mayGrow) {
            ends.emplace_back(room.width(), size.height());
            ends.push_back(room);
        }
        ends.push_back(least);
        std::vector<QSize> tried;
        for (const QSize& end : ends) {
            if (end == size || std::find(tried.begin(), tried.end(), end) != tried.end())
                continue;
            tried.push_back(end);
            const bool within = PaintBudgetExceeded(PriceOfPaintingAt(window, end)).isNull();
            if (!Alive(alive))
                return std::nullopt;
            if (within) {
                const std::optional<QSize> nearest = LargestWithinBudgets(window, end, size);
                if (!Alive(alive))
                    return std::nullopt;
                if (nearest)
                    return nearest;
            }
        }
        return std::nullopt;
    }

    bool Resized(QWidget* window, QResizeEvent* event)
    {
        const QSize asked = event->size();
        {
            Held& held = held_[window];
            // Over at every size already: Qt lays it out, as it would any
            // size, and the last line looks again once the tree changes.
            // Within where it was just measured, or every size within a
            // size proven: as Qt lays it out.
            if (!held.lastWithin.isValid() || asked == held.lastWithin || Fits(asked, held.proven)) {
                Unbound(window, held, false);
                return false;
            }
            // Past the bound the platform was told of: the platform's to
            // give (full screen, a manager that ignores the hint), or the
            // application's minimum. Taken without asking again.
            if (held.bound.isValid() && !Fits(asked, held.bound) && Fits(window->maximumSize(), held.toldMaximum)) {
                LayOutWithinBound(window, held);
                return false;
            }
        }
        // Else priced: the application's, or its maximum lifted since (the
        // dialog's fit, a layout that sets its window's largest size).
        const OwnLayoutsAfter ownLayouts(this, window);
        const QPointer<QWidget> alive(window);
        const QString over = PaintBudgetExceeded(PriceOfPaintingAt(window, asked));
        if (!Alive(alive))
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
        if (!Alive(alive))
            return true;
        if (!found) {
            // Grown dearer since it was last found within, even there: laid
            // out as Qt lays it out, the last line looks again as it paints.
            Unbound(window, held_[window], false);
            return false;
        }
        const QSize bound = *found;
        Log(held_[window], bound, over);
        SetBound(window, bound, false);
        // A handler that heard of the bound may have closed the window.
        if (!Alive(alive))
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
            ReadOwn(window, held);
            const QSize room = RoomOnScreen(window, held);
            if (room.isEmpty())
                return;
            whole = room.expandedTo(held.toldMinimum);
            from = held.lastWithin.isValid() && Fits(held.lastWithin, whole) ? held.lastWithin : held.toldMinimum;
            // Nothing to tell where the window can take no size it has not
            // been priced at (a window of fixed size, one as large as its
            // screen).
            if (Fits(whole, held.proven))
                return;
        }
        const OwnLayoutsAfter ownLayouts(this, window);
        const QPointer<QWidget> alive(window);
        const QString over = PaintBudgetExceeded(PriceOfPaintingAt(window, whole));
        if (!Alive(alive))
            return;
        if (over.isNull()) {
            Held& held = held_[window];
            held.bound = QSize();
            held.proven = whole;
            held.lastWithin = held.lastWithin.isValid() && Fits(held.lastWithin, whole) ? held.lastWithin : whole;
            Unbound(window, held, true);
            if (Alive(alive))
                Tell(window, std::nullopt, QSize());
            return;
        }
        const std::optional<QSize> found = LargestWithinBudgets(window, from, whole);
        if (!Alive(alive) || !found)
            return;   // nothing within on the way: the last line looks as the window paints
        const QSize bound = *found;
        Log(held_[window], bound, over);
        SetBound(window, bound, true);
        if (!Alive(alive))
            return;
        if (Fits(window->size(), bound))
            Unbound(window, held_[window], true);
        else
            LayOutWithinBound(window, held_[window]);
    }

    // keepSize: the bound found for a window that has its size already (as
    // it shows, on another screen, for a tree grown dearer), whose maximum
    // never takes it from it: its widgets are laid out within the bound.
    void SetBound(QWidget* window, const QSize& bound, bool keepSize)
    {
        Held& held = held_[window];
        held.room = QSize();
        held.bound = bound;
        held.proven = bound;
        held.lastWithin = bound;
        // Never under the window's minimum, which Qt keeps over a maximum:
        // a window held there lays its widgets out within the bound.
        QSize maximum = bound;
        if (keepSize && window->isVisible())
            maximum = maximum.expandedTo(window->size());
        Tell(window, std::nullopt, maximum);   // Qt resizes a larger window to it, and tells the platform
    }

    // The window larger than the size its widgets stand within: its layout,
    // put out of Qt's reach (Qt would lay it out over the window's whole
    // size), placed within that size at the top left, never past the
    // window's edge.
    void LayOutWithinBound(QWidget* window, Held& held)
    {
        QLayout* layout = window->layout();
        held.bounded = true;
        if (!layout)
            return;
        const Acting acting(this, window);
        layout->setEnabled(false);
        const QSize within = held.room.isValid() ? held.room : held.bound;
        QRect room(QPoint(0, 0), within.boundedTo(window->size()));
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
        if (held.overSize.isValid() && held.overSize == window->size() && !held.reshaped)
            return;
        held.bounded = false;
        held.room = QSize();
        held.moved = true;
        if (QLayout* layout = window->layout()) {
            const Acting acting(this, window);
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
        const auto found = held_.find(window);
        if (!handle || found == held_.end())
            return;
        const QPointer<QWidget> alive(window);
        found->screenSignals[0] = connect(handle, &QWindow::screenChanged, this, [this, alive](QScreen*) {
            if (!Alive(alive))
                return;
            ConnectScreen(alive);
            ScreenChanged(alive);
        });
        ConnectScreen(window);
    }

    void ConnectScreen(QWidget* window)
    {
        const auto found = held_.find(window);
        QScreen* screen = window->windowHandle() ? window->windowHandle()->screen() : nullptr;
        if (found == held_.end() || !screen)
            return;
        for (int i = 1; i < 4; ++i)
            disconnect(found->screenSignals[i]);
        const QPointer<QWidget> alive(window);
        auto again = [this, alive]() {
            if (Alive(alive))
                ScreenChanged(alive);
        };
        found->screenSignals[1] = connect(screen, &QScreen::availableGeometryChanged, this, again);
        found->screenSignals[2] = connect(screen, &QScreen::logicalDotsPerInchChanged, this, again);
        found->screenSignals[3] = connect(screen, &QScreen::physicalDotsPerInchChanged, this, again);
    }

    // Another screen, or its screen another size or density: what the hold
    // told for the screen it had is void. The minimum is given back (a
    // size wider than this screen's room is no room at all), with the size
    // it grew the window to; the widgets laid out within the window's real
    // size, the bound found for this screen, and the last line prices the
    // window as it paints next.
    void ScreenChanged(QWidget* window)
    {
        const QPointer<QWidget> alive(window);
        // Of another density, the platform's window keeps its pixels and Qt
        // gives it another geometry in its own, of which the widget hears
        // nothing: it still stands, and lays its widgets out, at the
        // geometry it had.
        const QRect real = window->windowHandle() ? window->windowHandle()->geometry() : window->geometry();
        QSize ownSize;
        {
            Held& held = held_[window];
            ReadOwn(window, held);
            held.overSize = QSize();
            held.reshaped = true;
            // A window the hold grew for the screen it had, standing at that
            // size still, goes back to its own size (as many of the
            // platform's pixels as it had) with the minimum: the width the
            // old screen's room gave it may be past this one's, or past the
            // place the manager gave it here.
            const QSize heard = window->size();
            if (held.toldMinimum != held.ownMinimum && held.grownFrom.isValid() && held.grownTo == heard &&
                !heard.isEmpty() && real.isValid())
                ownSize = QSize(qRound(static_cast<double>(held.grownFrom.width()) * real.width() / heard.width()),
                                qRound(static_cast<double>(held.grownFrom.height()) * real.height() / heard.height()));
            held.grownFrom = held.grownTo = QSize();
        }
        Tell(window, QSize(), std::nullopt);
        if (!Alive(alive))
            return;
        if (real.isValid() && window->geometry() != real) {
            const Acting acting(this, window);
            window->setGeometry(real);
            if (!Alive(alive))
                return;
        }
        Unbound(window, held_[window], true);
        if (!Alive(alive))
            return;
        Rebound(window);
        if (!Alive(alive))
            return;
        Held& held = held_[window];
        held.moved = true;
        held.reshaped = true;
        // At its own size the last line finds the wider way anew, within
        // this screen's room, and keeps the window on it.
        if (ownSize.isValid() && window->size() != ownSize)
            window->resize(ownSize);
        if (Alive(alive))
            window->update();
    }

    // The bound found again for the window's tree as it stands now: what
    // was proven of an earlier tree or screen is void.
    void Rebound(QWidget* window)
    {
        const auto found = held_.find(window);
        if (found == held_.end())
            return;
        found->proven = found->lastWithin.isValid() && !found->bounded ? found->lastWithin : QSize();
        found->bound = QSize();
        BoundOnScreen(window);
    }

    QHash<QObject*, Held> held_;
    QHash<QObject*, QWidget*> handles_;   // each held window's platform window
    Gate gate_;
    bool checking_ = false;
    QObject* actingOn_ = nullptr;   // the window the hold acts on now
};

} // namespace

void HoldWithinBudgets(QWidget* window)
{
    if (GrowthHold* hold = GrowthHold::Instance())
        hold->Hold(window);
}

} // namespace AUILib
