// How far apart a slider's tick marks are drawn. Qt's styles step one tick
// per interval across the whole range, so a wide range with a fine interval
// costs seconds to minutes at every paint; the groove cannot show more ticks
// than it has pixels anyway.
#pragma once

class QStyleOptionSlider;

namespace AUILib {

// The tick interval to draw option with over a groove of available pixels:
// option's own while the ticks are no more than the pixels (each where Qt
// puts it), else the smallest multiple of the interval the styles step by
// that leaves no more ticks than pixels, so the ticks drawn are some of
// Qt's, evenly spread.
int DrawnTickInterval(const QStyleOptionSlider& option, int available);

} // namespace AUILib
