// A dialog's price holds at every size its window takes after the load:
// the fit of a dialog led by a scroll area, a resize by the user or the
// application, a drag of a splitter's handle. Each shape is set beside its
// control, the same dialog without what makes it dear.
#include "AgnosticUIException.h"
#include "FormBudgetShapes.h"
#include "FormFidelity.h"
#include "FormFolders.h"
#include "FormLimits.h"
#include "FormPaintPrice.h"
#include "FormTestSupport.h"
#include "HeldAtBound.h"
#include "ShownArea.h"
#include "PaintWeights.h"
#include "LanguageFileDir.h"
#include "WindowGuard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTest>
#include <QWindow>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace budget_shapes;

bool Within(const AUILib::PaintPrice& price) { return AUILib::PaintBudgetExceeded(price).isNull(); }

struct Loaded {
    std::unique_ptr<VetoDialog> dialog;
    QWidget* window = nullptr;
};

Loaded Load(LanguageFileDir& dir, const QByteArray& form, double screenRatio = 0.9)
{
    Loaded loaded;
    if (!dir.WriteEnciphered(QStringLiteral("grown.ui.kw"), form))
        return loaded;
    try {
        loaded.dialog = std::make_unique<VetoDialog>(dir.PathOf(QStringLiteral("grown.ui.kw")), nullptr, 0, screenRatio);
        loaded.window = loaded.dialog->GetWndPtr();
    } catch (const AUILib::AgnosticUIException&) {
    }
    return loaded;
}

// The fit goes to the size the contents ask, up to the share of the screen,
// where that is within the budgets; else to the largest size that is, the
// window fixed there and never under what its layout needs.
TEST(FormGrowth, TheFitGoesNoFurtherThanTheBudgets)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    // A share of the screen that asks for 2000 by 1500 pixels or so from
    // the offscreen platform's screen.
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    const double ratio = 2000.0 / screen.width();
    const struct {
        const char* what;
        QByteArray form;
        bool shortOfContents;
    } cases[] = {
        {"the control: contents alone", ScrollAreaLedDialog(QByteArray()), false},
        {"ten nests of twelve spin boxes in one cell", ScrollAreaLedDialog(SpinNests(10, 12)), true},
        {"two nests of twelve labels scaling a picture", ScrollAreaLedDialog(ScalingNests(2, 12)), true},
        {"one spin box", ScrollAreaLedDialog(SpinNests(1, 1)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WarningLog log;
        Loaded loaded = Load(dir, c.form, ratio);
        ASSERT_TRUE(loaded.window) << log.Text();
        QWidget* window = loaded.window;
        WindowGuard guard(window);
        EXPECT_TRUE(Within(AUILib::PriceOfPainting(window)));
        loaded.dialog->DoModeless();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QApplication::processEvents();
        loaded.dialog->ResizeDialogAccordingScreen(loaded.dialog.get());
        QApplication::processEvents();
        const QSize size = window->size();
        EXPECT_EQ(window->minimumSize(), size);
        EXPECT_EQ(window->maximumSize(), size);
        const QSize need = window->layout()->totalMinimumSize();
        EXPECT_GE(size.width(), need.width());
        EXPECT_GE(size.height(), need.height());
        const AUILib::PaintPrice shown = AUILib::PriceOfPainting(window);
        EXPECT_TRUE(Within(shown)) << AUILib::PaintBudgetExceeded(shown).toStdString();
        if (c.shortOfContents) {
            EXPECT_EQ(log.Count("short of its contents"), 1) << log.Text();
            // Shrunk no more than the budgets ask: a little larger is over.
            const long long used = std::max(shown.paintedArea * 100 / AUILib::kBudgetPaintedArea,
                                            shown.scaledArea * 100 / AUILib::kBudgetScaledArea);
            EXPECT_GE(used, 95);
        } else {
            EXPECT_EQ(log.Count("AUILib"), 0) << log.Text();
            EXPECT_GE(size.width(), 1950);
            EXPECT_GE(size.height(), 1450);
        }
        // Painted at that size: the price read above is what paints.
        EXPECT_FALSE(window->grab().isNull());
        // Fitted again at the same request, it stays.
        loaded.dialog->ResizeDialogAccordingScreen(loaded.dialog.get());
        EXPECT_EQ(window->size(), size);
        EXPECT_EQ(log.Count("short of its contents"), c.shortOfContents ? 1 : 0);
    }
}

// The fit reads the frame's margins from the platform window: a resize the
// platform has not yet reported (as under a busy window manager) changes
// nothing of what the fit gives, and the window is never fixed under what
// its layout needs, nor at an empty size.
TEST(FormGrowth, TheFitReadsTheFrameAsThePlatformHasItWhileAResizeIsPending)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    QSize fitted;
    for (const bool pending : {false, true}) {
        SCOPED_TRACE(pending ? "a resize pending" : "none pending");
        Loaded loaded = Load(dir, ScrollAreaLedDialog(SpinNests(1, 1)), 0.5);
        ASSERT_TRUE(loaded.window);
        QWidget* window = loaded.window;
        WindowGuard guard(window);
        loaded.dialog->DoModeless();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QApplication::processEvents();
        if (pending) {
            // Asked of the platform window, heard of by the widget only when
            // the platform reports it.
            window->windowHandle()->resize(200, 1);
            window->windowHandle()->setFramePosition(QPoint(5, 7));
        }
        loaded.dialog->ResizeDialogAccordingScreen(loaded.dialog.get());
        if (!pending)
            fitted = window->minimumSize();
        EXPECT_EQ(window->minimumSize(), fitted);
        EXPECT_EQ(window->maximumSize(), fitted);
        QApplication::processEvents();
        loaded.dialog->ResizeDialogAccordingScreen(loaded.dialog.get());
        QApplication::processEvents();
        const QSize need = window->layout()->totalMinimumSize();
        EXPECT_GE(window->width(), need.width());
        EXPECT_GE(window->height(), need.height());
        EXPECT_EQ(window->minimumSize(), fitted);
        EXPECT_TRUE(Within(AUILib::PriceOfPainting(window)));
    }
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    EXPECT_GT(fitted.width(), 100);
    EXPECT_GT(fitted.height(), 100);
    EXPECT_LE(fitted.width(), screen.width() / 2 + 40);
}

