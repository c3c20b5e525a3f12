// A slider's tick marks over ranges of any size: shown and painted within
// two seconds of processor time (Qt's styles step one tick per interval
// across the whole range), drawn where Qt draws them when they are few, and
// spread evenly over the groove when there are more than it has pixels.
// Under the platform's own style, Fusion in a light and a dark look, and an
// application style sheet.
#include "DarkLook.h"
#include "PicturePixels.h"
#include "RangesTestKit.h"
#include "Screenshot.h"
#include "WindowGuard.h"

#include "BaseImpl.h"
#include "Dialog.h"
#include "Slider.h"
#include "SliderQt.h"

#include <QApplication>
#include <QHoverEvent>
#include <QImage>
#include <QSlider>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace AUILib;

namespace {

double ProcessorSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// The application's style sheet for one scope, as the agent sets one: every
// widget is then drawn through Qt's style-sheet style.
class AppSheet {
public:
    explicit AppSheet(const QString& sheet) : saved_(qApp->styleSheet()) { qApp->setStyleSheet(sheet); }
    ~AppSheet() { qApp->setStyleSheet(saved_); }
    AppSheet(const AppSheet&) = delete;
    AppSheet& operator=(const AppSheet&) = delete;

private:
    QString saved_;
};

// The looks the library's sliders are drawn in: the platform's own style
// (no change), Fusion with a light and a dark palette, and the platform's
// style under an application style sheet.
struct Look {
    const char* name;
    std::function<std::shared_ptr<void>()> make;
};

const Look kLooks[] = {
    {"platform", [] { return std::shared_ptr<void>(); }},
    {"light", [] { return std::shared_ptr<void>(std::make_shared<LightLook>()); }},
    {"dark", [] { return std::shared_ptr<void>(std::make_shared<DarkLook>()); }},
    {"sheet",
     [] {
         return std::shared_ptr<void>(std::make_shared<AppSheet>(QStringLiteral("QPushButton{height: 20px}")));
     }},
};

struct Ticks {
    const char* name;
    int minimum;
    int maximum;
    int interval;   // 0: the styles take the single step, or the page step when that is too fine
    int single;
    int page;
    Qt::Orientation orientation;
};

// The properties everything but the painting sees, as the code set them.
void ExpectUnchanged(const QSlider* widget, const Ticks& t)
{
    EXPECT_EQ(widget->minimum(), t.minimum);
    EXPECT_EQ(widget->maximum(), t.maximum);
    EXPECT_EQ(widget->tickInterval(), t.interval);
    EXPECT_EQ(widget->singleStep(), t.single);
    EXPECT_EQ(widget->pageStep(), t.page);
    EXPECT_EQ(widget->tickPosition(), QSlider::TicksBothSides);
}

void Apply(QSlider* widget, const Ticks& t)
{
    widget->setOrientation(t.orientation);
    widget->setTickPosition(QSlider::TicksBothSides);
    widget->setTickInterval(t.interval);
    if (t.orientation == Qt::Horizontal)
        widget->setFixedSize(240, 40);
    else
        widget->setFixedSize(40, 240);
}

// Every row took from 4.5 s to minutes of processor time at each paint, the
// window never shown.
TEST(SliderTicks, HugeRangesAreShownAndPaintedWithinTwoSeconds)
{
    const Ticks rows[] = {
        {"ten million, interval 1", 0, 10000000, 1, 1, 10, Qt::Horizontal},
        {"a billion, interval 0, steps of 1", 0, 1000000000, 0, 1, 10, Qt::Horizontal},
        {"a billion, interval 0, both steps 1, vertical", 0, 1000000000, 0, 1, 1, Qt::Vertical},
        {"the whole int range, interval 1", INT_MIN, INT_MAX, 1, 1, 1, Qt::Horizontal},
    };
    for (const Look& look : kLooks) {
        const auto scope = look.make();
        for (const Ticks& t : rows) {
            SCOPED_TRACE(std::string(look.name) + ": " + t.name);
            QWidget window;
            Slider slider;
            slider.Create(&window);
            slider.SetRange(t.minimum, t.maximum);
            slider.SetLineSize(t.single);
            slider.SetPageSize(t.page);
            slider.SetValue(t.maximum / 3);
            auto* widget = qobject_cast<QSlider*>(slider.GetBaseImpl()->GetWndPtr());
            ASSERT_TRUE(widget);
            Apply(widget, t);

            const double start = ProcessorSeconds();
            window.show();
            QApplication::processEvents();
            const QImage picture = window.grab().toImage();
            widget->repaint();
            EXPECT_LT(ProcessorSeconds() - start, 2.0);
            EXPECT_FALSE(picture.isNull());
            ExpectUnchanged(widget, t);
            EXPECT_EQ(slider.GetValue(), t.maximum / 3);
        }
    }
}

// The runs of ink along row y of picture: [first, last] columns of pixels
// apart from the background.
std::vector<std::pair<int, int>> InkRuns(const QImage& picture, int y)
{
    const QColor background = DominantColour(picture);
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < picture.width(); ++x) {
        if (PixelsAwayFrom(picture, QRect(x, y, 1, 1), background, 12) == 0)
            continue;
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.emplace_back(x, x);
    }
    return runs;
}

