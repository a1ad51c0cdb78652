#pragma once
// Compares our code with a bare baseline doing the same work: the two sides run alternately in one
// process, so whatever noise the machine makes falls on both, and the figures are printed, never judged.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace bench {

struct Side {
    const char* name;
    // One run; returns the figure it measured (seconds, or bytes for a memory figure).
    std::function<double()> run;
};

inline double Seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

inline void PrintHeader()
{
    std::printf("%-52s %-8s %-26s %-26s %-17s %s\n", "measure", "build", "ours (min / median)",
                "baseline (min / median)", "ratio (min / med)", "goal");
}

// unit: "s" for times (printed in ms) or "MiB" for memory figures (given in bytes).
inline void Compare(const std::string& what, const char* build, const char* unit, const char* goal, int runs,
                    const Side& ours, const Side& baseline)
{
    std::vector<double> oursFigures;
    std::vector<double> baseFigures;
    baseline.run(); // warms caches for both sides alike
    for (int i = 0; i < runs; ++i) {
        // Alternate which side goes first so that neither always runs on a freshly warmed cache.
        if (i % 2) {
            baseFigures.push_back(baseline.run());
            oursFigures.push_back(ours.run());
        } else {
            oursFigures.push_back(ours.run());
            baseFigures.push_back(baseline.run());
        }
    }
    const bool memory = std::string(unit) == "MiB";
    const double scale = memory ? 1.0 / (1024.0 * 1024.0) : 1000.0;
    const char* shown = memory ? "MiB" : "ms";
    const double oursMin = *std::min_element(oursFigures.begin(), oursFigures.end());
    const double baseMin = *std::min_element(baseFigures.begin(), baseFigures.end());
    const double oursMedian = Median(oursFigures);
    const double baseMedian = Median(baseFigures);
    char oursText[64];
    char baseText[64];
    char ratioText[64];
    std::snprintf(oursText, sizeof oursText, "%.1f / %.1f %s", oursMin * scale, oursMedian * scale, shown);
    std::snprintf(baseText, sizeof baseText, "%.1f / %.1f %s", baseMin * scale, baseMedian * scale, shown);
    std::snprintf(ratioText, sizeof ratioText, "%.2fx / %.2fx", oursMin / baseMin, oursMedian / baseMedian);
    std::printf("%-52s %-8s %-26s %-26s %-17s %s\n", what.c_str(), build, oursText, baseText, ratioText, goal);
    std::printf("%-52s %-8s   ours: %s, baseline: %s, %d runs each\n", "", "", ours.name, baseline.name, runs);
    std::fflush(stdout);
}

} // namespace bench