// A resize by the user or the application stops at the largest size within
// the budgets, to the pixel; a dialog within them at any size resizes as
// far as it is asked. Each form is a test of its own: shown at sizes of
// large screens, one takes a minute or more on a loaded machine.
struct ResizedForm {
    const char* name;   // the test's
    const char* what;
    QByteArray form;
    bool held;
};

const ResizedForm kResizedForms[] = {
    {"EmptyGrid", "the control: an empty grid", InOneCell(QByteArray()), false},
    // A label draws a text, not a bevel: at any size, within.
    {"Label", "a label filling it",
     InOneCell("<item row=\"0\" column=\"0\"><widget class=\"QLabel\">" + Text("text", "A label") + "</widget></item>"),
     false},
    {"TenSpinNests", "ten nests of fifteen spin boxes in one cell", InOneCell(SpinNests(10, 15)), true},
    {"OneSpinNest", "one nest of fifteen spin boxes", InOneCell(SpinNests(1, 15)), true},
    {"TwoScalingNests", "two nests of fifteen labels scaling a picture", InOneCell(ScalingNests(2, 15)), true},
    {"PushButton", "a push button", InOneCell("<item row=\"0\" column=\"0\"><widget class=\"QPushButton\"/></item>"),
     false},
};

void PrintTo(const ResizedForm& form, std::ostream* out) { *out << form.what; }

class FormGrowthResize : public ::testing::TestWithParam<ResizedForm> {};

INSTANTIATE_TEST_SUITE_P(Forms, FormGrowthResize, ::testing::ValuesIn(kResizedForms),
                         [](const ::testing::TestParamInfo<ResizedForm>& info) { return info.param.name; });

