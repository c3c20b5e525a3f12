#include "FormPaintPrice.h"

#include "FormBudget.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QRect>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace AUILib {

namespace {

// Whether widget shows with its parent: not a window of its own (a combo
// box's popup), nor hidden by the form or by the widget that holds it (a
// page not current).
bool ShowsWithParent(const QObject* child)
{
    if (!child->isWidgetType())
        return false;
    const auto* widget = static_cast<const QWidget*>(child);
    return !widget->isWindow() && !widget->isHidden();
}

// A page of a stacked widget (a tab widget's among them): hidden while
// another is current, and shown when the user picks it.
bool IsPage(const QObject* child)
{
    const auto* stack = qobject_cast<const QStackedWidget*>(child->parent());
    return stack && child->isWidgetType() && !static_cast<const QWidget*>(child)->isWindow() &&
           stack->indexOf(const_cast<QWidget*>(static_cast<const QWidget*>(child))) >= 0;
}

// The contents of a scroll area, which scrolling brings into view whole.
bool IsScrolledContents(const QWidget* widget)
{
    const QWidget* viewport = widget->parentWidget();
    const auto* area = qobject_cast<const QScrollArea*>(viewport ? viewport->parentWidget() : nullptr);
    return area && area->widget() == widget;
}

long long Area(const QRect& rect) { return static_cast<long long>(rect.width()) * rect.height(); }

// A plain widget paints nothing of its own unless it fills its background
// or a style sheet gives it one (the sheet's style then marks it).
bool PaintsItself(const QWidget* widget)
{
    return widget->metaObject() != &QWidget::staticMetaObject || widget->autoFillBackground() ||
           widget->testAttribute(Qt::WA_StyledBackground);
}

// The side of the square a tool button's arrow is drawn in, as the style
// places it: alone, in the whole button; beside or under a text, in the
// icon's room and the button's height or width; not at all beside a text
// only.
long long ArrowSide(const QToolButton* button)
{
    if (button->arrowType() == Qt::NoArrow)
        return 0;
    Qt::ToolButtonStyle style = button->toolButtonStyle();
    if (style == Qt::ToolButtonFollowStyle)
        style = static_cast<Qt::ToolButtonStyle>(button->style()->styleHint(QStyle::SH_ToolButtonStyle, nullptr, button));
    const QSize size = button->size();
    const QSize icon = button->iconSize();
    switch (style) {
    case Qt::ToolButtonTextOnly:
        return 0;
    case Qt::ToolButtonTextBesideIcon:
        return std::min(std::min(icon.width() + 4, size.width()), size.height());
    case Qt::ToolButtonTextUnderIcon:
        return std::min(std::min(icon.height() + 4, size.height()), size.width());
    default:
        return std::min(size.width(), size.height());
    }
}

// Every widget below window that will show, and every page of a stack,
// laid out from the window down: each once its parent has placed it, its
// layout activated at its size, then told its size, which is when the
// widgets that place their parts themselves (a scroll area's viewport and
// bars, a tab widget's bar and pages, a splitter's panes) place them.
// Which parts show is read only then: a scroll bar shows when the contents
// need it.
void LayOutBelow(QWidget* window)
{
    std::vector<QWidget*> pending;
    auto pushChildren = [&pending](const QWidget* parent) {
        const QObjectList& children = parent->children();
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            if (ShowsWithParent(*child))
                pending.push_back(static_cast<QWidget*>(*child));
        }
    };
    pushChildren(window);
    while (!pending.empty()) {
        QWidget* widget = pending.back();
        pending.pop_back();
        if (QLayout* layout = widget->layout())
            layout->activate();
        // A tab widget places its bar and its pages only while it is
        // shown: it is marked so for the moment it is told its size.
        const bool tabs = qobject_cast<QTabWidget*>(widget) != nullptr;
        if (tabs)
            widget->setAttribute(Qt::WA_WState_Visible, true);
        QResizeEvent resized(widget->size(), QSize());
        QCoreApplication::sendEvent(widget, &resized);
        if (tabs)
            widget->setAttribute(Qt::WA_WState_Visible, false);
        // A scroll area shows or hides its bars in a call it queues to
        // itself when their ranges change: only its own queue is run.
        if (qobject_cast<QAbstractScrollArea*>(widget))
            QCoreApplication::sendPostedEvents(widget, QEvent::MetaCall);
        pushChildren(widget);
        // The pages not current are laid out where the current one stands,
        // as they will be when picked.
        if (auto* stack = qobject_cast<QStackedWidget*>(widget)) {
            const QWidget* current = stack->currentWidget();
            const QRect at = current ? current->geometry() : stack->contentsRect();
            for (QObject* child : stack->children()) {
                if (IsPage(child) && !ShowsWithParent(child)) {
                    auto* page = static_cast<QWidget*>(child);
                    page->setGeometry(at);
                    pending.push_back(page);
                }
            }
        }
    }
}

} // namespace

