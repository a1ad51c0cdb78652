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

// 582542 as "582,542".
inline std::string WithThousands(size_t number)
{
    const std::string digits = std::to_string(number);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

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

// unit: "s" for times (printed in ms), "us" for times (printed in microseconds) or "MiB" for memory
// figures (given in bytes). Prints one line of figures already measured, min and median of each side.
inline void PrintFigures(const std::string& what, const char* build, const char* unit, const char* goal,
                         const std::vector<double>& oursFigures, const std::vector<double>& baseFigures)
{
    const std::string given = unit;
    const double scale = given == "MiB" ? 1.0 / (1024.0 * 1024.0) : given == "us" ? 1e6 : 1000.0;
    const char* shown = given == "MiB" ? "MiB" : given == "us" ? "us" : "ms";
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
    std::fflush(stdout);
}

// A note under the line above it, indented past the measure and build columns.
inline void PrintNote(const std::string& note)
{
    std::printf("%-61s   %s\n", "", note.c_str());
    std::fflush(stdout);
}

struct Figures {
    std::vector<double> ours;
    std::vector<double> baseline;
};

// Runs the two sides `runs` times each, alternating which goes first so that neither always runs on
// a freshly warmed cache.
inline Figures RunAlternately(int runs, const Side& ours, const Side& baseline)
{
    Figures figures;
    for (int i = 0; i < runs; ++i) {
        if (i % 2) {
            figures.baseline.push_back(baseline.run());
            figures.ours.push_back(ours.run());
        } else {
            figures.ours.push_back(ours.run());
            figures.baseline.push_back(baseline.run());
        }
    }
    return figures;
}

inline void PrintSides(const Side& ours, const Side& baseline, int runs)
{
    PrintNote(std::string("ours: ") + ours.name + ", baseline: " + baseline.name + ", " + std::to_string(runs) +
              (runs == 1 ? " run each" : " runs each"));
}

inline void Compare(const std::string& what, const char* build, const char* unit, const char* goal, int runs,
                    const Side& ours, const Side& baseline)
{
    baseline.run(); // warms caches for both sides alike
    const Figures figures = RunAlternately(runs, ours, baseline);
    PrintFigures(what, build, unit, goal, figures.ours, figures.baseline);
    PrintSides(ours, baseline, runs);
}

} // namespace bench