TEST_P(FormGrowthResize, StopsAtTheLargestSizeWithinTheBudgets)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    const QSize asked(4352, 4352);
    const ResizedForm& c = GetParam();
    // Resized once shown, as a user does, or before it shows, as an
    // application may.
    for (const bool shownFirst : {true, false}) {
        SCOPED_TRACE(std::string(c.what) + (shownFirst ? ", shown first" : ", resized first"));
        WarningLog log;
        Loaded loaded = Load(dir, c.form);
        ASSERT_TRUE(loaded.window) << log.Text();
        QWidget* window = loaded.window;
        WindowGuard guard(window);
        // The sizes the application hears of.
        std::vector<QSize> heard;
        loaded.dialog->OnResize.Connect([&heard, window]() { heard.push_back(window->size()); });
        SizingSteps steps(window);
        auto show = [&]() {
            bool exposed = false;
            steps.Run([&]() {
                loaded.dialog->DoModeless();
                exposed = QTest::qWaitForWindowExposed(window);
            });
            return exposed;
        };
        if (shownFirst) {
            ASSERT_TRUE(show());
            steps.Run([&]() { window->resize(asked); });
        } else {
            steps.Run([&]() { window->resize(asked); });
            ASSERT_TRUE(show());
        }
        steps.Run([]() { QApplication::processEvents(); });
        const QSize size = window->size();
        const AUILib::PaintPrice shown = AUILib::PriceOfPainting(window);
        EXPECT_TRUE(Within(shown)) << AUILib::PaintBudgetExceeded(shown).toStdString();
        if (c.held) {
            EXPECT_LT(size.width() + size.height(), asked.width() + asked.height());
            // One pixel more each way is over a budget, where the search
            // had time enough.
            ExpectHeldAtBound(window, size, asked, steps);
            EXPECT_EQ(log.Count("AUILib: window held at"), 1) << log.Text();
        } else {
            EXPECT_EQ(size, asked);
            EXPECT_EQ(log.Count("AUILib"), 0) << log.Text();
        }
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.back(), size);
        for (const QSize& at : heard)
            EXPECT_TRUE(Within(AUILib::PriceOfPaintingAt(window, at))) << at.width() << " by " << at.height();
        // Laid out as it stands: the layout's room is the window's.
        if (window->layout()) {
            EXPECT_EQ(window->layout()->geometry(), window->rect());
        }
        EXPECT_FALSE(window->grab().isNull());
        // Back to a small size and up again, within the budgets.
        window->resize(300, 200);
        EXPECT_EQ(window->size(), QSize(300, 200));
        window->resize(asked);
        EXPECT_TRUE(Within(AUILib::PriceOfPainting(window)));
        EXPECT_EQ(window->size() == asked, !c.held);
    }
}

// As the window shows, before the platform sizes it, its bound at its
// screen's whole free area is its maximum, which the platform hands on to a
// window manager: a held form gets the largest size within the budgets on
// the way there, an ordinary one none.
TEST(FormGrowth, TheBoundIsTheWindowsMaximumAsItShows)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    for (const bool dear : {true, false}) {
        SCOPED_TRACE(dear ? "held" : "ordinary");
        WarningLog log;
        Loaded loaded = Load(dir, InOneCell(dear ? SpinNests(10, 15) : QByteArray()));
        ASSERT_TRUE(loaded.window);
        QWidget* window = loaded.window;
        WindowGuard guard(window);
        EXPECT_EQ(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        SizingSteps steps(window);
        bool exposed = false;
        steps.Run([&]() {
            loaded.dialog->DoModeless();
            exposed = QTest::qWaitForWindowExposed(window);
        });
        ASSERT_TRUE(exposed);
        if (dear) {
            const QSize bound = window->maximumSize();
            EXPECT_LT(bound.width(), screen.width());
            EXPECT_LT(bound.height(), screen.height());
            ExpectHeldAtBound(window, bound, screen, steps);
            EXPECT_EQ(log.Count("AUILib: window held at"), 1) << log.Text();
            // The application's resize stops there, as Qt keeps a maximum.
            window->resize(screen);
            EXPECT_EQ(window->size(), bound);
        } else {
            EXPECT_EQ(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
            EXPECT_EQ(log.Count("AUILib"), 0) << log.Text();
        }
    }
}

// A size past the bound that the window takes all the same (the platform's
// full screen, or a minimum the application sets): the window takes it
// without asking again, and its widgets are laid out within the bound at
// its top left, the rest its background; back within the bound, as ever.
TEST(FormGrowth, ASizeForcedPastTheBoundLaysTheWidgetsOutWithinIt)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    WarningLog log;
    Loaded loaded = Load(dir, InOneCell(SpinNests(10, 15)));
    ASSERT_TRUE(loaded.window);
    QWidget* window = loaded.window;
    WindowGuard guard(window);
    loaded.dialog->DoModeless();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QSize bound = window->maximumSize();
    int resizes = 0;
    loaded.dialog->OnResize.Connect([&resizes]() { ++resizes; });
    window->setMinimumSize(3000, 2000);
    QApplication::processEvents();
    EXPECT_EQ(window->size(), QSize(3000, 2000));
    EXPECT_LE(window->layout()->geometry().width(), bound.width());
    EXPECT_LE(window->layout()->geometry().height(), bound.height());
    EXPECT_TRUE(Within(AUILib::PriceOfPainting(window)));
    // A change within the window lays it out within the bound again.
    window->layout()->invalidate();
    QApplication::processEvents();
    EXPECT_LE(window->layout()->geometry().width(), bound.width());
    const int heard = resizes;
    QApplication::processEvents();
    EXPECT_EQ(resizes, heard);   // nothing asked again
    EXPECT_FALSE(window->grab().isNull());
    window->setMinimumSize(0, 0);
    window->resize(300, 200);
    QApplication::processEvents();
    EXPECT_EQ(window->size(), QSize(300, 200));
    EXPECT_EQ(window->layout()->geometry(), window->rect());
    EXPECT_TRUE(window->layout()->isEnabled());
    EXPECT_EQ(log.Count("AUILib: window held at"), 1) << log.Text();
}

