// How a benchmark's time compares with its peer's from the same run, printed
// the one way every widget-library benchmark prints it.
#pragma once

#include <cstdio>

// The word a goal line prints.
inline const char* GoalWord(bool met) { return met ? "met" : "NOT met"; }

// Prints what took timeMs against the peer's peerMs (milliseconds, both from
// this run) and their ratio against goal, the largest ratio accepted: one line
// for people, then the REPORT line bench/auilib-report.sh collects. Prints
// nothing unless both ran. Where qtMs is given (over 0), Qt's own form
// builder's time for the same form, from the same run, is printed beside
// them (the field qt_ms), shown for reference and not judged.
inline void ReportAgainstPeer(const char* what, const char* name, long size, double timeMs, double peerMs,
                              double goal, double qtMs = 0)
{
    if (timeMs <= 0 || peerMs <= 0)
        return;
    const double ratio = timeMs / peerMs;
    std::printf("%s: %.3f ms, peer %.3f ms, %.2fx (goal <= %.1f: %s)", what, timeMs, peerMs, ratio, goal,
                GoalWord(ratio <= goal));
    if (qtMs > 0)
        std::printf("; Qt's builder, the same form: %.3f ms", qtMs);
    std::printf("\nREPORT name=%s size=%ld time_ms=%.3f peer_ms=%.3f ratio=%.3f goal=%.1f", name, size, timeMs,
                peerMs, ratio, goal);
    if (qtMs > 0)
        std::printf(" qt_ms=%.3f", qtMs);
    std::printf("\n");
}
