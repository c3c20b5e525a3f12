/*
 * Drives the manager's state changes and the user's corner drags on the probe's window, each
 * command one step handed to ActionSteps' Settle, which waits for the window to settle.
 * ToStateAndBack adds a state, calls Watch while it holds, then removes it and reports the size
 * the window comes back to. The drags share one CornerDrag, which tries the grip first and
 * switches to Alt with the right button when that first drag changed nothing.
 */
#include "WindowActions.h"

#include "ManagerActions.h"

#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <functional>

namespace window_actions {

namespace {

// Drags of the frame's bottom right corner: by the corner's grip, or else,
// when the first drag by the grip resized nothing, by Alt and the right
// button from just inside the window's corner (openbox resizes from the
// corner nearest the pointer).
class CornerDrag {
public:
    explicit CornerDrag(ActionSteps& steps) : steps_(steps) {}

    // One drag, from the corner to where target puts it.
    QString To(const std::function<QPoint(const QPoint& from)>& target)
    {
        QWidget* window = steps_.Window();
        const QSize before = window->size();
        auto drag = [&]() {
            const QPoint from = Start();
            return manager_actions::Drag(from, target(from), altRight_);
        };
        QString failure = steps_.Settle(drag);
        // The fallback is tried only on the first drag, and only when it succeeded yet left the
        // size unchanged; later drags keep the chosen way even if they resize nothing.
        if (failure.isNull() && !chosen_ && window->size() == before) {
            altRight_ = true;
            failure = steps_.Settle(drag);
        }
        chosen_ = true;
        return failure;
    }

    QString How() const { return altRight_ ? QStringLiteral("alt") : QStringLiteral("grip"); }

private:
    QPoint Start() const
    {
        QWidget* window = steps_.Window();
        // With Alt the pointer starts 4 pixels inside the window's bottom right, mapped to screen
        // coordinates; with the grip, at the frame's bottom right corner.
        return altRight_ ? window->mapToGlobal(QPoint(window->width() - 4, window->height() - 4))
                         : window->frameGeometry().bottomRight();
    }

    ActionSteps& steps_;
    bool altRight_ = false;
    bool chosen_ = false;
};

} // namespace

QString ToStateAndBack(ActionSteps& steps, const QString& state, QString* restored)
{
    QWidget* window = steps.Window();
    QString failure =
        steps.Settle([&]() { return manager_actions::ChangeState(window, QStringLiteral("add,") + state); });
    if (!failure.isNull())
        return failure;
    steps.Watch();
    failure = steps.Settle([&]() { return manager_actions::ChangeState(window, QStringLiteral("remove,") + state); });
    *restored = SizeText(window->size());
    return failure;
}

QString DragOutBackOut(ActionSteps& steps, QString* how)
{
    QWidget* window = steps.Window();
    const QSize screen = window->screen()->geometry().size();
    const QPoint far(screen.width() - 2, screen.height() - 2);
    CornerDrag drag(steps);
    QString failure = drag.To([&](const QPoint&) { return far; });
    if (failure.isNull()) {
        const QRect frame = window->frameGeometry();
        // The midpoint of the frame's corners, e.g. a frame from 0,0 to 1919,1079 gives 959,539.
        const QPoint halfway = frame.topLeft() + (frame.bottomRight() - frame.topLeft()) / 2;
        failure = drag.To([&](const QPoint&) { return halfway; });
    }
    if (failure.isNull())
        failure = drag.To([&](const QPoint&) { return far; });
    *how = drag.How();
    return failure;
}

QString DragNarrower(ActionSteps& steps, int width, QString* how)
{
    QWidget* window = steps.Window();
    CornerDrag drag(steps);
    // The corner moves left by the excess width, e.g. 1900 wide narrowed to 1530 moves it 370
    // pixels, its y kept.
    const QString failure =
        drag.To([&](const QPoint& from) { return QPoint(from.x() - (window->width() - width), from.y()); });
    *how = drag.How();
    return failure;
}

} // namespace window_actions
