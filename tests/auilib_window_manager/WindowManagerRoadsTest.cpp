// A held dialog's window stays within the paint budgets on the roads by
// which it could leave the price it was given as it showed:
//   - narrower: a word-wrapped label in a scroll area's contents grows
//     taller as its row narrows, and a widget beside it, as tall as the
//     row, grows with it; the window, cheap at its own width and at the
//     screen's, is narrowed by the application or by a user's drag;
//   - widgets shown after the window opened: the dear part of a form is
//     hidden through the library's controls before the window shows (the
//     window cheap at any size then), shown through them once it stands,
//     and the window maximised.
// Qt's own form builder's window, the control, goes through the same road
// beside each: over the budgets on it where the form is dear there, and
// where it is not, the library's window takes the control's sizes. What a
// step may cost the library is measured from what the control's dearest
// step cost.
#include "ManagerTestKit.h"

#include <gtest/gtest.h>

#include <QSize>
#include <QStandardPaths>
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
    QSize screen;
    bool dear;            // over the budgets somewhere on the road
    bool control;         // the control runs beside; else a step's cost is measured from none
};

std::ostream& operator<<(std::ostream& out, const Road& road) { return out << road.name; }

// The nests maximised on the larger screens go without the control: it
// would take a minute of a sanitizer build's processor time there, and the
// row on the smallest shows the road dear. A window held within the
// budgets takes a fraction of a second at any screen's size.
const Road kRoads[] = {
    {"ButtonNarrowedByTheApplication", "wrapped-label-button", "narrow-app", {1920, 1080}, true, true},
    {"ButtonNarrowedByADrag", "wrapped-label-button", "narrow-drag", {1920, 1080}, true, true},
    {"ComboNarrowedByTheApplication", "wrapped-label-combo", "narrow-app", {1920, 1080}, true, true},
    {"ComboNarrowedByADrag", "wrapped-label-combo", "narrow-drag", {1920, 1080}, true, true},
    {"NestsShownLaterMaximised", "spin-nests-later-10x15", "show-later-maximise", {1920, 1080}, true, true},
    {"NestsShownLaterMaximisedOn2560", "spin-nests-later-10x15", "show-later-maximise", {2560, 1440}, true, false},
    {"NestsShownLaterMaximisedOn3840", "spin-nests-later-10x15", "show-later-maximise", {3840, 2160}, true, false},
    {"DetailsShownLaterMaximised", "details-later", "show-later-maximise", {1920, 1080}, false, true},
};

class WindowManagerRoads : public testing::TestWithParam<Road> {};

TEST_P(WindowManagerRoads, TheWindowStaysWithinTheBudgets)
{
    if (!MissingTools().empty())
        GTEST_SKIP() << MissingTools();
    const Road& road = GetParam();
    TestDisplay display(road.screen);
    ASSERT_TRUE(display.Running()) << display.Failure().toStdString();
    auto probe = [&](const char* build) {
        return Probe(display, QLatin1String(road.form), QLatin1String(build), QLatin1String(road.action));
    };
    const ProbeLine library = probe("library");
    ASSERT_TRUE(library.failure.isEmpty()) << library.failure.toStdString();
    ExpectAtRest(library);
    SCOPED_TRACE(library.what.toStdString() + ": " + library.text.toStdString());
    EXPECT_EQ(library.Number("over_seen"), 0);
    EXPECT_LE(Worst(library, "step_mb"), kStepMb);
    if (!road.control) {
        EXPECT_LE(Worst(library, "step_cpu_ms"), kStepCpuMsOverControl);
        return;
    }
    const ProbeLine reference = probe("reference");
    ASSERT_TRUE(reference.failure.isEmpty()) << reference.failure.toStdString();
    SCOPED_TRACE(reference.what.toStdString() + ": " + reference.text.toStdString());
    EXPECT_LE(Worst(library, "step_cpu_ms"), Worst(reference, "step_cpu_ms") + kStepCpuMsOverControl);
    if (road.dear) {
        // The road is dear: the control was laid out over the budgets on it.
        EXPECT_EQ(reference.Number("over_seen"), 1);
        return;
    }
    // A form cheap at any size is left to the manager as the control is.
    ExpectAtRest(reference);
    EXPECT_EQ(reference.Number("over_seen"), 0);
    EXPECT_EQ(library.Number("held_logged"), 0);
    EXPECT_EQ(library.Size("max"), kNoMaximum);
    EXPECT_EQ(library.Size("window"), reference.Size("window"));
    EXPECT_EQ(library.Size("restored"), reference.Size("restored"));
}

INSTANTIATE_TEST_SUITE_P(Road, WindowManagerRoads, testing::ValuesIn(kRoads),
                         [](const testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

} // namespace
