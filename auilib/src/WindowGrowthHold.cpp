#include "WindowGrowthHold.h"

#include "FormPaintPrice.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QResizeEvent>
#include <QWidget>

namespace AUILib {

namespace {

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
        held_.insert(window, Held{window->size(), false});
        // The key only: the window is gone when this runs.
        connect(window, &QObject::destroyed, this, [this, window]() { held_.remove(window); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Resize)
            return false;
        const QSize asked = static_cast<QResizeEvent*>(event)->size();
        // The size the hold is giving the window, priced already; any other
        // (a handler's, while it is given) is priced as every one is.
        if (watched == giving_ && asked == given_)
            return false;
        const auto found = held_.find(watched);
        if (found == held_.end())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        const QString over = PaintBudgetExceeded(PriceOfPaintingAt(window, asked));
        if (over.isNull()) {
            found->within = asked;
            return false;
        }
        const QSize held = LargestWithinBudgets(window, found->within, asked);
        if (!found->logged) {
            found->logged = true;
            qWarning("AUILib: window held at %d by %d pixels: %s", held.width(), held.height(), qPrintable(over));
        }
        found->within = held;
        const QPointer<QWidget> alive(window);
        const bool shown = window->isVisible();
        QObject* const wasGiving = giving_;
        const QSize wasGiven = given_;
        giving_ = window;
        // As Qt gives it: never under the window's minimum (priced when it
        // was built), so never asked again.
        given_ = held.expandedTo(window->minimumSize()).boundedTo(window->maximumSize());
        window->resize(held);
        // A window not shown yet hears of its size as it shows, now: the
        // size asked, which it heard of in its place, is not its own.
        if (alive && !shown) {
            QResizeEvent resized(window->size(), static_cast<QResizeEvent*>(event)->oldSize());
            QCoreApplication::sendEvent(window, &resized);
        }
        giving_ = wasGiving;
        given_ = wasGiven;
        // The size asked is no longer the window's: nothing is laid out for it.
        return true;
    }

private:
    using QObject::QObject;

    struct Held {
        QSize within;   // the last size the window took within the budgets
        bool logged;
    };
    QHash<QObject*, Held> held_;
    QObject* giving_ = nullptr;   // the window the hold is giving a size, and the size
    QSize given_;
};

} // namespace

void HoldWithinBudgets(QWidget* window)
{
    if (GrowthHold* hold = GrowthHold::Instance())
        hold->Hold(window);
}

} // namespace AUILib
