// A widget is priced by the look it has where its class's looks differ
// much: a slider by its groove and handle and the tick lines it draws, a
// tool button by whether it draws its arrow alone over the whole button.
// So a form of sliders grows as far as Qt's own builder's window does, while
// sliders whose ticks are drawn at every pixel are still held; and a sheet
// that names other classes leaves a widget at its own weight.
#include "AgnosticUIException.h"
#include "FormBudgetShapes.h"
#include "FormFidelity.h"
#include "FormPaintPrice.h"
#include "FormTestSupport.h"
#include "HeldAtBound.h"
#include "LanguageFileDir.h"
#include "PaintWeights.h"
#include "WindowGuard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace budget_shapes;

// Nearly as many sliders as a form may stack one under another (a dialog
// needs no more than 4,096 pixels down): without ticks, seven eighths of
// the painted area's budget at 4,352 pixels square; their ticks drawn at
// every pixel, both sides, a fifth as much again.
constexpr int kStackedSliders = 160;

bool Within(const AUILib::PaintPrice& price) { return AUILib::PaintBudgetExceeded(price).isNull(); }

struct Loaded {
    std::unique_ptr<VetoDialog> dialog;
    QWidget* window = nullptr;
};

Loaded Load(LanguageFileDir& dir, const QByteArray& form)
{
    Loaded loaded;
    if (!dir.WriteEnciphered(QStringLiteral("looks.ui.kw"), form))
        return loaded;
    try {
        loaded.dialog = std::make_unique<VetoDialog>(dir.PathOf(QStringLiteral("looks.ui.kw")));
        loaded.window = loaded.dialog->GetWndPtr();
    } catch (const AUILib::AgnosticUIException&) {
    }
    return loaded;
}

int RowOf(const char* className)
{
    int count = 0;
    const AUILib::PaintWeightRow* rows = AUILib::PaintWeightRows(&count);
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(rows[i].className, className) == 0)
            return rows[i].own;
    }
    return 0;
}

QByteArray Number(const char* name, int value)
{
    return QByteArray("<property name=\"") + name + "\"><number>" + QByteArray::number(value) + "</number></property>";
}

// A slider over [minimum, 0] with a tick every interval (none for 0), on
// position's sides.
QByteArray Slider(const char* name, const char* orientation, int minimum, int interval,
                  const char* position = "QSlider::TicksBothSides", const QByteArray& more = QByteArray())
{
    return QByteArray("<widget class=\"QSlider\" name=\"") + name + "\">" + Enum("orientation", orientation) +
           Number("minimum", minimum) + Number("maximum", 0) + Number("singleStep", 1) + Number("pageStep", 10) +
           (interval > 0 ? Enum("tickPosition", position) + Number("tickInterval", interval)
                         : Enum("tickPosition", "QSlider::NoTicks")) +
           more + "</widget>";
}

QByteArray ToolButton(const char* name, const char* arrow, const char* style)
{
    return QByteArray("<widget class=\"QToolButton\" name=\"") + name + "\">" + Text("text", "Tool") +
           Enum("arrowType", arrow) + Enum("toolButtonStyle", style) + "</widget>";
}

QByteArray Fixed(const QByteArray& widget, int width, int height)
{
    const int open = widget.indexOf('>') + 1;
    return widget.left(open) + Extent("minimumSize", width, height) + Extent("maximumSize", width, height) +
           widget.mid(open);
}

// Each in a cell of a row of one grid.
QByteArray InARow(const std::vector<QByteArray>& widgets, const QByteArray& sheet = QByteArray())
{
    QByteArray items;
    for (std::size_t i = 0; i < widgets.size(); ++i)
        items += "<item row=\"0\" column=\"" + QByteArray::number(static_cast<int>(i)) + "\">" + widgets[i] + "</item>";
    return Dialog("<layout class=\"QGridLayout\">" + items + "</layout>", sheet);
}

int WeightOf(const QWidget* window, const char* name)
{
    const QWidget* widget = window->findChild<QWidget*>(QString::fromLatin1(name));
    EXPECT_TRUE(widget) << name;
    return widget ? AUILib::PaintWeightOf(widget) : 0;
}

