// While a window is priced its splitters' panes are held: each is laid out
// only at the sizes a drag can give it, and where it stood once the price
// is taken. The price is never under what a real drag shows, the window is
// left as it stood and laid out as Qt lays it out, and the search for a
// bound stops at a size measured within the budgets however short its
// allowance.
#include "AgnosticUIException.h"
#include "FormBudgetShapes.h"
#include "FormPaintPrice.h"
#include "FormTestSupport.h"
#include "ShownArea.h"
#include "LanguageFileDir.h"
#include "PaintWeights.h"
#include "WindowGuard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLayout>
#include <QSplitter>
#include <QStackedLayout>
#include <QTest>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace budget_shapes;

// A page of a word-wrapped text above a nest of spin boxes, which a drag
// makes dear.
QByteArray Page()
{
    return "<widget class=\"QWidget\"><layout class=\"QVBoxLayout\"><item><widget class=\"QLabel\">"
           "<property name=\"wordWrap\"><bool>true</bool></property>" +
           Text("text", Words(600, QString::fromUtf8("wort окно").toUtf8())) + "</widget></item><item>" +
           Nest("QSpinBox", 3) + "</item></layout></widget>";
}

// Splitters depth deep, two panes to each, the innermost panes stacks of
// two pages.
QByteArray Splitters(int depth, const QByteArray& properties = QByteArray())
{
    if (depth == 0)
        return "<widget class=\"QStackedWidget\">" + Page() + Page() + "</widget>";
    return "<widget class=\"QSplitter\">" + Enum("orientation", depth % 2 ? "Qt::Horizontal" : "Qt::Vertical") +
           properties + Splitters(depth - 1, properties).repeated(2) + "</widget>";
}

QByteArray Column(const QByteArray& items)
{
    return Dialog(Extent("geometry", 600, 400, "rect") + "<layout class=\"QVBoxLayout\">" + items + "</layout>");
}

struct Shape {
    const char* what;
    QByteArray form;
};

const std::vector<Shape>& Shapes()
{
    static const std::vector<Shape> shapes = {
        {"splitters two deep", Column("<item>" + Splitters(2) + "</item>")},
        {"splitters three deep beside a nest",
         Column("<item>" + Splitters(3) + "</item><item>" + Nest("QSpinBox", 2) + "</item>")},
        {"panes that do not collapse",
         Column("<item>" + Splitters(2, "<property name=\"childrenCollapsible\"><bool>false</bool></property>") +
                "</item>")},
    };
    return shapes;
}

std::unique_ptr<VetoDialog> Load(LanguageFileDir& dir, const QByteArray& form)
{
    if (!dir.WriteEnciphered(QStringLiteral("held.ui.kw"), form))
        return nullptr;
    try {
        return std::make_unique<VetoDialog>(dir.PathOf(QStringLiteral("held.ui.kw")));
    } catch (const AUILib::AgnosticUIException&) {
        return nullptr;
    }
}

void Settle()
{
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
}

// Where every widget stands (pages not current too) and how each splitter
// shares its room.
std::string StateOf(const QWidget* window)
{
    std::ostringstream state;
    state << window->width() << "x" << window->height();
    for (const QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->isWindow())
            continue;
        const QRect at = widget->geometry();
        state << " " << widget->metaObject()->className() << "@" << at.x() << "," << at.y() << "," << at.width()
              << "x" << at.height();
        if (const auto* splitter = qobject_cast<const QSplitter*>(widget)) {
            for (int size : splitter->sizes())
                state << ":" << size;
        }
    }
    return state.str();
}

// Every innermost pane given all the room of each splitter around it, as
// drags of their handles give it.
void DragToTheWhole(QWidget* pane)
{
    std::vector<std::pair<QSplitter*, int>> path;
    for (QWidget* inner = pane; inner && !inner->isWindow(); inner = inner->parentWidget()) {
        if (auto* splitter = qobject_cast<QSplitter*>(inner->parentWidget()))
            path.emplace_back(splitter, splitter->indexOf(inner));
    }
    for (auto step = path.rbegin(); step != path.rend(); ++step) {
        QList<int> sizes;
        int total = 0;
        for (int size : step->first->sizes())
            total += size;
        for (int i = 0; i < step->first->count(); ++i)
            sizes << (i == step->second ? total : 0);
        step->first->setSizes(sizes);
        Settle();
    }
}

