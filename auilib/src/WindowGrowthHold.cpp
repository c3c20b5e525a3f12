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
        if (event->type() != QEvent::Resize || holding_)
            return false;
        const auto found = held_.find(watched);
        if (found == held_.end())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        const QSize asked = static_cast<QResizeEvent*>(event)->size();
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
        holding_ = true;
        window->resize(held);
        // A window not shown yet hears of its size as it shows, now: the
        // size asked, which it heard of in its place, is not its own.
        if (alive && !shown) {
            QResizeEvent resized(window->size(), static_cast<QResizeEvent*>(event)->oldSize());
            QCoreApplication::sendEvent(window, &resized);
        }
        holding_ = false;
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
    bool holding_ = false;
};

} // namespace

void HoldWithinBudgets(QWidget* window)
{
    if (GrowthHold* hold = GrowthHold::Instance())
        hold->Hold(window);
}

} // namespace AUILib