// Sliders of one size, 2,000 pixels long: the ticks add to the groove's
// weight as densely as they are drawn, a few next to nothing; a thicker
// slider draws the same groove and weighs less per pixel.
TEST(FormPaintLooks, ASliderIsWeighedByItsGrooveAndTheTicksItDraws)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    const QByteArray form = InARow({
        Fixed(Slider("bare", "Qt::Vertical", -2000, 0), 30, 2000),
        // A mixer's fader: a tick every 3,276 of 25,600 values.
        Fixed(Slider("few", "Qt::Vertical", -25600, 3276, "QSlider::TicksBelow"), 30, 2000),
        Fixed(Slider("everyEighth", "Qt::Vertical", -2000, 8), 30, 2000),
        Fixed(Slider("every", "Qt::Vertical", -2000, 1), 30, 2000),
        // Ten thousand values on fewer pixels: drawn no more than one a pixel.
        Fixed(Slider("tenThousand", "Qt::Vertical", -10000, 1), 30, 2000),
        Fixed(Slider("everyThick", "Qt::Vertical", -2000, 1), 300, 2000),
        Fixed(Slider("bareThick", "Qt::Vertical", -2000, 0), 300, 2000),
    });
    WarningLog log;
    Loaded loaded = Load(dir, form);
    ASSERT_TRUE(loaded.window) << log.Text();
    QWidget* window = loaded.window;
    WindowGuard guard(window);
    AUILib::LayOutAsShown(window);
    const int bare = WeightOf(window, "bare");
    EXPECT_GT(bare, 0);
    EXPECT_LT(bare, AUILib::kPaintWeightScale);
    EXPECT_LE(WeightOf(window, "few"), bare + 2);
    EXPECT_GT(WeightOf(window, "everyEighth"), bare);
    EXPECT_GT(WeightOf(window, "every"), WeightOf(window, "everyEighth"));
    // A tick at every step is more than the groove's pixels: drawn at
    // every other, four times the lines of one every eighth step.
    const int every = WeightOf(window, "every");
    EXPECT_GE(every - bare, 3 * (WeightOf(window, "everyEighth") - bare));
    // Ten thousand steps are drawn no more than one a pixel: no more than
    // twice as many lines.
    EXPECT_GT(WeightOf(window, "tenThousand"), every);
    EXPECT_LE(WeightOf(window, "tenThousand") - bare, 2 * (every - bare));
    EXPECT_LT(WeightOf(window, "everyThick"), WeightOf(window, "every") / 5);
    EXPECT_LT(WeightOf(window, "bareThick"), bare / 5);
    EXPECT_GT(WeightOf(window, "everyThick"), WeightOf(window, "bareThick"));
}

// A tool button draws its arrow alone over its whole area, the dearest
// look of all; beside or under its text, in the icon's room; or none.
TEST(FormPaintLooks, AToolButtonIsWeighedByWhetherItDrawsItsArrowAlone)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    const QByteArray form = InARow({
        Fixed(ToolButton("none", "Qt::NoArrow", "Qt::ToolButtonTextOnly"), 400, 400),
        Fixed(ToolButton("textOnly", "Qt::DownArrow", "Qt::ToolButtonTextOnly"), 400, 400),
        Fixed(ToolButton("beside", "Qt::DownArrow", "Qt::ToolButtonTextBesideIcon"), 400, 400),
        Fixed(ToolButton("under", "Qt::DownArrow", "Qt::ToolButtonTextUnderIcon"), 400, 400),
        Fixed(ToolButton("alone", "Qt::DownArrow", "Qt::ToolButtonIconOnly"), 400, 400),
    });
    WarningLog log;
    Loaded loaded = Load(dir, form);
    ASSERT_TRUE(loaded.window) << log.Text();
    WindowGuard guard(loaded.window);
    const int none = WeightOf(loaded.window, "none");
    EXPECT_GT(none, 0);
    EXPECT_LT(none, AUILib::kPaintWeightScale);
    for (const char* name : {"textOnly", "beside", "under"})
        EXPECT_EQ(WeightOf(loaded.window, name), none) << name;
    EXPECT_EQ(WeightOf(loaded.window, "alone"), RowOf("QToolButton"));
    EXPECT_GT(RowOf("QToolButton"), AUILib::kPaintWeightScale);
}

