// The display of several screens under a window manager, as a window's
// screens change while it shows: a plain Qt window (the screens probe, a
// process of its own on the display) hears its screen shrink, follows the
// manager's move to the second screen, scales with the display made twice
// as dense and back, and lands on the screen left when its own is removed.
#include "DisplayDensity.h"
#include "ManagerMove.h"
#include "ScreensProbeProcess.h"
#include "WindowManagerDisplay.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <QHash>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <iostream>
#include <string>

#include <csignal>

namespace {

// The screens probe run on the display.
class ScreensProbe : public ScreensProbeProcess {
public:
    // The place is handed to the probe program as two decimal arguments after its path;
    // QPoint(100, 100) becomes "100" "100".
    ScreensProbe(const WindowManagerDisplay& display, const QPoint& place)
        : ScreensProbeProcess(display, QStringLiteral(SCREENS_PROBE),
                              {QString::number(place.x()), QString::number(place.y())})
    {
    }
};

// Writes a rectangle as "x,y,wxh"; QRect(0, 0, 1600, 900) gives "0,0,1600x900", the form the
// layout test below compares against.
QString RectText(const QRect& rect)
{
    return QStringLiteral("%1,%2,%3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// Both lists are joined, so an empty result means every program either kit needs was found; each
// test calls it once to decide the skip and again to print the reason.
QStringList Missing()
{
    return WindowManagerDisplay::MissingForScreens() + DisplayDensity::MissingPrograms();
}

// The steps run in order and each relies on where the last left the screens: the move to (1700,
// 100) lands on the second screen only because the step before shrank the first to 1600 wide and
// the second moved to x 1600.
TEST(WindowManagerScreens, AWindowFollowsItsScreensAsTheyChange)
{
    if (!Missing().isEmpty())
        GTEST_SKIP() << "not to be had: " << Missing().join(QStringLiteral(", ")).toStdString();
    // The output names, taken by index, are also the keys under which the probe reports each
    // screen's rectangle, available area and density.
    const QString first = ScreenLayout::OutputName(0);
    const QString second = ScreenLayout::OutputName(1);
    // The second screen stands to the right of the first, so its rectangle starts at x 3840.
    WindowManagerDisplay display(QList<QSize>{QSize(3840, 2160), QSize(1600, 900)});
    ASSERT_TRUE(display.Running()) << display.Failure().toStdString() << "\n" << display.Logs().toStdString();
    // Screens() is read only after Running() has held; the last test shows it null once the server
    // has ended.
    ScreenLayout& screens = *display.Screens();
    DisplayDensity density(display.Environment());
    ASSERT_TRUE(density.Running()) << density.Failure().toStdString();
    // (100, 100) lies inside the first screen, where the first step expects the window to be.
    ScreensProbe probe(display, QPoint(100, 100));

    // Each step changes something and waits until Qt shows all it should;
    // before is what the probe said as the step began.
    const struct {
        // The step's name, shown by SCOPED_TRACE when a check in the step fails.
        const char* what;
        // Makes the step's change; on a refusal it returns false and writes the reason into the
        // string it is given.
        std::function<bool(QString*)> change;
        // Decides from the probe's latest state whether the change has arrived, comparing counters
        // against the state from before the change.
        std::function<bool(const ProbeState& now, const ProbeState& before)> reached;
    } steps[] = {
        {"shown on the first of two screens side by side",
         [](QString*) { return true; },
         [&](const ProbeState& now, const ProbeState&) {
             // The first step changes nothing and only waits for the probe to report the starting
             // layout: two screens at density one, the window on the first.
             return now.Number(QStringLiteral("screens")) == 2 && now.Text(QStringLiteral("on")) == first &&
                    now.Rect(first) == QRect(0, 0, 3840, 2160) &&
                    now.Rect(first + QLatin1String("_available")) == QRect(0, 0, 3840, 2160) &&
                    now.Rect(second) == QRect(3840, 0, 1600, 900) &&
                    now.Decimal(first + QLatin1String("_dpr")) == 1 && now.Decimal(second + QLatin1String("_dpr")) == 1;
         }},
        {"its screen made 1600x900, the second moved beside it",
         [&](QString* why) { return screens.Resize(0, QSize(1600, 900)) || (*why = screens.Failure(), false); },
         [&](const ProbeState& now, const ProbeState& before) {
             // The heard counter must have risen since the step began; a geometry that already
             // matched could otherwise pass before the probe heard the resize.
             const QString heard = first + QLatin1String("_heard_available");
             return now.Rect(first) == QRect(0, 0, 1600, 900) &&
                    now.Rect(first + QLatin1String("_available")) == QRect(0, 0, 1600, 900) &&
                    now.Number(heard) > before.Number(heard) && now.Rect(second) == QRect(1600, 0, 1600, 900) &&
                    now.Text(QStringLiteral("on")) == first;
         }},
        {"moved by the manager to the second screen",
         [&](QString* why) {
             // The window's identifier is read from the probe's report at the moment of the move,
             // so it tracks whatever window the probe currently shows.
             return ManagerMoves(display, probe.State().Text(QStringLiteral("window")), QPoint(1700, 100), why);
         },
         [&](const ProbeState& now, const ProbeState& before) {
             return now.Text(QStringLiteral("on")) == second &&
                    now.Number(QStringLiteral("heard_screen")) > before.Number(QStringLiteral("heard_screen"));
         }},
        {"the display made twice as dense",
         [&](QString* why) { return density.SetScale(2) || (*why = density.Failure(), false); },
         [&](const ProbeState& now, const ProbeState& before) {
             // At density two Qt reports the 1600x900 screen in its own pixels as half of each
             // side, 800x450.
             const QString heard = second + QLatin1String("_heard_dpi");
             return now.Decimal(first + QLatin1String("_dpr")) == 2 &&
                    now.Decimal(second + QLatin1String("_dpr")) == 2 &&
                    now.Decimal(QStringLiteral("window_dpr")) == 2 && now.Rect(second).size() == QSize(800, 450) &&
                    now.Number(heard) > before.Number(heard) && now.Text(QStringLiteral("on")) == second;
         }},
        {"the display's density back to one",
         [&](QString* why) { return density.SetScale(1) || (*why = density.Failure(), false); },
         [&](const ProbeState& now, const ProbeState& before) {
             // Back at density one the second screen's rectangle returns to (1600, 0, 1600, 900),
             // and a further density event must have been heard.
             const QString heard = second + QLatin1String("_heard_dpi");
             return now.Decimal(second + QLatin1String("_dpr")) == 1 &&
                    now.Decimal(QStringLiteral("window_dpr")) == 1 && now.Rect(second) == QRect(1600, 0, 1600, 900) &&
                    now.Number(heard) > before.Number(heard);
         }},
        {"its screen removed",
         [&](QString* why) { return screens.Remove(1) || (*why = screens.Failure(), false); },
         [&](const ProbeState& now, const ProbeState& before) {
             // Only the first screen remains, and the window's frame must begin inside it, not off
             // on the space the removed screen held.
             return now.Number(QStringLiteral("screens")) == 1 && now.Text(QStringLiteral("on")) == first &&
                    now.Number(QStringLiteral("heard_screen")) > before.Number(QStringLiteral("heard_screen")) &&
                    now.Rect(first).contains(now.Rect(QStringLiteral("frame")).topLeft());
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // Taken before the change, so counters that rise during the change are measured from the
        // right starting value.
        const ProbeState before = probe.State();
        QElapsedTimer took;
        took.start();
        QString why;
        // An assertion rather than an expectation: each later step depends on this one having
        // happened.
        ASSERT_TRUE(step.change(&why)) << why.toStdString();
        // WaitFor gives up after kFollowTimeoutMs, as the failure message below reports.
        const bool reached = probe.WaitFor([&](const ProbeState& now) { return step.reached(now, before); });
        ASSERT_TRUE(reached) << "within " << kFollowTimeoutMs << " ms the probe said:\n"
                             << probe.State().line.toStdString() << "\nits errors: " << probe.Errors().toStdString()
                             << "\nthe display: " << display.Failure().toStdString();
        // The time printed covers both making the change and the wait for the probe.
        std::cout << "[ screens  ] " << step.what << ": followed in " << took.elapsed() << " ms\n";
    }
    EXPECT_TRUE(display.StillRunning()) << display.Failure().toStdString();
}

// A change the kit cannot make is refused with its reason in one line, and
// the layout keeps what it had.
TEST(WindowManagerScreens, AChangeOutsideTheLayoutIsRefusedWithItsReason)
{
    if (!Missing().isEmpty())
        GTEST_SKIP() << "not to be had: " << Missing().join(QStringLiteral(", ")).toStdString();
    WindowManagerDisplay display(QList<QSize>{QSize(1600, 900), QSize(1280, 720)});
    ASSERT_TRUE(display.Running()) << display.Failure().toStdString() << "\n" << display.Logs().toStdString();
    ScreenLayout& screens = *display.Screens();
    DisplayDensity density(display.Environment());
    ASSERT_TRUE(density.Running()) << density.Failure().toStdString();
    // The cases run in order on one layout: the third removes screen 1 once successfully before
    // failing, so the fourth finds a single screen left and Remove(0) is refused as the last one.
    const struct {
        const char* what;
        std::function<bool()> change;
        std::function<QString()> failure;
        const char* told;
    } cases[] = {
        {"a third screen resized", [&] { return screens.Resize(2, QSize(800, 600)); },
         [&] { return screens.Failure(); }, "cannot resize screen 2: the layout has 2 screens"},
        {"a screen made 32x32", [&] { return screens.Resize(0, QSize(32, 32)); }, [&] { return screens.Failure(); },
         "screen 0 of 32x32 is outside 64x64 to 8192x8192"},
        {"the second removed twice", [&] { return screens.Remove(1) && screens.Remove(1); },
         [&] { return screens.Failure(); }, "cannot remove screen 1: the layout has 2 screens, that one removed"},
        {"the last screen removed", [&] { return screens.Remove(0); }, [&] { return screens.Failure(); },
         "cannot remove screen 0: a server keeps one screen at least"},
        {"a density of 5", [&] { return density.SetScale(5); }, [&] { return density.Failure(); },
         "a density of 5: 1 to 4 is asked for"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.change());
        // A failure may span several lines, and only its last line is compared with the expected
        // reason.
        const QString lastLine = c.failure().split(QLatin1Char('\n')).last();
        EXPECT_EQ(lastLine.toStdString(), std::string(c.told));
    }
    // The refused density of 5 must leave the density helper running.
    EXPECT_TRUE(density.Running());
    // Screen 0 keeps its 1600x900 after both the refused 32x32 resize and the refused removal.
    EXPECT_EQ(RectText(screens.Geometry(0)).toStdString(), "0,0,1600x900");
    // Screen 1 is empty because the third case really did remove it once.
    EXPECT_TRUE(screens.Geometry(1).isEmpty());
}

// The monitors the server itself lays out, as "NAME=X,Y,WxH" left to right.
QStringList ServerMonitors(const WindowManagerDisplay& display)
{
    QProcess xrandr;
    xrandr.setProcessEnvironment(display.Environment());
    xrandr.start(QStringLiteral("xrandr"), {QStringLiteral("--listmonitors")});
    // On failure a single item carrying xrandr's error is returned, so the caller's comparison
    // fails and shows that error.
    if (!xrandr.waitForFinished(30000) || xrandr.exitCode() != 0)
        return {QStringLiteral("xrandr failed: ") + QString::fromLocal8Bit(xrandr.readAllStandardError())};
    // " 0: +*DUMMY0 1600/423x900/238+0+0  DUMMY0"
    QStringList monitors;
    for (const QString& line : QString::fromLocal8Bit(xrandr.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        // simplified() collapses the runs of spaces; the sample line splits into four words, while
        // a header line splits into fewer and is skipped.
        const QStringList words = line.simplified().split(QLatin1Char(' '));
        if (words.size() != 4 || !words[0].endsWith(QLatin1Char(':')))
            continue;
        // "1600/423x900/238+0+0" splits on '+' into the size and the x and y offsets.
        const QStringList place = words[2].split(QLatin1Char('+'));
        // Each side keeps only the part before its slash, so the sample becomes
        // "DUMMY0=0,0,1600x900".
        const QStringList sides = place.value(0).split(QLatin1Char('x'));
        monitors << QStringLiteral("%1=%2,%3,%4x%5")
                        .arg(words[3], place.value(1), place.value(2), sides.value(0).section(QLatin1Char('/'), 0, 0),
                             sides.value(1).section(QLatin1Char('/'), 0, 0));
    }
    return monitors;
}

// The server of several screens ended as a loaded machine may end it: the
// end is told, and the display started anew stands with the screens it
// was made with, not those it had come to.
TEST(WindowManagerScreens, AnEndedServerIsToldAndStartedAnewWithItsScreens)
{
    if (!Missing().isEmpty())
        GTEST_SKIP() << "not to be had: " << Missing().join(QStringLiteral(", ")).toStdString();
    WindowManagerDisplay display(QList<QSize>{QSize(1920, 1080), QSize(1280, 1024)});
    ASSERT_TRUE(display.Running()) << display.Failure().toStdString() << "\n" << display.Logs().toStdString();
    // The second screen is changed before the kill, so the restart can show it coming back at its
    // original 1280x1024 rather than at 800x600.
    ASSERT_TRUE(display.Screens()->Resize(1, QSize(800, 600))) << display.Screens()->Failure().toStdString();
    EXPECT_EQ(ServerMonitors(display).join(QLatin1Char(' ')).toStdString(),
              "DUMMY0=0,0,1920x1080 DUMMY1=1920,0,800x600");

    kill(display.ServerProcess(), SIGKILL);
    QElapsedTimer waited;
    waited.start();
    // Polls every 20 ms for up to 20 s until the display notices that the server has gone.
    while (display.StillRunning() && waited.elapsed() < 20000)
        QThread::msleep(20);
    ASSERT_FALSE(display.Running());
    // With the server gone the display no longer hands out a screen layout.
    EXPECT_EQ(display.Screens(), nullptr);
    // With several screens the server is Xorg, and its ending is reported under that name.
    EXPECT_TRUE(display.Failure().contains(QLatin1String("Xorg killed by signal 9"))) << display.Failure().toStdString();
    EXPECT_TRUE(display.Logs().contains(QLatin1String("Xorg's log:"))) << display.Logs().toStdString();

    ASSERT_TRUE(display.Restart()) << display.Failure().toStdString() << "\n" << display.Logs().toStdString();
    ASSERT_NE(display.Screens(), nullptr);
    EXPECT_EQ(ServerMonitors(display).join(QLatin1Char(' ')).toStdString(),
              "DUMMY0=0,0,1920x1080 DUMMY1=1920,0,1280x1024");
    // The new layout object reports the screen sizes the display was built with, matching what the
    // server itself now lists.
    EXPECT_EQ(display.Screens()->Geometry(1), QRect(1920, 0, 1280, 1024));
}

} // namespace
