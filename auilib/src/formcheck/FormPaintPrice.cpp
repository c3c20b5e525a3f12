#include "FormPaintPrice.h"

#include "ChildDialogQt.h"
#include "FormBudget.h"
#include "PaintWeights.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QHash>
#include <QHeaderView>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QResizeEvent>
#include <QSet>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <utility>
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

// How many are laying a window out at a size it only may take, to price it.
int pricingLayouts = 0;

// The size of the viewport of the scroll area whose contents the walk is
// in, if any: at any position of its bars, a widget there that paints only
// the part being painted costs no more than the viewport shows of it.
QSize scrolledViewport;

// The viewport of a scroll area stands for the walk below its contents.
class InScrolledContents {
public:
    explicit InScrolledContents(const QWidget* contents) : before_(scrolledViewport)
    {
        const QSize viewport = contents->parentWidget()->size();
        scrolledViewport = before_.isValid() ? viewport.boundedTo(before_) : viewport;
    }
    ~InScrolledContents() { scrolledViewport = before_; }
    InScrolledContents(const InScrolledContents&) = delete;
    InScrolledContents& operator=(const InScrolledContents&) = delete;

private:
    QSize before_;
};

// Whether a price counts only what is laid out now (the current page, each
// splitter's panes as they stand), as it is about to be painted.
bool pricingAsLaidOut = false;

// The panes of a window's splitters while the window is priced. A pane is
// priced at each size a drag can give it, so the sizes its splitter passes
// through on the way (the room a size tried gives the splitter, a pane
// around it at its largest) are never priced: a held pane is not laid out
// there, by Qt or by the price's own walk. Each pane is laid out where a
// price needs it, and all of them where they stood once the price is
// taken. A word-wrapped text is laid out anew at each width it is given, a
// few milliseconds for a long one in several scripts, so this is most of
// what a price costs.
// A held pane does not hear of its size: its layout, which hears of it
// before the pane's own filters, is set aside, and the pane's filter keeps
// the news from the pane itself (a splitter, a scroll area, a tab widget
// place their parts as they hear of it). (A filter of the application's
// would do both, but one put in while the application's filters are being
// run, as a price taken as a window shows is, has the filter that runs
// run again.)
class HeldPanes : public QObject {
public:
    explicit HeldPanes(const QWidget* window)
    {
        // A price taken while another is under way lays its panes out as
        // the other does.
        if (active_)
            return;
        for (QSplitter* splitter : window->findChildren<QSplitter*>()) {
            splitters_.emplace_back(splitter, splitter->sizes());
            for (int i = 0; i < splitter->count(); ++i) {
                QWidget* pane = splitter->widget(i);
                if (panes_.contains(pane))
                    continue;
                panes_.insert(pane, Pane{pane, pane->layout() && pane->layout()->isEnabled()});
                pane->installEventFilter(this);
                Hold(pane);
            }
        }
        if (!panes_.isEmpty())
            active_ = this;
    }
    ~HeldPanes() override { Release(); }
    HeldPanes(const HeldPanes&) = delete;
    HeldPanes& operator=(const HeldPanes&) = delete;

    // The hold of the outermost price under way, if it holds panes.
    static HeldPanes* Active() { return active_; }
    static bool IsHeld(const QObject* widget) { return active_ && active_->held_.contains(widget); }
    // Whether pane is one of the panes it holds, or held when it began.
    bool Holds(const QObject* pane) const { return panes_.contains(pane); }

    // Lets everything be laid out as Qt lays it out again.
    void Release()
    {
        if (active_ != this)
            return;
        active_ = nullptr;
        for (const Pane& pane : panes_) {
            if (!pane.widget)
                continue;
            pane.widget->removeEventFilter(this);
            if (QLayout* layout = pane.widget->layout())
                layout->setEnabled(pane.layoutEnabled);
        }
        held_.clear();
        panes_.clear();
    }

    // pane laid out at geometry, its splitters inside sharing their room as
    // they did when the price began (a splitter resized shares it anew, and
    // not always back as it was), the panes inside held.
    void LayOutPane(QWidget* pane, const QRect& geometry);

    // The panes laid out for the price outside any other: where each stood.
    std::vector<std::pair<QPointer<QWidget>, QRect>> moved;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return event->type() == QEvent::Resize && held_.contains(watched);
    }