// The gallery's dialog (tabs and stacks whose pages not current Qt leaves
// where they last stood) asked for ever larger sizes: held within the
// budgets each time, its pages not current included, as the sizes tried
// on the way leave them where they stood.
TEST(FormGrowth, PagesNotCurrentStayWhereTheyStoodThroughTheSizesTried)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    QByteArray gallery;
    for (const FolderForm& form : FolderForms()) {
        if (form.name == QLatin1String("gallery.ui"))
            gallery = form.bytes;
    }
    ASSERT_FALSE(gallery.isEmpty());
    Loaded loaded = Load(dir, gallery);
    ASSERT_TRUE(loaded.window);
    QWidget* window = loaded.window;
    WindowGuard guard(window);
    loaded.dialog->DoModeless();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    for (const QSize& asked : {QSize(2560, 1440), QSize(3840, 2160), QSize(5120, 2880), QSize(7680, 4320)}) {
        window->resize(asked);
        QApplication::processEvents();
        const AUILib::PaintPrice shown = AUILib::PriceOfPainting(window);
        EXPECT_TRUE(Within(shown)) << asked.width() << " by " << asked.height() << ": held at " << window->width()
                                   << " by " << window->height() << ", " << shown.paintedArea << " painted";
    }
}

// A handler that resizes the window when it hears of a size (the one the
// hold gave) is held as any resize is.
TEST(FormGrowth, AResizeFromAResizeHandlerIsHeldToo)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    Loaded loaded = Load(dir, InOneCell(SpinNests(10, 15)));
    ASSERT_TRUE(loaded.window);
    QWidget* window = loaded.window;
    WindowGuard guard(window);
    loaded.dialog->DoModeless();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    int heard = 0;
    loaded.dialog->OnResize.Connect([&heard, window]() {
        if (heard++ == 0)
            window->resize(4000, 3000);
    });
    window->resize(4352, 4352);
    QApplication::processEvents();
    EXPECT_GE(heard, 1);
    EXPECT_LT(window->width(), 4000);
    EXPECT_TRUE(Within(AUILib::PriceOfPainting(window)));
}

// A layout that sets its window's largest size sets it once, within the
// bound: its later activations do not lift it.
TEST(FormGrowth, ALayoutSettingItsWindowsMaximumStaysWithinTheBound)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    for (const char* constraint : {"QLayout::SetMaximumSize", "QLayout::SetMinAndMaxSize"}) {
        SCOPED_TRACE(constraint);
        const QByteArray form = Dialog(Extent("geometry", 200, 100, "rect") + "<layout class=\"QGridLayout\">" +
                                       Enum("sizeConstraint", constraint) + SpinNests(10, 15) + "</layout>");
        Loaded loaded = Load(dir, form);
        ASSERT_TRUE(loaded.window);
        QWidget* window = loaded.window;
        WindowGuard guard(window);
        loaded.dialog->DoModeless();
        window->layout()->invalidate();
        window->layout()->activate();
        window->resize(4000, 4000);
        QApplication::processEvents();
        EXPECT_LT(window->width(), 4000);
        EXPECT_TRUE(Within(AUILib::PriceOfPainting(window)));
    }
}

