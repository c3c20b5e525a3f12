// The display the window manager tests run on, when its server or its
// manager ends under a test as a loaded machine now and then makes one end:
// the end is seen and told, the attempt's logs kept, and the display started
// anew, where a probe's case runs again.
#include "ProbeRun.h"
#include "WindowManagerDisplay.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QSize>
#include <QStandardPaths>
#include <QString>
#include <QThread>

#include <csignal>
#include <string>

namespace {

std::string Missing()
{
    QStringList missing = WindowManagerDisplay::MissingPrograms();
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        missing << QStringLiteral("xdotool");
    return missing.isEmpty() ? std::string() : "not installed: " + missing.join(QStringLiteral(", ")).toStdString();
}

// The process killed as the machine would, and the display looked at until
// it sees the end (SIGKILL ends a process at once; the wait is for the
// kernel to report it).
bool Ends(WindowManagerDisplay& display, pid_t process)
{
    kill(process, SIGKILL);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 20000) {
        if (!display.StillRunning())
            return true;
        QThread::msleep(20);
    }
    return false;
}

bool ManagerAnswersOn(const WindowManagerDisplay& display)
{
    QProcess wmctrl;
    wmctrl.setProcessEnvironment(display.Environment());
    wmctrl.start(QStringLiteral("wmctrl"), {QStringLiteral("-m")});
    return wmctrl.waitForFinished(30000) && wmctrl.exitCode() == 0 &&
           wmctrl.readAllStandardOutput().contains("Name:");
}

TEST(WindowManagerDisplay, AnEndedServerOrManagerIsToldAndStartedAnew)
{
    if (!Missing().empty())
        GTEST_SKIP() << Missing();
    const struct {
        const char* what;
        bool server;
        const char* told;
    } cases[] = {
        {"the manager killed", false, "openbox killed by signal 9"},
        {"the server killed", true, "Xvfb killed by signal 9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WindowManagerDisplay display(QSize(640, 480));
        ASSERT_TRUE(display.Running()) << display.Failure().toStdString() << "\n" << display.Logs().toStdString();
        EXPECT_TRUE(display.StillRunning());
        EXPECT_TRUE(display.Failure().isEmpty());
        const QString first = display.Display();
        ASSERT_TRUE(Ends(display, c.server ? display.ServerProcess() : display.ManagerProcess()));
        EXPECT_FALSE(display.Running());
        const QString failure = display.Failure();
        EXPECT_TRUE(failure.startsWith(QStringLiteral("attempt 1 on display %1: ").arg(first)))
            << failure.toStdString();
        EXPECT_TRUE(failure.contains(QLatin1String(c.told))) << failure.toStdString();
        // The ended attempt's logs, read before its folder could go.
        const QString ended = QStringLiteral("--- attempt 1, display %1, ").arg(first);
        EXPECT_TRUE(display.Logs().contains(ended + "Xvfb's log:\n")) << display.Logs().toStdString();
        EXPECT_TRUE(display.Logs().contains(ended + "openbox's log:\n")) << display.Logs().toStdString();

        ASSERT_TRUE(display.Restart()) << display.Failure().toStdString() << "\n" << display.Logs().toStdString();
        EXPECT_TRUE(display.StillRunning());
        EXPECT_EQ(display.Attempts(), 2);
        EXPECT_TRUE(ManagerAnswersOn(display));
        EXPECT_TRUE(display.Logs().contains(ended)) << display.Logs().toStdString();
        EXPECT_TRUE(display.Logs().contains(QStringLiteral("--- attempt 2, display %1, openbox's log:\n")
                                                .arg(display.Display())))
            << display.Logs().toStdString();
    }
}

// A probe run during which the server ended is run again on a fresh
// display: the line is the second run's, and the first run's fault is told.
TEST(WindowManagerDisplay, AProbeRunWhoseDisplayEndedIsRunAgain)
{
    if (!Missing().empty())
        GTEST_SKIP() << Missing();
    WindowManagerDisplay display(QSize(1920, 1080));
    ASSERT_TRUE(display.Running()) << display.Failure().toStdString() << "\n" << display.Logs().toStdString();
    kill(display.ServerProcess(), SIGKILL);
    const ProbeLine line = RunProbe(display, QStringLiteral("empty-grid"), QStringLiteral("library"),
                                    QStringLiteral("maximise"));
    EXPECT_TRUE(line.failure.isEmpty()) << line.failure.toStdString();
    ASSERT_EQ(line.displayFaults.size(), 1);
    EXPECT_TRUE(line.displayFaults[0].contains(QLatin1String("Xvfb killed by signal 9")))
        << line.displayFaults[0].toStdString();
    EXPECT_EQ(line.Number("settled"), 1) << line.text.toStdString();
    EXPECT_EQ(line.Size("screen"), QSize(1920, 1080)) << line.text.toStdString();
    EXPECT_EQ(display.Attempts(), 2);
    EXPECT_TRUE(display.StillRunning());
}

} // namespace