private:
    void Hold(QWidget* pane)
    {
        held_.insert(pane);
        if (QLayout* layout = pane->layout())
            layout->setEnabled(false);
    }
    void Free(QWidget* pane)
    {
        held_.remove(pane);
        if (QLayout* layout = pane->layout())
            layout->setEnabled(panes_.value(pane).layoutEnabled);
    }

    struct Pane {
        QPointer<QWidget> widget;
        bool layoutEnabled = false;
    };

    static HeldPanes* active_;
    QSet<const QObject*> held_;
    QHash<const QObject*, Pane> panes_;
    std::vector<std::pair<QPointer<QSplitter>, QList<int>>> splitters_;
    int depth_ = 0;   // panes laid out around the one being laid out

    friend class LaidOutPane;
};

HeldPanes* HeldPanes::active_ = nullptr;

// Lays widget out at its size: its layout activated, then told its size,
// which is when the widgets that place their parts themselves (a scroll
// area's viewport and bars, a tab widget's bar and pages, a splitter's
// panes) place them; then what it holds, pushed on pending.
void LayOutOne(QWidget* widget, std::vector<QWidget*>& pending)
{
    if (QLayout* layout = widget->layout())
        layout->activate();
    // A tab widget places its bar and its pages only while it is shown: it
    // is marked so for the moment it is told its size.
    const bool tabs = qobject_cast<QTabWidget*>(widget) != nullptr && !widget->isVisible();
    if (tabs)
        widget->setAttribute(Qt::WA_WState_Visible, true);
    QResizeEvent resized(widget->size(), QSize());
    QCoreApplication::sendEvent(widget, &resized);
    if (tabs)
        widget->setAttribute(Qt::WA_WState_Visible, false);
    // A scroll area shows or hides its bars in a call it queues to itself
    // when their ranges change: only its own queue is run.
    if (qobject_cast<QAbstractScrollArea*>(widget))
        QCoreApplication::sendPostedEvents(widget, QEvent::MetaCall);
    const QObjectList& children = widget->children();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        if (ShowsWithParent(*child) && !HeldPanes::IsHeld(*child))
            pending.push_back(static_cast<QWidget*>(*child));
    }
    // The pages not current are laid out where the current one stands, as
    // they will be when picked.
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

// Every widget from top down (top itself when withTop) that will show,
// and every page of a stack, each laid out once its parent has placed it.
// Which parts show is read only then: a scroll bar shows when the contents
// need it.
void LayOutFrom(QWidget* top, bool withTop)
{
    std::vector<QWidget*> pending;
    if (withTop) {
        pending.push_back(top);
    } else {
        const QObjectList& children = top->children();
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            if (ShowsWithParent(*child) && !HeldPanes::IsHeld(*child))
                pending.push_back(static_cast<QWidget*>(*child));
        }
    }
    while (!pending.empty()) {
        QWidget* widget = pending.back();
        pending.pop_back();
        LayOutOne(widget, pending);
    }
}

// Three times: a scroll area learns its contents' size only once they are
// laid out, below it, and shows or hides its bars on the next pass; a bar
// shown takes room the other may then need.
void LayOutSettled(QWidget* top, bool withTop)
{
    for (int pass = 0; pass < 3; ++pass)
        LayOutFrom(top, withTop);
}

// The splitters below top and how they share their room: a splitter given
// another size shares it anew, and not always back as it was.
// (A signal of a widget laid out, a bar's value clamped, may reach the
// application, whose handler may delete a splitter.)
using SplitterSizes = std::vector<std::pair<QPointer<QSplitter>, QList<int>>>;

SplitterSizes SizesOfSplitters(const QWidget* top)
{
    SplitterSizes sizes;
    for (QSplitter* splitter : top->findChildren<QSplitter*>())
        sizes.emplace_back(splitter, splitter->sizes());
    return sizes;
}

void RestoreSplitters(const SplitterSizes& sizes)
{
    for (const auto& splitter : sizes) {
        if (splitter.first && splitter.first->sizes() != splitter.second)
            splitter.first->setSizes(splitter.second);
    }
}

