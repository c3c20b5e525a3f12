// A held window on a display of several screens as its screen changes under
// it, beside Qt's own build of the same form (the control): the form of a
// wrapped text beside a 1500-pixel button, shown on a screen of 3840 by
// 2160 and narrowed by the application to 1530 pixels, where the hold tells
// the platform a wider minimum; then moved to a screen of 1600 by 900, its
// screen made that small, the display made twice as dense and back, its
// screen removed, or the density taken there and back three times. After
// each change, once the window came to rest, the minimum the hold told
// fits the screen it is on, its frame stands within that screen (or is no
// wider, or no taller, than the control's there), its widgets lie within
// the window, and no paint was over the budgets unless the library said
// no size is within.
#include "DisplayDensity.h"
#include "ManagerMove.h"
#include "ScreenLayout.h"
#include "ScreensProbeProcess.h"
#include "WindowManagerDisplay.h"

#include <gtest/gtest.h>

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

const QString kForm = QStringLiteral("wrapped-label-button");
constexpr int kNarrowWidth = 1530;
const QSize kLargeScreen(3840, 2160);
const QSize kSmallScreen(1600, 900);
// Where the window's frame is placed, on the first screen and by the
// manager on the second.
const QPoint kPlace(100, 100);
const QPoint kOnSecond(3840 + 50, 50);
// The processor time a window at rest may take in the second it is watched.
constexpr double kRestCpuMs = 200;

enum class Change { MoveToSecond, FirstMadeSmall, DensityTwo, DensityOne, SecondRemoved };

const char* Described(Change change)
{
    switch (change) {
    case Change::MoveToSecond:
        return "moved by the manager to the second screen";
    case Change::FirstMadeSmall:
        return "its screen made 1600x900";
    case Change::DensityTwo:
        return "the display made twice as dense";
    case Change::DensityOne:
        return "the display's density back to one";
    case Change::SecondRemoved:
        return "its screen, the second, removed";
    }
    return "";
}

// How the window stood once at rest after a change.
struct Stood {
    QString what;
    ProbeState state;
    QString settled;   // the probe's answer to the settle
    QString failure;   // why the change or the wait failed; empty when it went
};

QString Figures(const ProbeState& state)
{
    QStringList figures;
    for (const char* key : {"on", "dpr", "size", "min", "max", "frame", "real", "real_frame", "laid_out", "over_seen",
                            "worst_use", "step_over_seen", "step_worst_use", "none_within", "resizes", "repaints"})
        figures << QStringLiteral("%1=%2").arg(QLatin1String(key), state.Text(QLatin1String(key)));
    return figures.join(QLatin1Char(' '));
}

