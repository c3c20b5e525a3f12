// What the window manager and a user do to the probe's window, each
// command a step waited on until the window settles. A null text is
// success; else it says what failed.
#pragma once

#include "ActionSteps.h"

#include <QString>

namespace window_actions {

// The manager puts the window in state as wmctrl words it
// ("maximized_vert,maximized_horz", "fullscreen"), the window is watched
// there, and the state is taken away again; restored is the size it comes
// back to.
QString ToStateAndBack(ActionSteps& steps, const QString& state, QString* restored);

// The frame's corner dragged out to the screen's corner, back halfway to
// the frame's other corner and out again; how says by what ("grip" or
// "alt").
QString DragOutBackOut(ActionSteps& steps, QString* how);

// The frame's right edge dragged straight in (by its corner, the height
// kept) until the window is width pixels wide.
QString DragNarrower(ActionSteps& steps, int width, QString* how);

} // namespace window_actions
