// A held dialog's window under a window manager whose tree the application
// or its user makes dearer once it stands: a long text for a wrapped label,
// a larger font for it or for the whole application, a page picked after a
// narrowing. The window keeps the size it had, is never painted over the
// budgets where a size within them exists, never lays its widgets out past
// its edge, and comes to rest; an ordinary notes dialog given a long text
// ends as Qt's own builder's window does, and so does a window whose dear
// page is picked back before the application resizes it. Grown for a page
// near its screen's edge it stays on its screen; under the application's
// maximum it stays within that.
// Qt's builder's window, the control, goes through the same steps.
#include "ManagerTestKit.h"

#include <gtest/gtest.h>

#include <QSize>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

struct Road {
    const char* name;     // the row's name
    const char* form;     // a shape of the probe's
    const char* action;   // the probe's action
    int givenWidth;       // the width the window was given before the step, where not the shown one
    bool asControl;       // ends at the control's size, unheld
    bool sizedAsControl;  // held on the way, ends at the control's size and minimum
    bool onItsScreen;     // its frame within its screen's free area at the end
    QSize maximum;        // the application's maximum, where it set one
};

std::ostream& operator<<(std::ostream& out, const Road& road) { return out << road.name; }

const Road kRoads[] = {
    {"NotesGivenALongText", "notes", "long-text", 0, true, false, false, QSize()},
    {"WrappedLabelGivenALargerFont", "wrapped-label-button", "larger-font", 0, false, false, false, QSize()},
    {"ApplicationFontMadeLarger", "wrapped-label-button", "application-font", 0, false, false, false, QSize()},
    {"ShortLabelGivenALongText", "wrapped-label-short", "long-text", 0, false, false, false, QSize()},
    {"PagePickedAfterANarrowing", "wrapped-label-pages", "pick-page", 1560, false, false, false, QSize()},
    {"PagePickedBackThenResized", "wrapped-label-pages", "pick-page-back", 1560, false, true, false, QSize()},
    {"PagePickedNearTheScreensEdge", "wrapped-label-pages", "pick-page-edge", 1560, false, false, true, QSize()},
    {"PagePickedUnderAnApplicationsMaximum", "wrapped-label-pages", "pick-page-maximum", 1560, false, false, false,
     QSize(1600, 1000)},
};

class WindowManagerDearer : public testing::TestWithParam<Road> {};

TEST_P(WindowManagerDearer, TheWindowKeepsItsSizeAndRests)
{
    if (!MissingTools().empty())
        GTEST_SKIP() << MissingTools();
    const Road& road = GetParam();
    TestDisplay display(QSize(1920, 1080));
    ASSERT_TRUE(display.Running()) << display.Failure().toStdString();
    auto probe = [&](const char* build) {
        return Probe(display, QLatin1String(road.form), QLatin1String(build), QLatin1String(road.action));
    };
    const ProbeLine library = probe("library");
    ASSERT_TRUE(library.failure.isEmpty()) << library.failure.toStdString();
    ExpectAtRest(library);
    SCOPED_TRACE(library.what.toStdString() + ": " + library.text.toStdString());
    // Painted over the budgets only where no size it may take is within.
    if (library.Number("none_within") == 0) {
        EXPECT_EQ(library.Number("over_seen"), 0);
    }
    const QSize shown = library.Size("shown");
    const QSize given(road.givenWidth ? road.givenWidth : shown.width(), shown.height());
    const QSize window = library.Size("window");
    if (!road.sizedAsControl) {
        EXPECT_GE(window.width(), given.width());
        EXPECT_GE(window.height(), given.height());
    }
    // Its widgets never laid out past its edge.
    const QSize laidOut = library.Size("laid_out");
    EXPECT_LE(laidOut.width(), window.width());
    EXPECT_LE(laidOut.height(), window.height());
    if (road.onItsScreen) {
        EXPECT_TRUE(library.Rect("room").contains(library.Rect("frame")));
    }
    if (road.maximum.isValid()) {
        EXPECT_LE(window.width(), road.maximum.width());
        EXPECT_LE(window.height(), road.maximum.height());
    }
    EXPECT_LE(Worst(library, "step_mb"), kStepMb);
    const ProbeLine reference = probe("reference");
    ASSERT_TRUE(reference.failure.isEmpty()) << reference.failure.toStdString();
    SCOPED_TRACE(reference.what.toStdString() + ": " + reference.text.toStdString());
    EXPECT_LE(Worst(library, "step_cpu_ms"), Worst(reference, "step_cpu_ms") + kStepCpuMsOverControl);
    if (road.sizedAsControl) {
        EXPECT_LE(std::abs(window.width() - reference.Size("window").width()), 2);
        EXPECT_LE(std::abs(window.height() - reference.Size("window").height()), 2);
        EXPECT_LE(std::abs(library.Size("minimum").width() - reference.Size("minimum").width()), 2);
        EXPECT_LE(std::abs(library.Size("minimum").height() - reference.Size("minimum").height()), 2);
    }
    if (road.asControl) {
        ExpectAtRest(reference);
        EXPECT_EQ(library.Number("held_logged"), 0);
        EXPECT_EQ(library.Number("none_within"), 0);
        EXPECT_EQ(library.Size("window"), reference.Size("window"));
    }
}

INSTANTIATE_TEST_SUITE_P(Road, WindowManagerDearer, testing::ValuesIn(kRoads),
                         [](const testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

} // namespace