// One build's window taken through a row's changes on a display of its
// own: the window as narrowed first, then after each change.
std::vector<Stood> RunBuild(const QString& build, const std::vector<Change>& changes)
{
    std::vector<Stood> stood;
    const auto fail = [&](const QString& what, const QString& why) {
        stood.push_back(Stood{what, ProbeState(), QString(), why});
        return stood;
    };
    WindowManagerDisplay display(QList<QSize>{kLargeScreen, kSmallScreen});
    if (!display.Running())
        return fail(QStringLiteral("display"), display.Failure() + QLatin1Char('\n') + display.Logs());
    ScreenLayout& screens = *display.Screens();
    DisplayDensity density(display.Environment());
    if (!density.Running())
        return fail(QStringLiteral("density"), density.Failure());
    ScreensProbeProcess probe(display, QStringLiteral(SCREENS_HOLD_PROBE),
                              {kForm, build, QString::number(kPlace.x()), QString::number(kPlace.y())});
    const QString first = ScreenLayout::OutputName(0);
    const QString second = ScreenLayout::OutputName(1);
    const auto lost = [&](const QString& what) {
        return fail(what, QStringLiteral("within %1 ms the probe said:\n%2\nits other lines: %3\nits errors: %4\n"
                                         "the display: %5")
                              .arg(kFollowTimeoutMs)
                              .arg(probe.State().line, probe.Others().join(QLatin1String(" | ")), probe.Errors(),
                                   display.Failure()));
    };
    const auto rest = [&](const QString& what) {
        const QString settled = probe.Ask(QStringLiteral("settle"), QStringLiteral("settled"));
        if (settled.isEmpty())
            return false;
        stood.push_back(Stood{what, probe.State(), settled, QString()});
        return true;
    };

    if (!probe.WaitFor([&](const ProbeState& now) { return now.Text(QStringLiteral("on")) == first; }))
        return lost(QStringLiteral("shown"));
    const int height = probe.State().Size(QStringLiteral("size")).height();
    if (!rest(QStringLiteral("shown")))
        return lost(QStringLiteral("shown"));
    probe.Send(QStringLiteral("resize %1 %2").arg(kNarrowWidth).arg(height));
    if (!rest(QStringLiteral("narrowed to %1 by the application").arg(kNarrowWidth)))
        return lost(QStringLiteral("narrowed"));

    for (const Change change : changes) {
        const QString what = QString::fromLatin1(Described(change));
        const ProbeState before = probe.State();
        QString why;
        bool changed = true;
        std::function<bool(const ProbeState&)> reached;
        switch (change) {
        case Change::MoveToSecond:
            changed = ManagerMoves(display, before.Text(QStringLiteral("window")), kOnSecond, &why);
            reached = [&](const ProbeState& now) {
                return now.Text(QStringLiteral("on")) == second &&
                       now.Number(QStringLiteral("heard_screen")) > before.Number(QStringLiteral("heard_screen"));
            };
            break;
        case Change::FirstMadeSmall:
            changed = screens.Resize(0, kSmallScreen) || (why = screens.Failure(), false);
            reached = [&](const ProbeState& now) {
                return now.Rect(first) == QRect(QPoint(0, 0), kSmallScreen) &&
                       now.Rect(first + QLatin1String("_available")) == QRect(QPoint(0, 0), kSmallScreen);
            };
            break;
        case Change::DensityTwo:
        case Change::DensityOne: {
            const int factor = change == Change::DensityTwo ? 2 : 1;
            changed = density.SetScale(factor) || (why = density.Failure(), false);
            reached = [&, factor](const ProbeState& now) {
                return now.Decimal(QStringLiteral("dpr")) == factor &&
                       now.Decimal(now.Text(QStringLiteral("on")) + QLatin1String("_dpr")) == factor;
            };
            break;
        }
        case Change::SecondRemoved:
            changed = screens.Remove(1) || (why = screens.Failure(), false);
            reached = [&](const ProbeState& now) {
                return now.Number(QStringLiteral("screens")) == 1 && now.Text(QStringLiteral("on")) == first;
            };
            break;
        }
        if (!changed)
            return fail(what, why);
        if (!probe.WaitFor(reached) || !rest(what))
            return lost(what);
    }
    if (!display.StillRunning())
        return fail(QStringLiteral("display"), display.Failure());
    return stood;
}

struct Row {
    const char* name;
    std::vector<Change> changes;
};

// A figure of the probe's answer to a settle; -1 where it has none.
double SettledFigure(const QString& settled, const char* key)
{
    const QString prefix = QLatin1String(key) + QLatin1Char('=');
    for (const QString& pair : settled.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (pair.startsWith(prefix))
            return pair.mid(prefix.size()).toDouble();
    }
    return -1;
}

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class WindowManagerScreensHold : public ::testing::TestWithParam<Row> {};