std::vector<QWidget*> InnermostPanes(const QWidget* window)
{
    std::vector<QWidget*> panes;
    for (QSplitter* splitter : window->findChildren<QSplitter*>()) {
        for (int i = 0; i < splitter->count(); ++i) {
            if (!splitter->widget(i)->findChild<QSplitter*>() && !qobject_cast<QSplitter*>(splitter->widget(i)))
                panes.push_back(splitter->widget(i));
        }
    }
    return panes;
}

TEST(FormPriceHeldPanes, NoDragShowsMoreThanThePrice)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    for (const Shape& shape : Shapes()) {
        for (const QSize& size : {QSize(), QSize(1400, 900)}) {
            SCOPED_TRACE(std::string(shape.what) + (size.isValid() ? ", priced larger" : ", priced as it stands"));
            std::unique_ptr<VetoDialog> dialog = Load(dir, shape.form);
            ASSERT_TRUE(dialog);
            QWidget* window = dialog->GetWndPtr();
            WindowGuard guard(window);
            dialog->DoModeless();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
            Settle();
            const AUILib::PaintPrice price =
                size.isValid() ? AUILib::PriceOfPaintingAt(window, size) : AUILib::PriceOfPainting(window);
            if (size.isValid()) {
                window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
                window->resize(size);
                Settle();
            }
            const std::vector<QWidget*> panes = InnermostPanes(window);
            ASSERT_GE(panes.size(), 4u);
            const QString standing = QString::fromStdString(StateOf(window));
            for (QWidget* pane : panes) {
                DragToTheWhole(pane);
                EXPECT_GT(pane->width() * pane->height(), 0);
                EXPECT_LE(ShownArea(window), price.paintedArea) << "dragged to " << pane->width() << " by "
                                                                 << pane->height();
            }
            EXPECT_NE(QString::fromStdString(StateOf(window)), standing);   // the drags did move the panes
        }
    }
}

// Every layout in window laid out in the room its widget gives it now, as
// Qt lays it out once the widget hears of its size.
std::string LayoutsOutOfPlace(const QWidget* window)
{
    std::ostringstream out;
    for (const QWidget* widget : window->findChildren<QWidget*>()) {
        const QLayout* layout = widget->layout();
        if (widget->isWindow() || !layout)
            continue;
        const QRect room = widget->testAttribute(Qt::WA_LayoutOnEntireRect) ? widget->rect() : widget->contentsRect();
        // A stack's layout places its current page and keeps no room of its own.
        const auto* stack = qobject_cast<const QStackedLayout*>(layout);
        const QWidget* page = stack ? stack->currentWidget() : nullptr;
        const QRect placed = stack ? (page ? page->geometry() : room) : layout->geometry();
        if (!layout->isEnabled() || placed != room)
            out << " " << widget->metaObject()->className() << (layout->isEnabled() ? "" : " (set aside)");
    }
    return out.str();
}

// Priced as it stands, at a size it may take and on the way to one over
// the budgets, the window stands as it did, and each of its layouts then
// follows a resize.
TEST(FormPriceHeldPanes, APricedWindowStandsAsItDidAndFollowsAResize)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    for (const Shape& shape : Shapes()) {
        SCOPED_TRACE(shape.what);
        std::unique_ptr<VetoDialog> dialog = Load(dir, shape.form);
        ASSERT_TRUE(dialog);
        QWidget* window = dialog->GetWndPtr();
        WindowGuard guard(window);
        dialog->DoModeless();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        Settle();
        const std::string before = StateOf(window);
        AUILib::PriceOfPainting(window);
        EXPECT_EQ(StateOf(window), before) << "priced as it stands";
        AUILib::PriceOfPaintingAt(window, QSize(1500, 1100));
        EXPECT_EQ(StateOf(window), before) << "priced at a size it may take";
        AUILib::LargestWithinBudgets(window, window->size(), QSize(4000, 4000));
        EXPECT_EQ(StateOf(window), before) << "priced on the way to a size over the budgets";
        EXPECT_EQ(LayoutsOutOfPlace(window), "");
        window->resize(760, 560);
        Settle();
        ASSERT_EQ(window->size(), QSize(760, 560));
        EXPECT_EQ(LayoutsOutOfPlace(window), "") << "resized";
    }
}

