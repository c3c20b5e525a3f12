/*
 * Works out slider tick spacing as Qt's styles step it, counts ticks over any int range without
 * overflow, and widens the drawn interval to a multiple of the styles' step so the groove never
 * gets more ticks than pixels.
 */
#include "SliderTicks.h"

#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <climits>

namespace AUILib {

long long StyleTickInterval(const QStyleOptionSlider& option, int available)
{
    int interval = option.tickInterval;
    if (interval <= 0) {
        interval = option.singleStep;
        // A single step under 3 pixels apart falls back to the page step.
        if (QStyle::sliderPositionFromValue(option.minimum, option.maximum, interval, available) -
                QStyle::sliderPositionFromValue(option.minimum, option.maximum, 0, available) <
            3)
            interval = option.pageStep;
    }
    return interval <= 0 ? 1 : interval;
}

long long SliderTickCount(int minimum, int maximum, int tickInterval, int pageStep)
{
    const long long range = std::max(0LL, static_cast<long long>(maximum) - minimum);
    const long long step = tickInterval > 0 ? tickInterval : pageStep > 0 ? pageStep : 1;
    // E.g. 0..10 with interval 3 gives 10/3+1 = 4 ticks (0, 3, 6, 9).
    return range / step + 1;
}

int DrawnTickInterval(const QStyleOptionSlider& option, int available)
{
    const long long range = static_cast<long long>(option.maximum) - option.minimum;
    const long long step = StyleTickInterval(option, available);
    const long long spaces = range / step;   // ticks after the first
    const long long pixels = std::max(available, 1);
    if (spaces <= pixels)
        return option.tickInterval;
    // Rounds spaces/pixels up, e.g. 1000 spaces over 100 pixels with step 1 gives interval 10.
    const long long widened = step * ((spaces + pixels - 1) / pixels);
    // Past INT_MAX, keeps the largest multiple of step that fits.
    return static_cast<int>(widened <= INT_MAX ? widened : INT_MAX / step * step);
}

} // namespace AUILib
