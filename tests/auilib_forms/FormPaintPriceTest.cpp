// What a dialog will paint is priced on the window Qt built, laid out as it
// will show before anything paints: the layout priced is the layout Qt
// shows, so the price is what the dialog paints; a dialog over the budget
// is destroyed unpainted.
#include "AgnosticUIException.h"
#include "FormBudgetShapes.h"
#include "FormFolders.h"
#include "FormLimits.h"
#include "FormPaintPrice.h"
#include "FormTestSupport.h"
#include "LanguageFileDir.h"
#include "PaintWeights.h"
#include "WindowGuard.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLayout>
#include <QPointer>
#include <QScrollArea>
#include <QTest>

#include <cstring>
#include <memory>

namespace {

using namespace budget_shapes;

// Whether widget is a part a scroll area places by what its contents need
// once it shows (its viewport, its bars and what holds them): a text
// edit's document is laid out again at its final width then, and a bar
// it needed may go.
bool PartOfAScrollArea(const QWidget* widget)
{
    for (const QWidget* at = widget; at; at = at->parentWidget()) {
        if (at->objectName().startsWith(QLatin1String("qt_scrollarea_")))
            return true;
    }
    return false;
}

// A dialog led by a scroll area is fitted to its contents once shown (up to
// a share of the screen), after the price.
bool LedByAScrollArea(const QWidget* window)
{
    const QLayout* layout = window->layout();
    return layout && layout->count() > 0 && qobject_cast<QScrollArea*>(layout->itemAt(0)->widget());
}

struct Named {
    QString what;
    QByteArray form;
};

// The forms of the agent, the gallery and the fixtures that load, and
// shapes whose parts Qt places itself: a tab widget's pages, a splitter's
// panes, a scroll area's bars, a form layout's cells, a widget shown at its
// minimum over its maximum.
std::vector<Named> FormsToShow()
{
    std::vector<Named> forms;
    for (const FolderForm& form : FolderForms())
        forms.push_back({form.name, form.bytes});
    const QByteArray label = "<widget class=\"QLabel\">" + Text("text", "A label") + "</widget>";
    const QByteArray page = "<widget class=\"QWidget\"><attribute name=\"title\"><string>page</string></attribute>"
                            "<layout class=\"QVBoxLayout\"><item>" + label + "</item><item><widget class=\"QPushButton\">" +
                            Text("text", "A button") + "</widget></item></layout></widget>";
    forms.push_back({"tabs", Dialog("<layout class=\"QVBoxLayout\"><item><widget class=\"QTabWidget\">" + page + page +
                                    "</widget></item></layout>")});
    forms.push_back({"splitter", Dialog("<layout class=\"QVBoxLayout\"><item><widget class=\"QSplitter\">" +
                                        Enum("orientation", "Qt::Horizontal") + label +
                                        "<widget class=\"QListWidget\"/><widget class=\"QTextEdit\"/></widget></item>"
                                        "</layout>")});
    forms.push_back({"minimum over maximum",
                     Dialog("<layout class=\"QVBoxLayout\"><item>" +
                            MaximumUnderMinimum("QToolButton", 300, 200, Enum("arrowType", "Qt::DownArrow")) +
                            "</item><item>" + MaximumUnderMinimum("QPushButton", 250, 40) + "</item></layout>")});
    return forms;
}

TEST(FormPaintPrice, TheLayoutPricedIsTheLayoutQtShows)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    int shown = 0;
    for (const Named& named : FormsToShow()) {
        if (AUILib::CheckedForm(named.form, nullptr).isEmpty())
            continue;   // the hostile fixtures
        SCOPED_TRACE(named.what.toStdString());
        ASSERT_TRUE(dir.WriteEnciphered(QStringLiteral("shown.ui.kw"), named.form));
        std::unique_ptr<VetoDialog> dialog;
        try {
            dialog = std::make_unique<VetoDialog>(dir.PathOf(QStringLiteral("shown.ui.kw")));
        } catch (const AUILib::AgnosticUIException&) {
            continue;   // refused once built, as some fixtures mean to be
        }
        QWidget* window = dialog->GetWndPtr();
        WindowGuard guard(window);
        const AUILib::PaintPrice priced = AUILib::PriceOfPainting(window);
        QHash<QWidget*, QRect> placed;
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (widget->isVisibleTo(window) && !widget->isWindow() && !PartOfAScrollArea(widget))
                placed.insert(widget, widget->geometry());
        }
        const QSize size = window->size();
        dialog->DoModeless();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QApplication::processEvents();
        if (LedByAScrollArea(window))
            continue;
        ++shown;
        EXPECT_EQ(window->size(), size);
        for (auto at = placed.cbegin(); at != placed.cend(); ++at) {
            if (at.key()->isVisible()) {
                EXPECT_EQ(at.key()->geometry(), at.value())
                    << at.key()->metaObject()->className() << " " << at.key()->objectName().toStdString();
            }
        }
        // Never less than what shows; a bar the price counted may go.
        const AUILib::PaintPrice painted = AUILib::PriceOfPainting(window);
        EXPECT_GE(priced.paintedArea, painted.paintedArea);
        EXPECT_LE(priced.paintedArea, painted.paintedArea + painted.paintedArea / 20);
        EXPECT_EQ(priced.arrowArea, painted.arrowArea);
        EXPECT_EQ(priced.scaledArea, painted.scaledArea);
        std::printf("%-34s %5d by %4d: %6.2f%% of the painted area's budget\n", qPrintable(named.what), size.width(),
                    size.height(), 100.0 * static_cast<double>(priced.paintedArea) / AUILib::kBudgetPaintedArea);
        // A real dialog uses a small part of the budget.
        EXPECT_LE(priced.paintedArea * 4, AUILib::kBudgetPaintedArea);
        window->close();
        RunDeferredDeletes();
    }
    EXPECT_GT(shown, 40);
}