// The row of the upper ticks: the one of the top quarter with most runs.
int TickRow(const QImage& picture)
{
    int best = 0;
    for (int y = 1; y < picture.height() / 4; ++y) {
        if (InkRuns(picture, y).size() > InkRuns(picture, best).size())
            best = y;
    }
    return best;
}

// The columns in which two pictures differ.
int DifferentColumns(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
        for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++count;
                break;
            }
        }
    }
    return count;
}

// The library's slider and a plain QSlider with the same properties, side
// by side in one window: pictures of both.
struct TwoPictures {
    QImage library;
    QImage plain;
};

// act, if given, is done to both before the pictures are taken.
TwoPictures PicturesOf(const Ticks& t, const Ticks& plainTicks, const QString& name,
                       const std::function<void(QSlider*)>& act = nullptr)
{
    QWidget window;
    window.resize(240, 100);
    Slider slider;
    slider.Create(&window);
    slider.SetRange(t.minimum, t.maximum);
    slider.SetLineSize(t.single);
    slider.SetPageSize(t.page);
    auto* widget = qobject_cast<QSlider*>(slider.GetBaseImpl()->GetWndPtr());
    Apply(widget, t);
    auto* plain = new QSlider(&window);
    plain->setRange(plainTicks.minimum, plainTicks.maximum);
    plain->setSingleStep(plainTicks.single);
    plain->setPageStep(plainTicks.page);
    Apply(plain, plainTicks);
    plain->move(0, 50);
    window.show();
    QApplication::processEvents();
    if (act) {
        act(widget);
        act(plain);
    }
    if (!name.isEmpty())
        saveScreenshot(&window, name);
    return {widget->grab().toImage(), plain->grab().toImage()};
}

// Few ticks are Qt's own picture; more ticks than the groove has pixels give
// Qt's picture too (a band of ticks), but for a column here and there.
TEST(SliderTicks, TicksAreDrawnWhereQtDrawsThem)
{
    const Ticks rows[] = {
        {"eleven", 0, 10, 1, 1, 10, Qt::Horizontal},
        {"two thousand", 0, 2000, 1, 1, 10, Qt::Horizontal},
        {"two thousand, interval 0, steps of 1", -1000, 1000, 0, 1, 1, Qt::Horizontal},
    };
    for (const Look& look : kLooks) {
        const auto scope = look.make();
        for (size_t i = 0; i < std::size(rows); ++i) {
            const Ticks& t = rows[i];
            SCOPED_TRACE(std::string(look.name) + ": " + t.name);
            const TwoPictures pictures = PicturesOf(t, t, QStringLiteral("slider_ticks_%1_%2").arg(look.name).arg(i));
            // Thinned: Qt's band of ticks, a column of it missing here and there.
            EXPECT_LE(DifferentColumns(pictures.library, pictures.plain), t.maximum == 10 ? 0 : 8);
        }
        // Eleven ticks, evenly spaced.
        const QImage eleven = PicturesOf(rows[0], rows[0], QString()).library;
        const auto runs = InkRuns(eleven, TickRow(eleven));
        ASSERT_EQ(runs.size(), 11u);
        for (size_t i = 2; i < runs.size(); ++i) {
            const int gap = runs[i].first - runs[i - 1].first;
            EXPECT_LE(std::abs(gap - (runs[1].first - runs[0].first)), 1) << i;
        }
    }
}