// A sheet that names a widget's class (in any state) paints it through the
// sheet's style: the dearest at least, its ticks on top; one that names
// another class only leaves it as it is.
TEST(FormPaintLooks, ASheetWeighsTheWidgetsItNamesAsTheDearest)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    const std::vector<QByteArray> widgets = {
        Fixed(Slider("slider", "Qt::Vertical", -2000, 1), 300, 2000),
        Fixed(ToolButton("button", "Qt::NoArrow", "Qt::ToolButtonTextOnly"), 400, 400),
        Fixed("<widget class=\"QFrame\" name=\"frame\">" + Enum("frameShape", "QFrame::StyledPanel") + "</widget>",
              800, 800),
    };
    int plainSlider = 0;
    int plainFrame = 0;
    for (const char* sheet : {"", "QToolButton:checked { background-color: red; }",
                              "QSlider:disabled, QFrame:disabled { background-color: red; }"}) {
        SCOPED_TRACE(sheet);
        WarningLog log;
        Loaded loaded = Load(dir, InARow(widgets, sheet));
        ASSERT_TRUE(loaded.window) << log.Text();
        WindowGuard guard(loaded.window);
        AUILib::LayOutAsShown(loaded.window);
        const int slider = WeightOf(loaded.window, "slider");
        const int button = WeightOf(loaded.window, "button");
        const int frame = WeightOf(loaded.window, "frame");
        if (!*sheet) {
            plainSlider = slider;
            plainFrame = frame;
            EXPECT_LT(button, AUILib::kPaintWeightScale);
        } else if (std::strstr(sheet, "QToolButton")) {
            EXPECT_EQ(button, AUILib::kPaintWeightScale);
            EXPECT_EQ(slider, plainSlider);
            EXPECT_EQ(frame, plainFrame);
        } else {
            EXPECT_LT(button, AUILib::kPaintWeightScale);
            EXPECT_EQ(frame, AUILib::kPaintWeightScale);
            // The ticks drawn weigh on top of the sheet's paint.
            EXPECT_GT(slider, AUILib::kPaintWeightScale);
            EXPECT_GT(slider, plainSlider);
        }
    }
}

QByteArray Policy(const char* horizontal, const char* vertical)
{
    return QByteArray("<property name=\"sizePolicy\"><sizepolicy hsizetype=\"") + horizontal + "\" vsizetype=\"" +
           vertical + "\"><horstretch>0</horstretch><verstretch>0</verstretch></sizepolicy></property>";
}

QByteArray Item(const QByteArray& content) { return "<item>" + content + "</item>"; }

QByteArray Label(const QByteArray& text) { return "<widget class=\"QLabel\">" + Text("text", text) + "</widget>"; }

QByteArray Checkable(const QByteArray& text)
{
    return "<widget class=\"QToolButton\">" + Text("text", text) +
           "<property name=\"checkable\"><bool>true</bool></property></widget>";
}

// A row of items, centred between spacers.
QByteArray Centred(const std::vector<QByteArray>& widgets)
{
    QByteArray row = "<layout class=\"QHBoxLayout\">" + Number("spacing", 0) + Item(Spacer("Qt::Horizontal", 40, 20));
    for (const QByteArray& widget : widgets)
        row += Item(widget) + Item(Spacer("Qt::Horizontal", 40, 20));
    return row + "</layout>";
}

// A mixer's form: strips of two faders (25,600 values, a tick every 3,276,
// one below and one above) over their mute and link buttons, each strip a
// frame in a frame in a group box, under a sheet that colours the checked
// buttons.
QByteArray Mixer(int strips)
{
    auto fader = [](const char* position) {
        return Slider("", "Qt::Vertical", -25600, 3276, position, Policy("Fixed", "Expanding"))
            .replace("name=\"\"", "");
    };
    auto frame = [](const QByteArray& layout) {
        return "<widget class=\"QFrame\">" + Enum("frameShape", "QFrame::StyledPanel") +
               Enum("frameShadow", "QFrame::Plain") + layout + "</widget>";
    };
    QByteArray stripItems;
    for (int strip = 0; strip < strips; ++strip) {
        const QByteArray column =
            "<layout class=\"QVBoxLayout\">" + Item(Centred({Label("0 dB"), Label("0 dB")})) +
            Item(Centred({fader("QSlider::TicksBelow"), fader("QSlider::TicksAbove")})) +
            Item(Centred({Checkable("Mute"), Checkable("Mute")})) + Item(Centred({Checkable("Stereo Link")})) +
            "</layout>";
        stripItems += "<item row=\"1\" column=\"" + QByteArray::number(strip) + "\">" + frame(column) + "</item>";
        stripItems += "<item row=\"0\" column=\"" + QByteArray::number(strip) + "\">" + Label("Input") + "</item>";
    }
    const QByteArray mixer = "<widget class=\"QFrame\">" + Policy("Expanding", "Expanding") +
                             Enum("frameShape", "QFrame::StyledPanel") + "<layout class=\"QGridLayout\">" +
                             stripItems + "</layout></widget>";
    const QByteArray group = "<widget class=\"QGroupBox\">" + Text("title", "Hardware Mixer") +
                             "<layout class=\"QHBoxLayout\">" + Item(mixer) + "</layout></widget>";
    const QByteArray choices = "<item row=\"0\" column=\"0\">" + Label("Sync source") +
                               "</item><item row=\"0\" column=\"1\"><widget class=\"QComboBox\"/></item>";
    return Dialog(Extent("geometry", 977, 758, "rect") + "<layout class=\"QGridLayout\">" + choices +
                      "<item row=\"1\" column=\"0\" colspan=\"2\">" + group + "</item></layout>",
                  "QToolButton:checked { background-color: red; color: white; border-radius: 4px; }");
}