// Lays window's widgets out as they will stand when the window has size,
// the window itself untouched: its layout placed in that room, then every
// widget below it.
void LayOutWithin(QWidget* window, const QSize& size)
{
    if (QLayout* layout = window->layout()) {
        QRect room(QPoint(0, 0), size);
        if (!window->testAttribute(Qt::WA_LayoutOnEntireRect))
            room = room.marginsRemoved(window->contentsMargins());
        layout->setGeometry(room);
    }
    LayOutSettled(window, false);
}

// What Qt does not lay out again as it stood, below top: how its splitters
// share their room, and where each page not current stands (Qt places only
// the current page when it lays a stack out, so a page laid out for the
// price would keep the size it was priced at).
struct Arrangement {
    explicit Arrangement(const QWidget* top) : splitters(SizesOfSplitters(top))
    {
        for (QStackedWidget* stack : top->findChildren<QStackedWidget*>()) {
            for (QObject* child : stack->children()) {
                if (IsPage(child) && !ShowsWithParent(child))
                    pages.emplace_back(static_cast<QWidget*>(child), static_cast<QWidget*>(child)->geometry());
            }
        }
    }
    // Once what holds them is laid out again where it stood.
    void Restore() const
    {
        RestoreSplitters(splitters);
        for (const auto& page : pages) {
            if (page.first && page.first->geometry() != page.second) {
                page.first->setGeometry(page.second);
                LayOutSettled(page.first, true);
            }
        }
    }

    SplitterSizes splitters;
    std::vector<std::pair<QPointer<QWidget>, QRect>> pages;
};

// Where window's widgets stand now, to lay them out there again after a
// layout for the price: the room its layout was last given (which may not
// be the window's size yet, while Qt resizes it), and what Qt would not
// put back.
struct Standing {
    explicit Standing(QWidget* window)
        : window(window), room(window->layout() ? window->layout()->geometry() : QRect()), arrangement(window)
    {
    }
    void Restore() const
    {
        if (QLayout* layout = window->layout())
            layout->setGeometry(room.isValid() ? room : window->contentsRect());
        LayOutSettled(window, false);
        arrangement.Restore();
    }

    QWidget* window;
    QRect room;
    Arrangement arrangement;
};

void HeldPanes::LayOutPane(QWidget* pane, const QRect& geometry)
{
    for (const auto& splitter : splitters_) {
        if (splitter.first && (splitter.first == pane || pane->isAncestorOf(splitter.first)) &&
            splitter.first->sizes() != splitter.second)
            splitter.first->setSizes(splitter.second);
    }
    pane->setGeometry(geometry);
    LayOutSettled(pane, true);
}

// A held pane laid out at a size for its price, held again once priced; the
// outermost are noted, with where they stood, to be laid out there again.
class LaidOutPane {
public:
    LaidOutPane(HeldPanes& hold, QWidget* pane, const QRect& geometry) : hold_(hold), pane_(pane)
    {
        if (hold.depth_ == 0 &&
            std::none_of(hold.moved.begin(), hold.moved.end(), [pane](const auto& moved) { return moved.first == pane; }))
            hold.moved.emplace_back(pane, pane->geometry());
        ++hold.depth_;
        hold.Free(pane);
        hold.LayOutPane(pane, geometry);
    }
    ~LaidOutPane()
    {
        --hold_.depth_;
        if (pane_ && HeldPanes::Active() == &hold_)
            hold_.Hold(pane_);
    }
    LaidOutPane(const LaidOutPane&) = delete;
    LaidOutPane& operator=(const LaidOutPane&) = delete;

private:
    HeldPanes& hold_;
    QPointer<QWidget> pane_;
};

// What a layout for the price must leave as it found, unheard: the values
// of scroll bars and sliders (a view laid out smaller clamps them), and
// what those and a view's headers say while laid out. The values go back,
// silently, once the widgets stand where they stood; a view reads its
// bars' values as it paints, so it shows what it showed.
class QuietWhilePriced {
public:
    explicit QuietWhilePriced(const QWidget* top)
    {
        for (QAbstractSlider* slider : top->findChildren<QAbstractSlider*>()) {
            values_.emplace_back(slider, slider->value());
            Block(slider);
        }
        for (QHeaderView* header : top->findChildren<QHeaderView*>())
            Block(header);
    }
    ~QuietWhilePriced()
    {
        for (const auto& value : values_) {
            if (value.first && value.first->value() != value.second)
                value.first->setValue(value.second);
        }
        for (const auto& blocked : blocked_) {
            if (blocked.first)
                blocked.first->blockSignals(blocked.second);
        }
    }
    QuietWhilePriced(const QuietWhilePriced&) = delete;
    QuietWhilePriced& operator=(const QuietWhilePriced&) = delete;

private:
    void Block(QObject* object) { blocked_.emplace_back(object, object->blockSignals(true)); }

