// A dialog's window is priced when it is built, at the size it shows at; it
// takes other sizes later: the user drags, maximises or makes it full
// screen, the application or the dialog's fit resizes it. The window system
// sizes a window before the application hears of it, and a window manager
// answers a resize it does not like with its own size again, so the bound is
// told to the platform before it acts: as the window shows, and when its
// screen changes (another screen, another size or density), what it would
// paint at the whole free area of its screen is priced (FormPaintPrice.h);
// over a budget, the largest size within them on the way there becomes the
// window's maximum size, which Qt hands on to the platform (size hints for a
// window manager), so that a maximise, a drag or the application's resize
// stops there. A window within the budgets at its screen's whole size gets
// no maximum.
//
// A size past the sizes priced so far (a resize larger than the screen) is
// priced before it is laid out, and over a budget sets the maximum the same
// way. Where the platform still gives a size past the bound (full screen, a
// window manager that ignores the hint), the window takes it without asking
// again, and its widgets are laid out within the bound at its top left; the
// rest shows the window's background. One line is logged per window.
//
// Before each paint after something in the window moved, the layouts the
// change asked for are done and what the window will paint is priced as
// its widgets stand. A tree grown dearer since (a long text, a larger font,
// a page picked after a narrowing) is laid out within a size measured
// within the budgets: the nearest within on the way from the last size
// found within, or from the room its screen gives it (a wrapped text is
// cheaper wider: wider first, taller only where the layout needs it; the
// window is given that size as its minimum, grows to it at once and is
// moved back onto its screen), or from its least size (more widgets are
// cheaper smaller: its widgets stand within that size at its top left,
// the window keeps its size, and its maximum is the size it has). Where no size
// it may take is within, the window is laid out as Qt lays it out, at the
// size it has, said once, and no size is looked for again until its tree
// changes. A window is never laid out again at the size just found over,
// its widgets never past its edge, and it is never taken from the size its
// user or application gave it because its tree grew: after any change it
// comes to rest.
//
// What the hold tells the platform follows the tree and the screen as they
// stand: the application's own minimum and maximum are kept beside what
// the hold told in their place, and given back when the tree no longer
// needs it (the application's change made it clearly cheaper, it is within
// at the window's own size again, or it is over at every size), and on
// another screen, or its screen resized or of another density, the minimum
// is given back with the size it grew the window to (the size it had
// before, in the platform's pixels), the widgets laid out within the
// window's real size (of another density, Qt gives the platform's window
// another size in its own pixels and tells the widget nothing), and the
// bound and the wider way found anew for that screen.
#pragma once

class QWidget;

namespace AUILib {

// Holds window, priced within the budgets at its size, within them at every
// size it takes from now on, for as long as it lives.
void HoldWithinBudgets(QWidget* window);

} // namespace AUILib