// However short its allowance, the search answers a size on the line that
// is within the budgets; given time enough, the largest such, to the pixel.
TEST(FormPriceHeldPanes, TheSearchStopsAtASizeMeasuredWithinTheBudgets)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    const Shape& shape = Shapes()[1];
    std::unique_ptr<VetoDialog> dialog = Load(dir, shape.form);
    ASSERT_TRUE(dialog);
    QWidget* window = dialog->GetWndPtr();
    WindowGuard guard(window);
    dialog->DoModeless();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    Settle();
    const QSize from = window->size();
    const QSize to(4000, 3000);
    ASSERT_TRUE(AUILib::PaintBudgetExceeded(AUILib::PriceOfPaintingAt(window, from)).isNull());
    ASSERT_FALSE(AUILib::PaintBudgetExceeded(AUILib::PriceOfPaintingAt(window, to)).isNull());
    const std::optional<QSize> found = AUILib::LargestWithinBudgets(window, from, to, 1e9);
    ASSERT_TRUE(found);
    const QSize full = *found;
    const int steps = std::max(to.width() - from.width(), to.height() - from.height());
    auto onLine = [&](const QSize& size, int step) {
        return size == QSize(from.width() + (to.width() - from.width()) * step / steps,
                             from.height() + (to.height() - from.height()) * step / steps);
    };
    int fullStep = -1;
    for (int step = 0; step <= steps && fullStep < 0; ++step)
        fullStep = onLine(full, step) ? step : -1;
    ASSERT_GT(fullStep, 0) << full.width() << " by " << full.height();
    ASSERT_LT(fullStep, steps);
    EXPECT_TRUE(AUILib::PaintBudgetExceeded(AUILib::PriceOfPaintingAt(window, full)).isNull());
    const QSize past(from.width() + (to.width() - from.width()) * (fullStep + 1) / steps,
                     from.height() + (to.height() - from.height()) * (fullStep + 1) / steps);
    EXPECT_FALSE(AUILib::PaintBudgetExceeded(AUILib::PriceOfPaintingAt(window, past)).isNull());
    for (const double allowance : {0.0, 0.05}) {
        SCOPED_TRACE(allowance);
        const std::optional<QSize> answer = AUILib::LargestWithinBudgets(window, from, to, allowance);
        ASSERT_TRUE(answer);
        const QSize cut = *answer;
        EXPECT_LE(cut.width(), full.width());
        EXPECT_LE(cut.height(), full.height());
        EXPECT_TRUE(AUILib::PaintBudgetExceeded(AUILib::PriceOfPaintingAt(window, cut)).isNull())
            << cut.width() << " by " << cut.height();
        bool found = false;
        for (int step = 0; step <= fullStep && !found; ++step)
            found = onLine(cut, step);
        EXPECT_TRUE(found) << cut.width() << " by " << cut.height();
    }
}

// A tree over the budgets at every size the search tries, its from too (a
// window grown dearer since it was found within there): the search answers
// none, however short its allowance, and leaves the window as it stood.
TEST(FormPriceHeldPanes, TheSearchAnswersNoneWhereNoSizeItMeasuredIsWithin)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    std::unique_ptr<VetoDialog> dialog = Load(dir, Shapes()[1].form);
    ASSERT_TRUE(dialog);
    QWidget* window = dialog->GetWndPtr();
    WindowGuard guard(window);
    dialog->DoModeless();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    Settle();
    const QSize from(4000, 3000);
    const QSize to(4400, 3300);
    ASSERT_FALSE(AUILib::PaintBudgetExceeded(AUILib::PriceOfPaintingAt(window, from)).isNull());
    const std::string before = StateOf(window);
    for (const double allowance : {0.0, 0.05, 1e9}) {
        SCOPED_TRACE(allowance);
        EXPECT_FALSE(AUILib::LargestWithinBudgets(window, from, to, allowance));
        EXPECT_EQ(StateOf(window), before);
    }
    // Within at from: to, measured within, is the answer, never the size
    // next to it; to over, a size measured within on the way, from itself
    // where the allowance lets no other be tried.
    const QSize small = window->size();
    const QSize next(small.width() + 1, small.height());
    ASSERT_TRUE(AUILib::PaintBudgetExceeded(AUILib::PriceOfPaintingAt(window, next)).isNull());
    EXPECT_EQ(AUILib::LargestWithinBudgets(window, small, next, 0.0), next);
    const std::optional<QSize> shortOfTo = AUILib::LargestWithinBudgets(window, small, to, 0.0);
    ASSERT_TRUE(shortOfTo);
    EXPECT_TRUE(AUILib::PaintBudgetExceeded(AUILib::PriceOfPaintingAt(window, *shortOfTo)).isNull());
    EXPECT_EQ(StateOf(window), before);
}

} // namespace