// A billion values (interval 0, steps of 1): a band of ticks from the
// minimum's place to the maximum's, as Qt would draw it, with no gap wider
// than one pixel.
TEST(SliderTicks, HugeRangeTicksSpreadEvenlyOverTheGroove)
{
    const Ticks huge = {"a billion", 0, 1000000000, 0, 1, 1, Qt::Horizontal};
    const Ticks eleven = {"eleven", 0, 10, 1, 1, 10, Qt::Horizontal};
    for (const Look& look : kLooks) {
        const auto scope = look.make();
        SCOPED_TRACE(look.name);
        const TwoPictures pictures = PicturesOf(huge, eleven, QStringLiteral("slider_ticks_%1_billion").arg(look.name));
        const int row = TickRow(pictures.plain);
        const auto ends = InkRuns(pictures.plain, row);
        ASSERT_EQ(ends.size(), 11u);
        const auto band = InkRuns(pictures.library, row);
        ASSERT_FALSE(band.empty());
        EXPECT_EQ(band.front().first, ends.front().first);
        EXPECT_NEAR(band.back().second, ends.back().second, 1);
        for (size_t i = 1; i < band.size(); ++i)
            EXPECT_LE(band[i].first - band[i - 1].second, 2) << band[i].first;
    }
}

// The middle of the handle of a horizontal slider at its minimum.
QPoint HandleMiddle(QSlider* widget)
{
    return QPoint(widget->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, widget) / 2, widget->height() / 2);
}

// The handle held down, and the mouse over it, look as Qt draws them when
// the ticks are thinned too (the slider follows its pressed and hovered
// parts as QSlider does).
TEST(SliderTicks, PressedAndHoveredHandlesLookAsQtDrawsThem)
{
    const Ticks thinned = {"two thousand", 0, 2000, 1, 1, 10, Qt::Horizontal};
    const struct {
        const char* name;
        std::function<void(QSlider*)> act;
    } states[] = {
        {"pressed", [](QSlider* w) { SendMouse(w, QEvent::MouseButtonPress, HandleMiddle(w)); }},
        {"hovered",
         [](QSlider* w) {
             w->setAttribute(Qt::WA_UnderMouse);
             QHoverEvent enter(QEvent::HoverEnter, HandleMiddle(w), QPoint(-1, -1));
             QApplication::sendEvent(w, &enter);
         }},
        {"pressed beside the handle",
         [](QSlider* w) { SendMouse(w, QEvent::MouseButtonPress, QPoint(w->width() / 2, w->height() / 2)); }},
        {"released", [](QSlider* w) { DragAlong(w, {HandleMiddle(w), HandleMiddle(w)}); }},
    };
    for (const Look& look : kLooks) {
        const auto scope = look.make();
        const QImage resting = PicturesOf(thinned, thinned, QString()).plain;
        for (const auto& state : states) {
            SCOPED_TRACE(std::string(look.name) + ": " + state.name);
            const TwoPictures pictures = PicturesOf(thinned, thinned, QString(), state.act);
            EXPECT_LE(DifferentColumns(pictures.library, pictures.plain), 8);
            // A pressed handle looks pressed (the dark palette draws it alike).
            if (std::string(state.name) == "pressed" && std::string(look.name) != "dark") {
                EXPECT_GT(DifferentColumns(pictures.plain, resting), 8);
            }
        }
    }
}

// A form's slider is the library's: the form at the limits of what a form
// may say (ten thousand values, interval 0, steps of 1) is shown and painted
// within 2 s, its ticks drawn; the hostile one (a billion values) is refused,
// or shown as quickly.
TEST(SliderTicks, FormSlidersAreShownWithinTwoSecondsOrRefused)
{
    const struct {
        const char* fixture;
        bool mayBeRefused;
    } cases[] = {
        {"slider_ticks_limits", false},
        {"hostile_slider_ticks", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::wstring path =
            QStringLiteral(AUILIB_FIXTURES_ENCIPHERED "/auiresources/ui/%1.ui.kw").arg(c.fixture).toStdWString();
        const double start = ProcessorSeconds();
        try {
            Dialog dialog(path);
            WindowGuard guard(dialog.GetWndPtr());
            auto slider = dialog.GetElementByName(L"slider");
            ASSERT_TRUE(slider);
            auto* widget = qobject_cast<SliderQt*>(slider->GetBaseImpl()->GetWndPtr());
            ASSERT_TRUE(widget);
            EXPECT_EQ(widget->tickPosition(), QSlider::TicksBothSides);
            dialog.GetWndPtr()->resize(300, 80);
            dialog.GetWndPtr()->show();
            QApplication::processEvents();
            const QImage picture = widget->grab().toImage();
            EXPECT_LT(ProcessorSeconds() - start, 2.0);
            EXPECT_GT(InkRuns(picture, TickRow(picture)).size(), 0u);
        } catch (const std::exception& e) {
            EXPECT_TRUE(c.mayBeRefused) << e.what();
            EXPECT_LT(ProcessorSeconds() - start, 2.0);
        }
    }
}

}   // namespace
