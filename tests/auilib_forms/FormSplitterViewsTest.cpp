// Views in a splitter's panes, as real forms hold them: a list beside a
// text edit, a table under it. What the window paints is priced at the
// dearest way the splitters share their room, so such a dialog grows to the
// sizes of large screens as Qt's own builder's does; and pricing a size
// moves nothing the user scrolled to, chose or focused, nor tells the
// application anything Qt's own builder's window would not.
#include "AgnosticUIException.h"
#include "FormBudgetShapes.h"
#include "FormFidelity.h"
#include "FormPaintPrice.h"
#include "FormTestSupport.h"
#include "LanguageFileDir.h"
#include "WindowGuard.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QAbstractItemView>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace budget_shapes;

QByteArray ListOf(const char* name, int items)
{
    QByteArray list = QByteArray("<widget class=\"QListWidget\" name=\"") + name + "\">";
    for (int i = 0; i < items; ++i)
        list += "<item>" + Text("text", "entry " + QByteArray::number(i)) + "</item>";
    return list + "</widget>";
}

QByteArray TextEditOf(const char* name, int lines)
{
    QByteArray text;
    for (int i = 0; i < lines; ++i)
        text += "line " + QByteArray::number(i) + (i % 7 == 0 ? QByteArray(" long").repeated(40) : QByteArray()) + "\n";
    return QByteArray("<widget class=\"QTextEdit\" name=\"") + name + "\">" +
           Enum("lineWrapMode", "QTextEdit::NoWrap") + Text("plainText", text) + "</widget>";
}

QByteArray TableOf(const char* name, int rows, int columns)
{
    QByteArray table = QByteArray("<widget class=\"QTableWidget\" name=\"") + name + "\">";
    for (int i = 0; i < rows; ++i)
        table += "<row>" + Text("text", QByteArray::number(i)) + "</row>";
    for (int i = 0; i < columns; ++i)
        table += "<column>" + Text("text", "column " + QByteArray::number(i)) + "</column>";
    return table + "</widget>";
}

QByteArray SplitterOf(const char* name, const char* orientation, const QByteArray& panes)
{
    return QByteArray("<widget class=\"QSplitter\" name=\"") + name + "\">" + Enum("orientation", orientation) +
           panes + "</widget>";
}

QByteArray InDialog(const QByteArray& widget)
{
    return Dialog(Extent("geometry", 900, 600, "rect") + "<layout class=\"QVBoxLayout\"><item>" + widget +
                  "</item></layout>");
}

// A list beside a text edit over a table: a splitter in a splitter.
QByteArray ViewsInSplitters()
{
    return InDialog(SplitterOf("across", "Qt::Horizontal",
                               ListOf("list", 300) + SplitterOf("down", "Qt::Vertical",
                                                                TextEditOf("text", 400) + TableOf("table", 300, 30))));
}

struct Loaded {
    std::unique_ptr<VetoDialog> dialog;
    QWidget* window = nullptr;
};

Loaded Load(LanguageFileDir& dir, const QByteArray& form)
{
    Loaded loaded;
    if (!dir.WriteEnciphered(QStringLiteral("views.ui.kw"), form))
        return loaded;
    try {
        loaded.dialog = std::make_unique<VetoDialog>(dir.PathOf(QStringLiteral("views.ui.kw")));
        loaded.window = loaded.dialog->GetWndPtr();
    } catch (const AUILib::AgnosticUIException&) {
    }
    return loaded;
}

// Each view's bars by the view's name, and how many times each bar told of
// a new value. (The library shows a list as a table of rows of its own:
// only the views both builds make alike are compared.)
struct Bars {
    explicit Bars(QWidget* window)
    {
        for (QAbstractScrollArea* view : window->findChildren<QAbstractScrollArea*>()) {
            if (view->objectName() != QLatin1String("text") && view->objectName() != QLatin1String("table"))
                continue;
            for (QScrollBar* bar : {view->horizontalScrollBar(), view->verticalScrollBar()}) {
                const std::string name = view->objectName().toStdString() +
                                         (bar == view->horizontalScrollBar() ? ".horizontal" : ".vertical");
                bars[name] = bar;
                QObject::connect(bar, &QScrollBar::valueChanged, [this, name](int) { ++told[name]; });
            }
        }
    }
    void ToTheirEnds()
    {
        for (auto& bar : bars)
            bar.second->setValue(bar.second->maximum());
        told.clear();
    }
    std::map<std::string, int> Values() const
    {
        std::map<std::string, int> values;
        for (const auto& bar : bars)
            values[bar.first] = bar.second->value();
        return values;
    }
    std::map<std::string, QScrollBar*> bars;
    std::map<std::string, int> told;
};

