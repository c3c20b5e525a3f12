// What the window manager tests share: what they need installed, a display
// that shows its logs when its test fails, a probe run printed for the log,
// and the judgement that a window came to rest.
#pragma once

#include "ProbeRun.h"
#include "WindowManagerDisplay.h"

#include <gtest/gtest.h>

#include <QSize>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <iostream>
#include <string>

inline const QSize kNoMaximum(16777215, 16777215);

// What one step of an action may cost the library's process: processor
// time beyond what the control's dearest step took, and a rise of the
// resident memory's peak.
constexpr double kStepCpuMsOverControl = 2000;
constexpr long long kStepMb = 500;

// What the tests need that is not installed, as a reason to skip them; an
// empty text when all is there.
inline std::string MissingTools()
{
    QStringList missing = WindowManagerDisplay::MissingPrograms();
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        missing << QStringLiteral("xdotool");
    if (missing.isEmpty())
        return std::string();
    return "not installed: " + missing.join(QStringLiteral(", ")).toStdString() +
           " (tools/install-deps.sh installs them)";
}

// A display for one test: when the test fails, the server's and the
// manager's logs of every attempt join its message, read before the
// display's temporary folder goes.
class TestDisplay : public WindowManagerDisplay {
public:
    explicit TestDisplay(const QSize& screen) : WindowManagerDisplay(screen) {}
    ~TestDisplay()
    {
        if (::testing::Test::HasFailure())
            ADD_FAILURE() << "the logs of display " << Display().toStdString() << ", " << Attempts()
                          << " attempt(s):\n"
                          << Logs().toStdString();
    }
};

// The probe's run, its line printed for the log, and each display that
// ended under an earlier run of it.
inline ProbeLine Probe(WindowManagerDisplay& display, const QString& form, const QString& build, const QString& action)
{
    const ProbeLine line = RunProbe(display, form, build, action);
    for (const QString& fault : line.displayFaults)
        std::cout << "[ probe    ] " << line.what.toStdString() << ": run again, " << fault.toStdString() << std::endl;
    std::cout << "[ probe    ] " << line.what.toStdString() << ": "
              << (line.failure.isEmpty() ? line.text : line.failure).toStdString() << std::endl;
    return line;
}

// How long a window may go on resizing after a step's end: in the probe's
// processor time, which a loaded machine stretches little where it
// stretches wall time many times over (a window that keeps resizing spends
// it). The sanitizer build's probe spends about twice as much (a page
// picked after a narrowing: 0.35 s to its last resize, 0.8 s there).
#if defined(__SANITIZE_ADDRESS__)
#define MANAGER_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MANAGER_TEST_SANITIZED 1
#endif
#endif
#ifdef MANAGER_TEST_SANITIZED
constexpr long long kSettleCpuMs = 6000;
#else
constexpr long long kSettleCpuMs = 2000;
#endif

// At rest: its last resize after each step within kSettleCpuMs of the
// probe's processor time, and within as much wall time stretched by the
// machine's load (a window and its manager answering each other for a while
// cost the probe little processor time); then quiet for a second of wall
// time, then two seconds without a resize or a repaint and with next to no
// processor time.
inline void ExpectAtRest(const ProbeLine& line)
{
    SCOPED_TRACE(line.what.toStdString() + ": " + line.text.toStdString());
    EXPECT_EQ(line.Number("settled"), 1);
    EXPECT_LE(line.Number("settle_cpu_ms"), kSettleCpuMs);
    const double stretch = 1 + std::max(0.0, line.Decimal("load_per_core"));
    EXPECT_LE(line.Number("settle_ms"), static_cast<long long>(kSettleCpuMs * stretch));
    EXPECT_EQ(line.Number("resizes_after"), 0);
    EXPECT_EQ(line.Number("repaints_after"), 0);
    EXPECT_LT(line.Decimal("cpu_ms_after"), 200.0);
}

// The dearest of a list of the probe's per-step figures.
inline double Worst(const ProbeLine& line, const char* key)
{
    double worst = 0;
    for (const QString& figure : line.values.value(QLatin1String(key)).split(QLatin1Char(','), Qt::SkipEmptyParts))
        worst = std::max(worst, figure.toDouble());
    return worst;
}