    std::vector<std::pair<QPointer<QAbstractSlider>, int>> values_;
    std::vector<std::pair<QPointer<QObject>, bool>> blocked_;   // and whether it was blocked before
};

// Marks a layout done for the price alone, which the application does not
// hear of.
class PricingLayout {
public:
    PricingLayout() { ++pricingLayouts; }
    ~PricingLayout() { --pricingLayouts; }
    PricingLayout(const PricingLayout&) = delete;
    PricingLayout& operator=(const PricingLayout&) = delete;
};

} // namespace

bool LaidOutForPrice() { return pricingLayouts > 0; }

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
        LayOutSettled(window, false);
    }
}

namespace {

void PriceShown(QWidget* widget, const QPoint& origin, const QRect& visible, PaintPrice& price);

// child, of a widget standing at origin in the window and showing within
// visible there, with all it shows.
void PriceChild(QWidget* child, const QPoint& origin, const QRect& visible, PaintPrice& price)
{
    const QRect at = child->geometry().translated(origin);
    if (IsScrolledContents(child)) {
        const InScrolledContents scrolled(child);
        if (!at.isEmpty())
            PriceShown(child, at.topLeft(), at, price);
        return;
    }
    const QRect part = at & visible;
    if (!part.isEmpty())
        PriceShown(child, at.topLeft(), part, price);
}

// The square pixels widget's paint costs: its whole area, or, in a scroll
// area's contents, for a widget that paints only what is being painted, as
// much of it as the viewport shows at most.
long long PaintedArea(const QWidget* widget)
{
    if (scrolledViewport.isValid() && PaintsOnlyWhatShows(widget))
        return Area(QRect(QPoint(0, 0), widget->size().boundedTo(scrolledViewport)));
    return Area(widget->rect());
}

// The most and the least a drag of splitter's handles can give pane, which
// stands at at, as geometries where the panes stand. The most: the
// splitter's whole length, less what the panes that cannot collapse keep
// (handles are not taken off: a little more room is a dearer price), up to
// the pane's maximum. The least: nothing where the pane collapses, else its
// minimum, or what the others leave at their maximum.
QRect ByDrag(const QSplitter* splitter, const QWidget* pane, const QRect& at, bool largest)
{
    const bool across = splitter->orientation() == Qt::Horizontal;
    const QRect room = splitter->contentsRect();
    const int whole = across ? room.width() : room.height();
    int length = whole;
    long long othersMost = 0;
    bool collapsible = false;
    for (int i = 0; i < splitter->count(); ++i) {
        const QWidget* other = splitter->widget(i);
        if (other == pane) {
            collapsible = splitter->isCollapsible(i);
            continue;
        }
        if (other->isHidden())
            continue;
        if (!splitter->isCollapsible(i))
            length -= across ? other->minimumWidth() : other->minimumHeight();
        othersMost += across ? other->maximumWidth() : other->maximumHeight();
    }
    int extent = 0;
    if (largest) {
        extent = std::max(across ? at.width() : at.height(),
                          std::min(length, across ? pane->maximumWidth() : pane->maximumHeight()));
    } else {
        const QSize least = pane->minimumSizeHint().expandedTo(pane->minimumSize());
        extent = collapsible ? 0 : (across ? least.width() : least.height());
        extent = static_cast<int>(std::max<long long>(extent, whole - othersMost));
        extent = std::max(0, std::min(extent, across ? at.width() : at.height()));
    }
    return across ? QRect(room.left(), at.top(), extent, at.height())
                  : QRect(at.left(), room.top(), at.width(), extent);
}

// pane, one of a splitter's, priced laid out at geometry, then laid out
// again where it stands.
PaintPrice PricePaneAt(QWidget* pane, const QRect& geometry, const QPoint& origin, const QRect& visible)
{
    PaintPrice price;
    if (geometry.isEmpty())
        return price;   // collapsed: nothing of it shows
    HeldPanes* hold = HeldPanes::Active();
    if (hold && hold->Holds(pane)) {
        const LaidOutPane laidOut(*hold, pane, geometry);
        PriceChild(pane, origin, visible, price);
        return price;
    }
    const QRect standing = pane->geometry();
    if (geometry == standing) {
        PriceChild(pane, origin, visible, price);
        return price;
    }
    const QuietWhilePriced quiet(pane);
    const PricingLayout pricing;
    const Arrangement inner(pane);
    pane->setGeometry(geometry);
    LayOutSettled(pane, true);
    PriceChild(pane, origin, visible, price);
    pane->setGeometry(standing);
    LayOutSettled(pane, true);
    inner.Restore();
    return price;
}

// A splitter's panes at the dearest way a drag of its handles shares its
// room: each pane in turn at its largest with the others at their least,
// the dearest taken (each kind of paint on its own, so the sum is never
// under what one arrangement paints).
void PriceSplitterPanes(const QSplitter* splitter, const std::vector<QWidget*>& panes, const QPoint& origin,
                        const QRect& visible, PaintPrice& price)
{
    std::vector<PaintPrice> largest, least;
    PaintPrice leastSum;
    // Where each stands before any is laid out for the price.
    std::vector<QRect> standing;
    for (const QWidget* pane : panes)
        standing.push_back(pane->geometry());
    for (std::size_t i = 0; i < panes.size(); ++i) {
        QWidget* pane = panes[i];
        const QRect most = ByDrag(splitter, pane, standing[i], true);
        const QRect fewest = ByDrag(splitter, pane, standing[i], false);
        largest.push_back(PricePaneAt(pane, most, origin, visible));
        least.push_back(PricePaneAt(pane, fewest, origin, visible));
        leastSum.paintedArea += least.back().paintedArea;
        leastSum.arrowArea += least.back().arrowArea;
        leastSum.scaledArea += least.back().scaledArea;
    }
    PaintPrice dearest;
    for (std::size_t i = 0; i < panes.size(); ++i) {
        dearest.paintedArea =
            std::max(dearest.paintedArea, leastSum.paintedArea - least[i].paintedArea + largest[i].paintedArea);
        dearest.arrowArea = std::max(dearest.arrowArea, leastSum.arrowArea - least[i].arrowArea + largest[i].arrowArea);
        dearest.scaledArea =
            std::max(dearest.scaledArea, leastSum.scaledArea - least[i].scaledArea + largest[i].scaledArea);
    }
    price.paintedArea += dearest.paintedArea;
    price.arrowArea += dearest.arrowArea;
    price.scaledArea += dearest.scaledArea;
}

void PriceShown(QWidget* widget, const QPoint& origin, const QRect& visible, PaintPrice& price)
{
    // A widget that shows at all is painted whole: a style draws a
    // button's, a combo box's or a spin box's bevel, and an arrow or a
    // scaled picture is made, at the widget's whole size, whatever part of
    // it its parents show; each square pixel weighed by what the widget's
    // own paint costs there (PaintWeights.h). Only a text, a line or a
    // title in a scroll area's contents is drawn just where the viewport
    // shows it (a notes dialog's long text).
    // (Rounded up: a widget that paints at all costs something.)
    price.paintedArea += (PaintedArea(widget) * PaintWeightOf(widget) + kPaintWeightScale - 1) / kPaintWeightScale;
    if (const auto* button = qobject_cast<const QToolButton*>(widget)) {
        const long long side = ArrowSide(button);
        price.arrowArea += side * side;
    } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->hasScaledContents() && !label->pixmap(Qt::ReturnByValue).isNull())
            price.scaledArea += Area(label->contentsRect());
    }
    const auto* splitter = qobject_cast<const QSplitter*>(widget);
    std::vector<QWidget*> panes;
    // Of a stack's pages, shown one at a time, the dearest counts.
    PaintPrice dearestPage;
    // A copy: a pane laid out anew may change what its parent holds.
    const QObjectList children = widget->children();
    for (QObject* child : children) {
        if (IsPage(child) && !pricingAsLaidOut) {
            PaintPrice page;
            PriceChild(static_cast<QWidget*>(child), origin, visible, page);
            dearestPage.paintedArea = std::max(dearestPage.paintedArea, page.paintedArea);
            dearestPage.arrowArea = std::max(dearestPage.arrowArea, page.arrowArea);
            dearestPage.scaledArea = std::max(dearestPage.scaledArea, page.scaledArea);
        } else if (ShowsWithParent(child)) {
            auto* shown = static_cast<QWidget*>(child);
            if (splitter && splitter->indexOf(shown) >= 0 && !pricingAsLaidOut)
                panes.push_back(shown);
            else
                PriceChild(shown, origin, visible, price);
        }
    }
    if (!panes.empty())
        PriceSplitterPanes(splitter, panes, origin, visible, price);
    price.paintedArea += dearestPage.paintedArea;
    price.arrowArea += dearestPage.arrowArea;
    price.scaledArea += dearestPage.scaledArea;
}

