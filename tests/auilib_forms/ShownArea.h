// What a window paints as it stands, counted plainly for the tests to set
// beside the library's price: the square pixels of every widget that shows
// now, each weighed by what its paint costs.
#pragma once

#include "PaintWeights.h"

#include <QWidget>

inline long long ShownArea(const QWidget* window)
{
    long long area = 0;
    for (const QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->isVisible() && !widget->isWindow())
            area += (static_cast<long long>(widget->width()) * widget->height() * AUILib::PaintWeightOf(widget) +
                     AUILib::kPaintWeightScale - 1) /
                    AUILib::kPaintWeightScale;
    }
    return area;
}
