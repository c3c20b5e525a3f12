// A held dialog's window under a window manager whose tree the application
// or its user makes dearer once it stands: a long text for a wrapped label,
// a larger font for it or for the whole application, a page picked after a
// narrowing. The window keeps the size it had, is never painted over the
// budgets where a size within them exists, and comes to rest; an ordinary
// notes dialog given a long text ends as Qt's own builder's window does.
// Qt's builder's window, the control, goes through the same steps.
#include "ManagerTestKit.h"

#include <gtest/gtest.h>

#include <QSize>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <iostream>
#include <string>

namespace {

struct Road {
    const char* name;     // the row's name
    const char* form;     // a shape of the probe's
    const char* action;   // the probe's action
    int givenWidth;       // the width the window was given before the step, where not the shown one
    bool asControl;       // ends at the control's size, unheld
};

std::ostream& operator<<(std::ostream& out, const Road& road) { return out << road.name; }

const Road kRoads[] = {
    {"NotesGivenALongText", "notes", "long-text", 0, true},
    {"WrappedLabelGivenALargerFont", "wrapped-label-button", "larger-font", 0, false},
    {"ApplicationFontMadeLarger", "wrapped-label-button", "application-font", 0, false},
    {"ShortLabelGivenALongText", "wrapped-label-short", "long-text", 0, false},
    {"PagePickedAfterANarrowing", "wrapped-label-pages", "pick-page", 1560, false},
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
    EXPECT_GE(library.Size("window").width(), given.width());
    EXPECT_GE(library.Size("window").height(), given.height());
    EXPECT_LE(Worst(library, "step_mb"), kStepMb);
    const ProbeLine reference = probe("reference");
    ASSERT_TRUE(reference.failure.isEmpty()) << reference.failure.toStdString();
    SCOPED_TRACE(reference.what.toStdString() + ": " + reference.text.toStdString());
    EXPECT_LE(Worst(library, "step_cpu_ms"), Worst(reference, "step_cpu_ms") + kStepCpuMsOverControl);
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