// Counts paints of any widget while it lives.
class PaintCounter : public QObject {
public:
    PaintCounter() { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        paints += watched->isWidgetType() && event->type() == QEvent::Paint;
        return false;
    }
};

// Over the budget, the window goes before it paints, with all it holds,
// and the reason names the figure at the size it was measured at.
TEST(FormPaintPrice, ADialogOverTheBudgetIsDestroyedUnpainted)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    ASSERT_TRUE(dir.WriteEnciphered(QStringLiteral("dear.ui.kw"), NestedPlaced("QComboBox", 3, 2900)));
    const int widgetsBefore = QApplication::allWidgets().size();
    PaintCounter counter;
    WarningLog log;
    EXPECT_THROW(VetoDialog dialog(dir.PathOf(QStringLiteral("dear.ui.kw"))), AUILib::AgnosticUIException);
    QApplication::processEvents();
    RunDeferredDeletes();
    EXPECT_EQ(counter.paints, 0);
    EXPECT_EQ(QApplication::allWidgets().size(), widgetsBefore);
    EXPECT_EQ(log.Count(QStringLiteral("AUILib: form refused: over the form's budget of 16777216 square pixels "
                                       "painted by the dialog's widgets (each weighed by what its paint costs, and "
                                       "each widget over another counted again): "
                                       "25230000 at 800 by 600 pixels")),
              1)
        << log.Text();
}