// Each pane of a splitter is priced at the most a drag of its handle gives
// it: a narrow pane too dear when dragged wide is refused; one within the
// budgets is priced no lower than any drag makes it.
TEST(FormGrowth, ASplittersPanesArePricedAtTheMostADragGivesThem)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    auto splitter = SplitterWithNarrowPane;
    {
        WarningLog log;
        Loaded refused = Load(dir, splitter(4000, 1500, SpinNests(30, 14)));
        EXPECT_FALSE(refused.window);
        EXPECT_EQ(log.Count("square pixels painted by the dialog's widgets"), 1) << log.Text();
    }
    // The narrow pane's maximum is the form's, which a drag cannot pass;
    // with no maximum it is dragged to the splitter's whole width.
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held to its maximum" : "free");
        QByteArray form = splitter(1500, 600, SpinNests(1, 2));
        if (!held)
            form.replace(Extent("maximumSize", 40, 16777215), QByteArray());
        Loaded loaded = Load(dir, form);
        ASSERT_TRUE(loaded.window);
        QWidget* window = loaded.window;
        WindowGuard guard(window);
        const AUILib::PaintPrice priced = AUILib::PriceOfPainting(window);
        loaded.dialog->DoModeless();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        auto* split = window->findChild<QSplitter*>("splitter");
        ASSERT_TRUE(split);
        const QWidget* narrow = window->findChild<QWidget*>("narrow");
        ASSERT_TRUE(narrow);
        const QList<int> sizes = split->sizes();
        ASSERT_EQ(sizes.size(), 2);
        // The handle dragged all the way, one way then the other.
        for (const QList<int>& dragged : {QList<int>{sizes[0] + sizes[1], 0}, QList<int>{0, sizes[0] + sizes[1]}}) {
            split->setSizes(dragged);
            QApplication::processEvents();
            EXPECT_LE(ShownArea(window), priced.paintedArea);
            if (dragged[0] > 0) {
                if (held)
                    EXPECT_LE(narrow->width(), 40);
                else
                    EXPECT_GE(narrow->width(), 1400);
            }
        }
    }
}

// The library's own forms, the gallery's and the fixtures' show at the size
// they showed at before the bound, a dialog led by a scroll area fitted to
// all its contents, and resize as far as Qt's own builder's window does to
// the sizes of large screens. Each form shows beside Qt's window at three
// screen sizes, which takes minutes in all on a loaded machine: the forms
// are dealt in turn to kRealFormParts tests. Each part loads all of them
// (a fraction of the time a form's checks take) to count what the corpus
// holds, and runs the checks on its own share.
constexpr int kRealFormParts = 12;

class FormGrowthRealForms : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Dealt, FormGrowthRealForms, ::testing::Range(0, kRealFormParts),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Part" + std::to_string(info.param + 1) + "of" + std::to_string(kRealFormParts);
                         });

TEST_P(FormGrowthRealForms, FitAndResizeAsQtsOwnBuilderDoes)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    int resized = 0;
    int fitted = 0;
    int dealt = 0;   // the forms checked, of all parts
    for (const FolderForm& form : FolderForms()) {
        if (AUILib::CheckedForm(form.bytes, nullptr).isEmpty())
            continue;   // the hostile fixtures
        SCOPED_TRACE(form.path.toStdString());
        WarningLog log;
        Loaded loaded = Load(dir, form.bytes);
        if (!loaded.window)
            continue;   // refused once built, as some fixtures mean to be
        QWidget* window = loaded.window;
        WindowGuard guard(window);
        const QLayout* layout = window->layout();
        const bool ledByScrollArea =
            layout && layout->count() > 0 && qobject_cast<QScrollArea*>(layout->itemAt(0)->widget());
        ++(ledByScrollArea ? fitted : resized);
        if (dealt++ % kRealFormParts != GetParam())
            continue;   // another part's
        std::unique_ptr<QWidget> reference =
            FormFidelity::Reference(form.bytes, QFileInfo(form.path).absolutePath());
        ASSERT_TRUE(reference);
        const QSize loadedAt = window->size();
        loaded.dialog->DoModeless();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QApplication::processEvents();
        ASSERT_EQ(window->layout(), layout);
        if (ledByScrollArea) {
            EXPECT_EQ(log.Count("fitted"), 0) << log.Text();
            EXPECT_TRUE(Within(AUILib::PriceOfPainting(window)));
            continue;
        }
        EXPECT_EQ(window->size(), loadedAt);
        reference->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(reference.get()));
        for (const QSize& large : {QSize(1920, 1200), QSize(2560, 1600), QSize(3840, 2160)}) {
            window->resize(large);
            reference->resize(large);
            QApplication::processEvents();
            // Held smaller only where the size asked is over a budget.
            if (window->size() != reference->size()) {
                const AUILib::PaintPrice asked = AUILib::PriceOfPaintingAt(window, reference->size());
                EXPECT_FALSE(Within(asked)) << large.width() << " by " << large.height() << ": held at "
                                            << window->width() << " by " << window->height() << ", "
                                            << asked.paintedArea << " painted";
            }
        }
        std::printf("%-40s grows to %5d by %5d\n", qPrintable(form.name), window->maximumWidth(),
                    window->maximumHeight());
    }
    EXPECT_GT(resized, 30);
    EXPECT_GE(fitted, 2);
    // Every part has forms of its own to check.
    EXPECT_GE(dealt, 2 * kRealFormParts);
}

} // namespace
