// What a built dialog will paint, measured before it first paints. A
// form's text says where widgets go only through Qt's rules (a maximum size
// under a minimum one, a form layout's roles and spans, layouts nested in
// widgets nested in layouts, geometries, stretch), and every forecast of
// those rules from the text missed one of them. So the window Qt's builder
// made is laid out as it will show, every layout activated at the size the
// window will have and every widget given its size, and Qt's own sizes are
// priced:
//   - painted area: the square pixels of every widget that will show at
//     all (its parents clip it to nothing otherwise), counted whole and
//     once for each widget: a widget nested in another, or laid over a
//     sibling, paints its area again, and a style draws a button's, a
//     combo box's or a spin box's bevel at the widget's whole size
//     whatever part of it shows (20 push buttons of 4000 by 4000 pixels
//     nested by geometry in a dialog of 800 by 600 took 11.6 s, where the
//     part that shows would take 0.3 s; 127 group boxes of 4000 by 4000 in
//     one cell of a form layout 13 s; 15 spin boxes nested by layouts at
//     3,600 pixels 26 s). Each widget's square pixels are weighed by what
//     its own paint costs per pixel against a combo box's (PaintWeights.h):
//     a view's frame, a group box's or a label is a line or a text around
//     what its children paint, and costs little whatever its size. The
//     dialog itself is not counted (its price is an empty dialog's), nor a
//     plain container that fills no background (a page, a layout's
//     holder), whose paint is empty;
//   Every road by which a widget comes to show is priced: of a stack's
//   pages (a tab widget's), shown one at a time, the dearest, laid out
//   where the current one stands; a scroll area's contents whole, as
//   scrolling brings every part of them into view (but a text, a line or
//   a title there, drawn only where it shows, as much as the viewport
//   shows of it); a splitter's panes at
//   the dearest way a drag of its handles shares its room (each pane in
//   turn at its largest, the others at their least);
//   - arrows: the square pixels of every shown tool button's arrow, which
//     is drawn scaled to the square it has, anew at every paint (one of
//     4000 by 4000 pixels took 8 s and 344 MB). Alone on its button it has
//     the button's square; beside or under a text, the icon's room;
//   - scaled pictures: the square pixels of every shown label that scales
//     its picture to its size, smoothly at every resize (one of 4096 by
//     4096 pixels took 1.9 s and 193 MB, thirty nested 2 GB).
// The painted area's budget is what the dearest widget per pixel, a combo
// box, costs at the largest extent: one of 4000 by 4000 pixels takes 1.1 s
// of processor time beyond its dialog and 125 MB (a push button 0.4 s, a
// spin box 0.5 s, a label or a group box a few milliseconds; release
// build); smaller widgets cost less per pixel. A real dialog of a few
// hundred pixels, nested a few deep, uses a few percent of it (the forms'
// tests print the use of the library's own). The price is taken at the
// screen at hand: a window is cut to the screen's free area when built.
//
// A window grows after it is built: the user resizes or maximises it, the
// dialog fits one led by a scroll area to its contents. Its bound is priced
// and told to the platform before it paints there (WindowGrowthHold.h): a
// size is measured laid out there, the window itself untouched, no handler
// told and no scroll value moved, for the largest size within the budgets.
#pragma once

#include <optional>

#include <QSize>
#include <QString>

class QWidget;

namespace AUILib {

constexpr long long kBudgetPaintedArea = 4096LL * 4096;
constexpr long long kBudgetArrowArea = 1024 * 1024;
constexpr long long kBudgetScaledArea = 2 * 1024 * 1024;

struct PaintPrice {
    QSize shownAt;              // the window's size as laid out
    long long paintedArea = 0;  // square pixels, each widget that paints them counted
    long long arrowArea = 0;    // square pixels of tool button arrows
    long long scaledArea = 0;   // square pixels of pictures scaled to their labels
};

// Lays out window, built and not yet shown, as showing it will: polished,
// at the size it will show at (its own, or the size it adjusts to), every
// layout in it activated from the window down and every widget told its
// size. Nothing is painted and the window stays hidden; showing it later
// lays it out again at no extra cost.
void LayOutAsShown(QWidget* window);

// What window, laid out by LayOutAsShown, will paint when shown.
PaintPrice PriceOfPainting(QWidget* window);

// What window paints as its widgets stand laid out now, about to be
// painted: only what shows (the current page, each splitter's panes where
// they stand), no widget laid out anew. Never over PriceOfPainting at the
// same layout.
PaintPrice PriceOfPaintingAsLaidOut(QWidget* window);

// What window will paint when it has size: laid out there for the price,
// then laid out again where its widgets stood.
PaintPrice PriceOfPaintingAt(QWidget* window, const QSize& size);

// The largest size on the line from from, within the budgets, to to
// that is within them, to the pixel, measured at each size tried; window
// is left laid out at its size. A window of many long texts in many
// splitter panes takes a fair part of a second to measure at a size, so
// the search stops trying sizes once it has taken a bounded processor
// time (and tries one at the least): it then answers the largest size it
// measured within the budgets. It answers only sizes it measured: to is
// measured first (the answer where it is within after all), from is
// measured when no other size was found within, and where from is over
// too (the window's tree grew dearer since), it answers none.
std::optional<QSize> LargestWithinBudgets(QWidget* window, const QSize& from, const QSize& to);

// As above, trying sizes for allowanceSeconds of processor time at most.
std::optional<QSize> LargestWithinBudgets(QWidget* window, const QSize& from, const QSize& to,
                                          double allowanceSeconds);

// Whether a window is being laid out at a size it only may take, to price
// it: the application's handlers are not told of that layout.
bool LaidOutForPrice();

// How far price goes into its budgets: the largest share of any, 1 at a
// budget's edge, and over 1 past one.
double ShareOfBudgets(const PaintPrice& price);

// Which part of price is over its budget, named with both figures for a
// log, or a null text.
QString PaintBudgetExceeded(const PaintPrice& price);

} // namespace AUILib
