// A dialog under a real window manager (openbox on a virtual X screen),
// maximised, made full screen or dragged by its corner as a user does: it
// comes to rest at once, resized no more and spending next to no processor
// time, and its widgets are never painted laid out over the paint budgets. A form
// dear at the screen's size stops at the largest size within them (the
// window's maximum, which the manager honours when it maximises or lets a
// drag go on); one cheap at any size is left to the manager as Qt's own
// form builder's window is, the control each case is set beside. Each
// action and form is a test of its own, on a display of its own: a probe run
// waits seconds for the window to settle, more on a loaded machine.
#include "ManagerTestKit.h"

#include <gtest/gtest.h>

#include <QSize>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <functional>
#include <iostream>
#include <string>

// A screen's size as a test's parameter, for gtest's messages.
static void PrintTo(const QSize& size, std::ostream* out) { *out << size.width() << "x" << size.height(); }

namespace {

// Ten nests of fifteen spin boxes, one in another, in one grid cell: within
// the budgets at the dialog's own size, far over them at a screen's.
const QString kHeldForm = QStringLiteral("spin-nests-10x15");
// An empty grid: within them at any size.
const QString kOrdinaryForm = QStringLiteral("empty-grid");

bool Fits(const QSize& size, const QSize& box) { return size.width() <= box.width() && size.height() <= box.height(); }

// The library's window never painted laid out over the budgets; a dear form's
// window held at a maximum smaller than the screen, told once; a cheap
// form's left without one.
void ExpectLibraryHolds(const ProbeLine& line, bool held)
{
    SCOPED_TRACE(line.what.toStdString() + ": " + line.text.toStdString());
    EXPECT_EQ(line.Number("over_seen"), 0);
    EXPECT_EQ(line.Number("held_logged"), held ? 1 : 0);
    const QSize maximum = line.Size("max");
    if (held) {
        EXPECT_TRUE(Fits(maximum, line.Size("screen")));
        EXPECT_NE(maximum, line.Size("screen"));
        EXPECT_TRUE(Fits(line.Size("laid_out"), maximum));
    } else {
        EXPECT_EQ(maximum, kNoMaximum);
    }
}

struct Pair {
    ProbeLine library;
    ProbeLine reference;
};

// The library's window and the control, run one after the other on display.
bool RunPair(WindowManagerDisplay& display, const QString& form, const QString& action, Pair* pair)
{
    pair->library = Probe(display, form, QStringLiteral("library"), action);
    pair->reference = Probe(display, form, QStringLiteral("reference"), action);
    EXPECT_TRUE(pair->library.failure.isEmpty()) << pair->library.failure.toStdString();
    EXPECT_TRUE(pair->reference.failure.isEmpty()) << pair->reference.failure.toStdString();
    return pair->library.failure.isEmpty() && pair->reference.failure.isEmpty();
}

// action done to the held form or the ordinary one, beside its control, on a
// screen of 1920 by 1080; both come to rest, and the library holds exactly
// the dear one. check judges what is particular to action.
void ForForm(bool held, const QString& action, const std::function<void(const Pair&, bool held)>& check)
{
    TestDisplay display(QSize(1920, 1080));
    ASSERT_TRUE(display.Running()) << display.Failure().toStdString();
    Pair pair;
    if (!RunPair(display, held ? kHeldForm : kOrdinaryForm, action, &pair))
        return;
    ExpectAtRest(pair.library);
    ExpectAtRest(pair.reference);
    ExpectLibraryHolds(pair.library, held);
    check(pair, held);
}

// The dear form, held, and the ordinary one, left to the manager.
class WindowManager : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (!MissingTools().empty())
            GTEST_SKIP() << MissingTools();
    }
};

INSTANTIATE_TEST_SUITE_P(Forms, WindowManager, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Held" : "Ordinary"; });

TEST_P(WindowManager, AMaximisedDialogRestsWithinTheBudgets)
{
    ForForm(GetParam(), QStringLiteral("maximise"), [](const Pair& pair, bool held) {
        if (held) {
            // Stopped at its maximum, where the control took the screen and
            // was laid out over the budgets there.
            EXPECT_TRUE(Fits(pair.library.Size("window"), pair.library.Size("max")));
            EXPECT_FALSE(Fits(pair.reference.Size("window"), pair.library.Size("max")));
            EXPECT_EQ(pair.reference.Number("over_seen"), 1);
        } else {
            EXPECT_EQ(pair.library.Size("window"), pair.reference.Size("window"));
        }
        EXPECT_EQ(pair.library.Size("restored"), pair.reference.Size("restored"));
    });
}

// Full screen, the manager's to give as it sees fit: the window's widgets
// are laid out within the bound whatever size it gives.
TEST_P(WindowManager, AFullScreenDialogRestsWithinTheBudgets)
{
    ForForm(GetParam(), QStringLiteral("fullscreen"), [](const Pair& pair, bool held) {
        // Openbox keeps a window within its maximum in full screen too; a
        // manager that gives it the whole screen has its widgets laid out
        // within the bound all the same.
        const QSize window = pair.library.Size("window");
        if (held)
            EXPECT_TRUE(window == pair.library.Size("screen") || Fits(window, pair.library.Size("max")));
        else
            EXPECT_EQ(window, pair.library.Size("screen"));
        EXPECT_EQ(pair.reference.Size("window"), pair.reference.Size("screen"));
        EXPECT_EQ(pair.reference.Number("over_seen"), held ? 1 : 0);
        EXPECT_EQ(pair.library.Size("restored"), pair.reference.Size("restored"));
    });
}

// A user's drag of the frame's corner, out to the screen's corner, back and
// out again: it stops at the maximum of a dear form's window.
TEST_P(WindowManager, ADraggedDialogRestsWithinTheBudgets)
{
    ForForm(GetParam(), QStringLiteral("drag"), [](const Pair& pair, bool held) {
        if (held) {
            EXPECT_TRUE(Fits(pair.library.Size("window"), pair.library.Size("max")));
            EXPECT_FALSE(Fits(pair.reference.Size("window"), pair.library.Size("max")));
            EXPECT_EQ(pair.reference.Number("over_seen"), 1);
        } else {
            EXPECT_EQ(pair.library.Size("window"), pair.reference.Size("window"));
        }
    });
}

// Larger screens: the bound is found anew for the screen's size.
class WindowManagerOnLargeScreens : public ::testing::TestWithParam<QSize> {
protected:
    void SetUp() override
    {
        if (!MissingTools().empty())
            GTEST_SKIP() << MissingTools();
    }
};

INSTANTIATE_TEST_SUITE_P(Screens, WindowManagerOnLargeScreens, ::testing::Values(QSize(2560, 1440), QSize(3840, 2160)),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                             return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

TEST_P(WindowManagerOnLargeScreens, AMaximisedDearDialogRestsWithinTheBudgets)
{
    TestDisplay display(GetParam());
    ASSERT_TRUE(display.Running()) << display.Failure().toStdString();
    const ProbeLine line = Probe(display, kHeldForm, QStringLiteral("library"), QStringLiteral("maximise"));
    ASSERT_TRUE(line.failure.isEmpty()) << line.failure.toStdString();
    ExpectAtRest(line);
    ExpectLibraryHolds(line, true);
    EXPECT_TRUE(Fits(line.Size("window"), line.Size("max")));
}

} // namespace