PaintPrice PriceWithin(QWidget* window, const QSize& size)
{
    const SheetReadings sheets;
    PaintPrice price;
    price.shownAt = size;
    const QObjectList children = window->children();
    for (QObject* child : children) {
        if (ShowsWithParent(child))
            PriceChild(static_cast<QWidget*>(child), QPoint(0, 0), QRect(QPoint(0, 0), size), price);
    }
    return price;
}

} // namespace

PaintPrice PriceOfPainting(QWidget* window)
{
    if (!window->findChild<QSplitter*>())
        return PriceWithin(window, window->size());
    const QuietWhilePriced quiet(window);
    const PricingLayout pricing;
    const Arrangement arrangement(window);
    HeldPanes hold(window);
    const PaintPrice price = PriceWithin(window, window->size());
    hold.Release();
    // Only the panes laid out for the price moved.
    for (const auto& pane : hold.moved) {
        if (!pane.first)
            continue;
        pane.first->setGeometry(pane.second);
        LayOutSettled(pane.first, true);
    }
    arrangement.Restore();
    return price;
}

PaintPrice PriceOfPaintingAsLaidOut(QWidget* window)
{
    pricingAsLaidOut = true;
    const PaintPrice price = PriceWithin(window, window->size());
    pricingAsLaidOut = false;
    return price;
}