void LayOutAsShown(QWidget* window)
{
    // As showing does: polished first (a sheet's sizes count), the window's
    // layout activated (which may raise its minimum and so its size), then
    // the size it shows at: its own if it was given one, else the size it
    // adjusts to.
    window->ensurePolished();
    const bool ownSize = window->testAttribute(Qt::WA_Resized);
    // Laying out the widgets may change what the window needs (a table
    // that shows a bar asks for its room): until its size holds, a few
    // rounds, the last as showing will find it.
    for (int round = 0; round < 3; ++round) {
        const QSize before = window->size();
        if (QLayout* layout = window->layout()) {
            // The window itself is not told of a new size: that is the
            // application's news (a handler may hear of it); its layout is
            // simply laid out again.
            layout->invalidate();
            layout->activate();
        }
        if (!ownSize) {
            window->adjustSize();
            // Not a size of its own: showing adjusts it again, to whatever
            // the application has changed by then.
            window->setAttribute(Qt::WA_Resized, false);
        }
        if (round > 0 && window->size() == before)
            break;
        if (QLayout* layout = window->layout()) {
            layout->invalidate();
            layout->activate();
        }
        // Three times: a scroll area learns its contents' size only once
        // they are laid out, below it, and shows or hides its bars on the
        // next pass; a bar shown takes room the other may then need.
        for (int pass = 0; pass < 3; ++pass)
            LayOutBelow(window);
    }
}

namespace {

void PriceShown(const QWidget* widget, const QPoint& origin, const QRect& visible, PaintPrice& price);

// child, of a widget standing at origin in the window and showing within
// visible there, with all it shows.
void PriceChild(const QWidget* child, const QPoint& origin, const QRect& visible, PaintPrice& price)
{
    const QRect at = child->geometry().translated(origin);
    const QRect part = IsScrolledContents(child) ? at : at & visible;
    if (!part.isEmpty())
        PriceShown(child, at.topLeft(), part, price);
}

void PriceShown(const QWidget* widget, const QPoint& origin, const QRect& visible, PaintPrice& price)
{
    // A widget that shows at all is painted whole: a style draws a
    // button's, a combo box's or a spin box's bevel, and an arrow or a
    // scaled picture is made, at the widget's whole size, whatever part of
    // it its parents show.
    if (PaintsItself(widget))
        price.paintedArea += Area(widget->rect());
    if (const auto* button = qobject_cast<const QToolButton*>(widget)) {
        const long long side = ArrowSide(button);
        price.arrowArea += side * side;
    } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->hasScaledContents() && !label->pixmap(Qt::ReturnByValue).isNull())
            price.scaledArea += Area(label->contentsRect());
    }
    // Of a stack's pages, shown one at a time, the dearest counts.
    PaintPrice dearestPage;
    for (const QObject* child : widget->children()) {
        if (IsPage(child)) {
            PaintPrice page;
            PriceChild(static_cast<const QWidget*>(child), origin, visible, page);
            dearestPage.paintedArea = std::max(dearestPage.paintedArea, page.paintedArea);
            dearestPage.arrowArea = std::max(dearestPage.arrowArea, page.arrowArea);
            dearestPage.scaledArea = std::max(dearestPage.scaledArea, page.scaledArea);
        } else if (ShowsWithParent(child)) {
            PriceChild(static_cast<const QWidget*>(child), origin, visible, price);
        }
    }
    price.paintedArea += dearestPage.paintedArea;
    price.arrowArea += dearestPage.arrowArea;
    price.scaledArea += dearestPage.scaledArea;
}

} // namespace

PaintPrice PriceOfPainting(QWidget* window)
{
    PaintPrice price;
    price.shownAt = window->size();
    for (const QObject* child : window->children()) {
        if (ShowsWithParent(child))
            PriceChild(static_cast<const QWidget*>(child), QPoint(0, 0), window->rect(), price);
    }
    return price;
}

QString PaintBudgetExceeded(const PaintPrice& price)
{
    // The dearer kinds of paint first, to name what made a form dear.
    const QString over = FirstPartOverBudget({
        {price.arrowArea, kBudgetArrowArea, "square pixels of tool button arrows"},
        {price.scaledArea, kBudgetScaledArea, "square pixels of pictures scaled to their labels"},
        {price.paintedArea, kBudgetPaintedArea,
         "square pixels painted by the dialog's widgets (each widget over another counted again)"},
    });
    if (over.isNull())
        return over;
    return over + QStringLiteral(" at %1 by %2 pixels").arg(price.shownAt.width()).arg(price.shownAt.height());
}

} // namespace AUILib