TEST(FormSplitterViews, ResizesMoveNoScrollValueSelectionOrFocusAndTellWhatQtsOwnBuilderTells)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    const QByteArray form = ViewsInSplitters();
    Loaded loaded = Load(dir, form);
    ASSERT_TRUE(loaded.window);
    QWidget* window = loaded.window;
    WindowGuard guard(window);
    std::unique_ptr<QWidget> reference = FormFidelity::Reference(form, QDir::tempPath());
    ASSERT_TRUE(reference);
    loaded.dialog->DoModeless();
    reference->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(reference.get()));
    for (QWidget* w : {window, reference.get()}) {
        w->resize(900, 600);
        auto* list = w->findChild<QAbstractItemView*>("list");
        ASSERT_TRUE(list);
        list->setCurrentIndex(list->model()->index(250, 0));
        w->findChild<QWidget*>("text")->setFocus();
    }
    Bars ours(window);
    Bars theirs(reference.get());
    // A text edit lays a long text out in the background, a piece at a
    // time, and widens its bar's range as it goes: read once every range
    // stands (slowly, in a sanitizer build).
    auto settled = [&]() {
        std::vector<int> last;
        for (int unchanged = 0, round = 0; unchanged < 3 && round < 200; ++round) {
            QTest::qWait(50);
            std::vector<int> ranges;
            for (const Bars* bars : {&ours, &theirs}) {
                for (const auto& bar : bars->bars)
                    ranges.push_back(bar.second->maximum());
            }
            unchanged = ranges == last ? unchanged + 1 : 0;
            last = ranges;
        }
    };
    settled();
    ours.ToTheirEnds();
    theirs.ToTheirEnds();
    for (const QSize& step : {QSize(1, 0), QSize(20, 20), QSize(-20, -20), QSize(300, 200)}) {
        SCOPED_TRACE(std::to_string(step.width()) + " by " + std::to_string(step.height()));
        const std::map<std::string, int> before = ours.Values();
        window->resize(window->size() + step);
        reference->resize(reference->size() + step);
        settled();
        // A value stays where the user left it unless the new range cuts
        // it, as Qt's own builder's window keeps it, and is told once. (The
        // library's table scrolls by pixels, Qt's by rows: the text edits
        // are compared value for value.)
        for (const auto& bar : ours.bars) {
            SCOPED_TRACE(bar.first);
            const int value = bar.second->value();
            EXPECT_EQ(value, std::min(before.at(bar.first), bar.second->maximum()));
            EXPECT_EQ(ours.told[bar.first], value != before.at(bar.first) ? 1 : 0);
        }
        EXPECT_EQ(ours.Values().at("text.vertical"), theirs.Values().at("text.vertical"));
        EXPECT_EQ(ours.Values().at("text.horizontal"), theirs.Values().at("text.horizontal"));
        EXPECT_EQ(ours.told["text.vertical"], theirs.told["text.vertical"]);
        EXPECT_EQ(ours.told["text.horizontal"], theirs.told["text.horizontal"]);
        EXPECT_EQ(window->findChild<QAbstractItemView*>("list")->currentIndex().row(), 250);
        EXPECT_EQ(window->focusWidget(), window->findChild<QWidget*>("text"));
        // Priced at sizes it may take, it stands as it stood, unheard.
        const std::map<std::string, int> standing = ours.Values();
        const QList<int> shares = window->findChild<QSplitter*>("down")->sizes();
        ours.told.clear();
        for (const QSize& size : {window->size() * 2, window->size() + QSize(1, 1), QSize(200, 150)})
            AUILib::PriceOfPaintingAt(window, size);
        EXPECT_EQ(ours.Values(), standing);
        EXPECT_TRUE(ours.told.empty());
        EXPECT_EQ(window->findChild<QSplitter*>("down")->sizes(), shares);
        ours.told.clear();
        theirs.told.clear();
    }
}

// Dialogs whose views share a splitter, as real forms hold them, grow to the
// sizes of large screens as Qt's own builder's window does: no drag of
// their handles paints over the budgets there.
TEST(FormSplitterViews, SplitViewsGrowToLargeScreensAsQtsOwnBuildersWindowDoes)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    const struct {
        const char* what;
        QByteArray form;
    } cases[] = {
        {"a list beside a text edit", InDialog(SplitterOf("split", "Qt::Horizontal",
                                                          ListOf("list", 50) + TextEditOf("text", 100)))},
        {"three panes", InDialog(SplitterOf("split", "Qt::Horizontal",
                                            ListOf("list", 50) + TextEditOf("text", 100) + TableOf("table", 50, 8)))},
        {"a vertical splitter with a nested one", InDialog(SplitterOf(
                                                       "down", "Qt::Vertical",
                                                       SplitterOf("across", "Qt::Horizontal",
                                                                  ListOf("list", 50) + TextEditOf("text", 100)) +
                                                           TableOf("table", 50, 8)))},
        {"views in splitters in splitters", ViewsInSplitters()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WarningLog log;
        Loaded loaded = Load(dir, c.form);
        ASSERT_TRUE(loaded.window) << log.Text();
        QWidget* window = loaded.window;
        WindowGuard guard(window);
        loaded.dialog->DoModeless();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        for (const QSize& screen : {QSize(1920, 1080), QSize(2560, 1440), QSize(3840, 2160)}) {
            window->resize(screen);
            QApplication::processEvents();
            EXPECT_EQ(window->size(), screen);
            const AUILib::PaintPrice price = AUILib::PriceOfPainting(window);
            EXPECT_TRUE(AUILib::PaintBudgetExceeded(price).isNull());
            std::printf("%-40s at %4d by %4d: %5.1f %% of the budget\n", c.what, screen.width(), screen.height(),
                        100.0 * price.paintedArea / AUILib::kBudgetPaintedArea);
        }
        EXPECT_EQ(log.Count("AUILib"), 0) << log.Text();
    }
}

} // namespace
