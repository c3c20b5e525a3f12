#include "CheckOutline.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QWidget>

namespace AUILib {

bool IsDarkPalette(const QPalette& palette)
{
    return palette.color(QPalette::Text).lightness() > palette.color(QPalette::Base).lightness();
}

namespace {

// `tenths` tenths of the way from the background (Base) to the text.
QColor TowardText(const QPalette& palette, int tenths)
{
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    const auto toward = [tenths](int from, int to) { return from + (to - from) * tenths / 10; };
    return QColor(toward(base.red(), text.red()), toward(base.green(), text.green()),
                  toward(base.blue(), text.blue()));
}

// Draws an outline with `pen` only on a dark palette, where the style's own
// is too faint; the painter is left as it was.
template <typename Draw>
void DrawOutline(QPainter& painter, const QRect& box, const QPalette& palette, bool antialiased,
                 const QColor& pen, Draw draw)
{
    if (box.isEmpty() || !IsDarkPalette(palette))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen);
    draw();
    painter.restore();
}

} // namespace

QColor CheckOutlineColour(const QPalette& palette) { return TowardText(palette, 4); }

void DrawCheckOutline(QPainter& painter, const QRect& box, const QPalette& palette)
{
    DrawOutline(painter, box, palette, false, CheckOutlineColour(palette),
                [&] { painter.drawRect(box.adjusted(0, 0, -1, -1)); });
}

void DrawRadioOutline(QPainter& painter, const QRect& box, const QPalette& palette)
{
    // The style's ring on a light palette is darker than a box's outline
    // (150 against 140 percent of the window), and antialiased: so half way.
    DrawOutline(painter, box, palette, true, TowardText(palette, 5), [&] {
        // Where the style puts its own ring.
        const QPointF centre = box.center() + QPoint(1, 1);
        const qreal radius = (box.width() + (box.width() + 1) % 2) / 2.0 - 1;
        painter.drawEllipse(centre, radius, radius);
    });
}

void DrawItemCheckOutline(QPainter& painter, const QStyleOptionViewItem& option)
{
    if (!(option.features & QStyleOptionViewItem::HasCheckIndicator))
        return;
    if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange))
        return;
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    DrawCheckOutline(painter, style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, widget),
                     option.palette);
}

} // namespace AUILib