double ShareOfBudgets(const PaintPrice& price)
{
    const double share = std::max({static_cast<double>(price.paintedArea) / kBudgetPaintedArea,
                                   static_cast<double>(price.arrowArea) / kBudgetArrowArea,
                                   static_cast<double>(price.scaledArea) / kBudgetScaledArea});
    return PaintBudgetExceeded(price).isNull() ? std::min(share, 1.0) : std::max(share, 1.0 + 1e-9);
}

namespace {

// The last size a window was priced at alone, and its share of the budgets:
// the search for its bound, which a price over them starts, steers its
// first guess by it rather than price that size again.
struct LastPrice {
    QPointer<QWidget> window;
    QSize size;
    double share = 0;
};

LastPrice& LastPriced()
{
    static LastPrice last;
    return last;
}

} // namespace

PaintPrice PriceOfPaintingAt(QWidget* window, const QSize& size)
{
    const QuietWhilePriced quiet(window);
    const PricingLayout pricing;
    const Standing standing(window);
    PaintPrice price;
    {
        const HeldPanes hold(window);
        LayOutWithin(window, size);
        price = PriceWithin(window, size);
    }
    standing.Restore();
    LastPriced() = LastPrice{window, size, ShareOfBudgets(price)};
    return price;
}

namespace {

// The processor time the search for a window's bound may take: each size
// tried lays the window out there and every splitter pane at each size a
// drag can give it, which for a window of long texts in many panes takes a
// fair part of a second. Past it the search stops at the largest size it
// measured within the budgets, which the window then shows at the most:
// never a size not priced.
constexpr double kSearchAllowanceSeconds = 0.6;

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

} // namespace

std::optional<QSize> LargestWithinBudgets(QWidget* window, const QSize& from, const QSize& to)
{
    return LargestWithinBudgets(window, from, to, kSearchAllowanceSeconds);
}