QString RectText(const QRect& rect)
{
    return QStringLiteral("%1,%2,%3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// What the hold owes a window at rest on its screen, the control's window
// after the same change beside it.
void ExpectHeldOnItsScreen(const ProbeState& held, const ProbeState& control)
{
    const QString on = held.Text(QStringLiteral("on"));
    const QRect screen = held.Rect(on);
    const QRect available = held.Rect(on + QLatin1String("_available"));
    // The platform's window as it stands: of another density, Qt gives it
    // another size in its own pixels, of which the widget hears nothing.
    const QSize size = held.Rect(QStringLiteral("real")).size();
    const QRect frame = held.Rect(QStringLiteral("real_frame"));
    const QSize frameSides = frame.size() - size;
    const QSize minimum = held.Size(QStringLiteral("min"));
    ASSERT_TRUE(screen.isValid() && available.isValid() && size.isValid() && frame.isValid() && minimum.isValid())
        << held.line.toStdString();
    EXPECT_LE(minimum.width(), available.width() - frameSides.width()) << "the minimum is wider than its screen";
    EXPECT_LE(minimum.height(), available.height() - frameSides.height()) << "the minimum is taller than its screen";
    // The form is as tall as the small screen: the control's frame stands
    // out of it too, and the held one may where it is no larger.
    const QRect controlFrame = control.Rect(QStringLiteral("real_frame"));
    EXPECT_TRUE((frame.left() >= screen.left() && frame.right() <= screen.right()) ||
                frame.width() <= controlFrame.width())
        << "the frame " << RectText(frame).toStdString() << " stands out of its screen " << RectText(screen).toStdString()
        << ", wider than the control's (" << controlFrame.width() << ")";
    EXPECT_TRUE((frame.top() >= screen.top() && frame.bottom() <= screen.bottom()) ||
                frame.height() <= controlFrame.height())
        << "the frame " << RectText(frame).toStdString() << " stands out of its screen " << RectText(screen).toStdString()
        << ", taller than the control's (" << controlFrame.height() << ")";
    const QRect laidOut = held.Rect(QStringLiteral("laid_out"));
    EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(laidOut))
        << "its widgets laid out at " << RectText(laidOut).toStdString() << ", past the window's "
        << size.width() << "x" << size.height();
    if (held.Number(QStringLiteral("none_within")) == 0) {
        EXPECT_EQ(held.Number(QStringLiteral("over_seen")), 0) << "a paint over the budgets";
    }
}

TEST_P(WindowManagerScreensHold, TheHoldFollowsTheWindowsScreen)
{
    QStringList missing = WindowManagerDisplay::MissingForScreens() + DisplayDensity::MissingPrograms();
    if (!missing.isEmpty())
        GTEST_SKIP() << "not to be had: " << missing.join(QStringLiteral(", ")).toStdString();
    const Row& row = GetParam();
    const std::vector<Stood> control = RunBuild(QStringLiteral("reference"), row.changes);
    const std::vector<Stood> held = RunBuild(QStringLiteral("library"), row.changes);
    for (const auto* run : {&control, &held}) {
        ASSERT_FALSE(run->empty());
        ASSERT_TRUE(run->back().failure.isEmpty())
            << (run == &held ? "the library's" : "the control's") << " run, at " << run->back().what.toStdString()
            << ": " << run->back().failure.toStdString();
        ASSERT_EQ(run->size(), row.changes.size() + 2);
    }
    QSize narrowedMinimum;
    QSize minimumBackAtOne;
    for (size_t i = 0; i < held.size(); ++i) {
        const Stood& mine = held[i];
        const Stood& theirs = control[i];
        SCOPED_TRACE(mine.what.toStdString() + "\n" + mine.state.line.toStdString());
        std::cout << "[ hold     ] " << row.name << ", " << mine.what.toStdString()
                  << ":\n    library " << Figures(mine.state).toStdString() << "\n      " << mine.settled.toStdString()
                  << "\n    Qt's    " << Figures(theirs.state).toStdString() << "\n      "
                  << theirs.settled.toStdString() << std::endl;
        if (i == 0)
            continue;
        ExpectHeldOnItsScreen(mine.state, theirs.state);
        if (i == 1) {
            narrowedMinimum = mine.state.Size(QStringLiteral("min"));
            continue;
        }
        // There and back again, the minimum is what it was the first time
        // back (or the application's own), never more than it told before.
        if (row.changes[i - 2] == Change::DensityOne) {
            const QSize minimum = mine.state.Size(QStringLiteral("min"));
            EXPECT_TRUE(minimum.width() <= narrowedMinimum.width() && minimum.height() <= narrowedMinimum.height())
                << "the minimum crept from " << narrowedMinimum.width() << "x" << narrowedMinimum.height();
            if (minimumBackAtOne.isValid())
                EXPECT_EQ(minimum, minimumBackAtOne) << "the minimum crept over a round trip";
            else
                minimumBackAtOne = minimum;
        }
    }
    // At rest at the end: quiet for a second, then no resize, no repaint
    // and next to no processor time in the next.
    const QString& settled = held.back().settled;
    EXPECT_EQ(SettledFigure(settled, "quiet"), 1) << settled.toStdString();
    EXPECT_EQ(SettledFigure(settled, "resizes_after"), 0) << settled.toStdString();
    EXPECT_EQ(SettledFigure(settled, "repaints_after"), 0) << settled.toStdString();
    EXPECT_LT(SettledFigure(settled, "cpu_ms_after"), kRestCpuMs) << settled.toStdString();
}

const Row kRows[] = {
    {"MovedToASmallerScreen", {Change::MoveToSecond}},
    {"ItsScreenMadeSmaller", {Change::FirstMadeSmall}},
    {"DensityTwoAndBack", {Change::DensityTwo, Change::DensityOne}},
    {"ItsScreenRemoved", {Change::MoveToSecond, Change::SecondRemoved}},
    {"DensityThereAndBackThreeTimes",
     {Change::DensityTwo, Change::DensityOne, Change::DensityTwo, Change::DensityOne, Change::DensityTwo,
      Change::DensityOne}},
};

INSTANTIATE_TEST_SUITE_P(Rows, WindowManagerScreensHold, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

} // namespace