// A plain container (a page, a holder: the library's own class for
// Designer's plain widget) paints nothing of its own: nested, it costs
// nothing; made to fill its background it is priced as a fill of one colour
// costs, far under what a bevel costs. A sheet's background is drawn only
// for Qt's own plain widget class, not for a class made from it, as the
// library's holder is.
TEST(FormPaintPrice, PlainContainersArePricedOnlyWhereTheyFillTheirBackground)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    const struct {
        const char* what;
        QByteArray properties;
        bool fills;
    } cases[] = {
        {"plain", QByteArray(), false},
        {"filling its background", "<property name=\"autoFillBackground\"><bool>true</bool></property>", true},
        {"under a sheet's background", Text("styleSheet", "background-color: #e0e0e0;"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Two holders of 3,000 by 3,000 pixels, one in the other: 18,000,000
        // square pixels if each painted its area at a bevel's cost.
        ASSERT_TRUE(dir.WriteEnciphered(QStringLiteral("holders.ui.kw"), NestedPlaced("QWidget", 2, 3000, c.properties)));
        WarningLog log;
        std::unique_ptr<VetoDialog> dialog;
        try {
            dialog = std::make_unique<VetoDialog>(dir.PathOf(QStringLiteral("holders.ui.kw")));
        } catch (const AUILib::AgnosticUIException&) {
        }
        ASSERT_TRUE(dialog) << log.Text();
        WindowGuard guard(dialog->GetWndPtr());
        const long long price = AUILib::PriceOfPainting(dialog->GetWndPtr()).paintedArea;
        if (c.fills) {
            EXPECT_GT(price, 0);
            EXPECT_LT(price, 18000000 / 10);
        } else {
            EXPECT_EQ(price, 0);
        }
    }
}

// A view paints its frame, and its contents into its viewport: the viewport
// is weighed as the view's contents, the frame as a frame; a sheet on the
// view styles both, which then count as the dearest paint.
TEST(FormPaintPrice, AViewsContentsAreWeighedAsTheViewsAndASheetMakesThemTheDearest)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    long long plainPrice = 0;
    for (const bool styled : {false, true}) {
        SCOPED_TRACE(styled ? "under a sheet" : "plain");
        const QByteArray edit =
            Fixed("QTextEdit", 2000, styled ? Text("styleSheet", "QTextEdit { background: #f0f0f0; }") : QByteArray());
        ASSERT_TRUE(dir.WriteEnciphered(QStringLiteral("view.ui.kw"),
                                        Dialog("<layout class=\"QVBoxLayout\"><item>" + edit + "</item></layout>")));
        WarningLog log;
        std::unique_ptr<VetoDialog> dialog;
        try {
            dialog = std::make_unique<VetoDialog>(dir.PathOf(QStringLiteral("view.ui.kw")));
        } catch (const AUILib::AgnosticUIException&) {
        }
        ASSERT_TRUE(dialog) << log.Text();
        QWidget* window = dialog->GetWndPtr();
        WindowGuard guard(window);
        const auto* view = window->findChild<QAbstractScrollArea*>();
        ASSERT_TRUE(view);
        int rows = 0;
        const AUILib::PaintWeightRow* table = AUILib::PaintWeightRows(&rows);
        const AUILib::PaintWeightRow* row = nullptr;
        for (int i = 0; i < rows; ++i) {
            if (std::strcmp(table[i].className, view->metaObject()->className()) == 0)
                row = &table[i];
        }
        ASSERT_TRUE(row) << view->metaObject()->className();
        const long long price = AUILib::PriceOfPainting(window).paintedArea;
        if (!styled) {
            EXPECT_EQ(AUILib::PaintWeightOf(view->viewport()), row->viewport);
            EXPECT_GT(row->viewport, 0);
            EXPECT_LT(row->viewport, AUILib::kPaintWeightScale);
            plainPrice = price;
        } else {
            EXPECT_EQ(AUILib::PaintWeightOf(view->viewport()), AUILib::kPaintWeightScale);
            EXPECT_EQ(AUILib::PaintWeightOf(view), AUILib::kPaintWeightScale);
            EXPECT_GT(price, 2 * plainPrice);
        }
        // The viewport's whole area, at its weight, is in the price.
        const long long viewportArea = static_cast<long long>(view->viewport()->width()) * view->viewport()->height();
        EXPECT_GE(price, viewportArea * AUILib::PaintWeightOf(view->viewport()) / AUILib::kPaintWeightScale);
    }
}

} // namespace