std::optional<QSize> LargestWithinBudgets(QWidget* window, const QSize& from, const QSize& to,
                                          double allowanceSeconds)
{
    const double started = ThreadSeconds();
    const QuietWhilePriced quiet(window);
    const PricingLayout pricing;
    const Standing standing(window);
    const SheetReadings sheets;
    auto hold = std::make_unique<HeldPanes>(window);
    // To the pixel along the longer way from one to the other.
    const int steps = std::max(std::abs(to.width() - from.width()), std::abs(to.height() - from.height()));
    auto at = [&](int step) {
        return QSize(from.width() + static_cast<int>(static_cast<long long>(to.width() - from.width()) * step / steps),
                     from.height() +
                         static_cast<int>(static_cast<long long>(to.height() - from.height()) * step / steps));
    };
    auto shareAt = [&](int step) {
        const QSize size = steps > 0 ? at(step) : from;
        LayOutWithin(window, size);
        return ShareOfBudgets(PriceWithin(window, size));
    };
    // Each step measured, the bracket narrowed from both ends. The price
    // grows about as a size's area, so the root of a share grows about as
    // the step: the next step tried is where that line meets the budget,
    // kept off the ends; a guess that leaves most of the bracket is
    // followed by a halving, so it takes no more steps than halving alone
    // (log2 of the steps, twice at worst), and far fewer where the guess
    // holds. A step is tried while the search's time so far and the last
    // step's stay within its allowance.
    int good = 0;
    int bad = steps;
    bool goodMeasured = false;   // from is the caller's belief until a step within is measured
    // To is the caller's belief too: over where the window was priced there
    // last and found over, else measured. Within, it is the answer.
    double toShare = 0;
    if (steps > 0) {
        const LastPrice& last = LastPriced();
        toShare = last.window == window && last.size == to && last.share > 1.0 ? last.share : shareAt(bad);
        if (toShare <= 1.0) {
            hold.reset();
            standing.Restore();
            return to;
        }
    }
    if (steps > 1) {
        // From is held within the budgets until measured: its share only
        // steers the first guess, taken as its area's part of to's.
        const double areas = static_cast<double>(from.width()) * from.height() /
                             std::max(1.0, static_cast<double>(to.width()) * to.height());
        double goodRoot = std::sqrt(std::min(toShare * areas, 1.0));
        double badRoot = std::sqrt(std::max(toShare, 1.0));
        bool halve = false;
        double lastStep = -1;   // none tried yet
        while (bad - good > 1 && (lastStep < 0 || ThreadSeconds() - started + lastStep <= allowanceSeconds)) {
            int next = good + (bad - good) / 2;
            if (!halve && badRoot > goodRoot) {
                const double guess = good + (bad - good) * (1.0 - goodRoot) / (badRoot - goodRoot);
                next = std::min(bad - 1, std::max(good + 1, static_cast<int>(guess)));
            }
            const int before = bad - good;
            const double stepStarted = ThreadSeconds();
            const double share = shareAt(next);
            lastStep = ThreadSeconds() - stepStarted;
            if (share <= 1.0) {
                good = next;
                goodMeasured = true;
                goodRoot = std::sqrt(share);
            } else {
                bad = next;
                badRoot = std::sqrt(share);
            }
            halve = !halve && (bad - good) * 2 > before;
        }
    }
    // No step within measured: from itself answers only once measured (the
    // tree may have grown dearer since the caller found it within).
    const bool within = goodMeasured || shareAt(0) <= 1.0;
    hold.reset();
    standing.Restore();
    if (!within)
        return std::nullopt;
    return steps > 0 ? at(good) : from;
}

QString PaintBudgetExceeded(const PaintPrice& price)
{
    // The dearer kinds of paint first, to name what made a form dear.
    const QString over = FirstPartOverBudget({
        {price.arrowArea, kBudgetArrowArea, "square pixels of tool button arrows"},
        {price.scaledArea, kBudgetScaledArea, "square pixels of pictures scaled to their labels"},
        {price.paintedArea, kBudgetPaintedArea,
         "square pixels painted by the dialog's widgets (each weighed by what its paint costs, and each "
         "widget over another counted again)"},
    });
    if (over.isNull())
        return over;
    return over + QStringLiteral(" at %1 by %2 pixels").arg(price.shownAt.width()).arg(price.shownAt.height());
}

} // namespace AUILib