// A mixer of seven strips, fourteen faders with a handful of ticks each,
// grows to the size of a large screen as Qt's own builder's window does.
TEST(FormPaintLooks, AMixersFadersGrowAsFarAsQtsOwnBuildersWindow)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    const QByteArray form = Mixer(7);
    WarningLog log;
    Loaded loaded = Load(dir, form);
    ASSERT_TRUE(loaded.window) << log.Text();
    QWidget* window = loaded.window;
    WindowGuard guard(window);
    ASSERT_EQ(window->findChildren<QSlider*>().size(), 14);
    std::unique_ptr<QWidget> reference = FormFidelity::Reference(form, QString());
    ASSERT_TRUE(reference);
    loaded.dialog->DoModeless();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    reference->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(reference.get()));
    const QSize large(3840, 2160);
    window->resize(large);
    reference->resize(large);
    QApplication::processEvents();
    EXPECT_EQ(reference->size(), large);
    EXPECT_EQ(window->size(), reference->size());
    EXPECT_EQ(log.Count(QStringLiteral("AUILib")), 0) << log.Text();
    EXPECT_TRUE(Within(AUILib::PriceOfPainting(window)));
}

// Sliders a line high, one under another over a window of 4,352 pixels
// square: without ticks, or with a few, within the budgets there; with a
// tick at every step, drawn at every pixel of their grooves, held at the
// largest size within them (HeldAtBound.h), as much as their tick lines
// cost.
TEST(FormPaintLooks, SlidersWithTicksAtEveryPixelAreStillHeld)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    const QSize asked(4352, 4352);
    // 4,000 steps: a tick at each pixel of a groove about as long.
    const struct {
        const char* what;
        int interval;
        bool held;
    } cases[] = {
        {"no ticks", 0, false},
        {"a tick every 500 steps", 500, false},
        {"a tick at every step", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray items;
        for (int i = 0; i < kStackedSliders; ++i)
            items += Item(Slider("", "Qt::Horizontal", -4000, c.interval).replace("name=\"\"", ""));
        WarningLog log;
        Loaded loaded = Load(dir, Dialog("<layout class=\"QVBoxLayout\">" + Number("spacing", 0) + items + "</layout>"));
        ASSERT_TRUE(loaded.window) << log.Text();
        QWidget* window = loaded.window;
        WindowGuard guard(window);
        loaded.dialog->DoModeless();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        SizingSteps steps(window);
        steps.Run([&]() { window->resize(asked); });
        steps.Run([]() { QApplication::processEvents(); });
        const AUILib::PaintPrice shown = AUILib::PriceOfPainting(window);
        std::printf("%-28s shown at %4d by %4d: %6.2f%% of the painted area's budget\n", c.what, window->width(),
                    window->height(), 100.0 * static_cast<double>(shown.paintedArea) / AUILib::kBudgetPaintedArea);
        EXPECT_TRUE(Within(shown)) << AUILib::PaintBudgetExceeded(shown).toStdString();
        if (c.held) {
            EXPECT_LT(window->width() + window->height(), asked.width() + asked.height());
            ExpectHeldAtBound(window, window->size(), asked, steps);
            EXPECT_EQ(log.Count(QStringLiteral("AUILib: window held at")), 1) << log.Text();
        } else {
            EXPECT_EQ(window->size(), asked);
            EXPECT_EQ(log.Count(QStringLiteral("AUILib")), 0) << log.Text();
        }
    }
}

} // namespace
