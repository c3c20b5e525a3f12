// A dialog's window is priced when it is built, at the size it shows at; it
// takes other sizes later: the user resizes or maximises it, the
// application or the dialog's fit resizes it. Each size it is given is
// priced before anything is laid out or painted at it (FormPaintPrice.h):
// over a budget, the window takes the largest size within the budgets on
// the way from its last size within them to the one asked, and one line is
// logged. The application hears of that size only; the one asked is never
// laid out for it. A user dragging the window's edge past that size sees
// the window stop there.
#pragma once

class QWidget;

namespace AUILib {

// Holds window, priced within the budgets at its size, within them at every
// size it takes from now on, for as long as it lives.
void HoldWithinBudgets(QWidget* window);

} // namespace AUILib
