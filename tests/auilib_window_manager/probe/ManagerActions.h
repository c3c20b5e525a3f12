// What a user and a window manager do to a window, asked on the window's
// display with wmctrl and xdotool. Each command runs to its end while the
// event loop goes on: the window answers the manager meanwhile, as it does
// when a user acts. A null text is success; else it says what failed.
#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

class QWidget;

namespace manager_actions {

QString Run(const QString& program, const QStringList& arguments, int timeoutMs = 30000);

// A change of the window's state as wmctrl words it, e.g.
// "add,maximized_vert,maximized_horz" or "remove,fullscreen".
QString ChangeState(QWidget* window, const QString& change);

// Moves the window's frame to the screen's top left corner.
QString MoveToTopLeft(QWidget* window);

// Moves the window's frame's top left corner to a point of the screen.
QString MoveTo(QWidget* window, const QPoint& to);

// A drag with the pointer from one point to another in small steps, holding
// the first button (on a frame's grip) or Alt and the right button (the
// manager's resize from anywhere on the window).
QString Drag(const QPoint& from, const QPoint& to, bool altRightButton);

} // namespace manager_actions
