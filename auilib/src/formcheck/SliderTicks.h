// How far apart a slider's tick marks are drawn. Qt's styles step one tick
// per interval across the whole range, so a wide range with a fine interval
// costs seconds to minutes at every paint; the groove cannot show more ticks
// than it has pixels anyway.
#pragma once

class QStyleOptionSlider;

namespace AUILib {

// The interval Qt's styles step option's ticks by over a groove of
// available pixels: the tick interval, else the single step, or the page
// step when the single step spans less than 3 pixels; at least 1. Their own
// choice, so that few ticks stay where they put them.
long long StyleTickInterval(const QStyleOptionSlider& option, int available);

// The tick interval to draw option with over a groove of available pixels:
// option's own while the ticks are no more than the pixels (each where Qt
// puts it), else the smallest multiple of the interval the styles step by
// that leaves no more ticks than pixels, so the ticks drawn are some of
// Qt's, evenly spread.
int DrawnTickInterval(const QStyleOptionSlider& option, int available);

// The ticks a slider over [minimum, maximum] shows as Qt's styles step them,
// the first at the minimum: one per tick interval, or with no interval one
// per page step (1 for none). With no interval the styles take the single
// step instead where it spans 3 pixels of the groove or more, which is no
// more ticks than a third of the groove's pixels: those are counted by the
// groove, not here. Counted without overflow over the whole int range.
long long SliderTickCount(int minimum, int maximum, int tickInterval, int pageStep);

} // namespace AUILib
