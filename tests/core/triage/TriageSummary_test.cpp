#include "triage/TriageSummary.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {
// The page lists the newest reports; of those of one time, the first met, in the order they were met, so that
// the list never depends on how the reports happened to be kept.
TEST(TriageSummary, ListsTheNewestAndOfOneTimeTheFirstMet)
{
    TriageSummary summary;
    TriageReport report;
    const CreatedDate older{"2026-12-12 10:00:00", "2026-W50"};
    const CreatedDate newer{"2026-12-13 10:00:00", "2026-W50"};
    const size_t count = TriageSummary::kListed + 100;
    for (uint64_t i = 0; i < count; ++i) {
        report.date = i < 150 ? std::nullopt : i % 2 ? std::optional(newer) : std::optional(older);
        summary.AddReport(report, ReportPlace{"DataReport.txt", i}, 1);
    }
    // The newer in the order met, then the older, then the first undated to fill the list.
    std::vector<uint64_t> expected;
    for (uint64_t i = 151; i < count; i += 2)
        expected.push_back(i);
    for (uint64_t i = 150; i < count; i += 2)
        expected.push_back(i);
    for (uint64_t i = 0; expected.size() < TriageSummary::kListed; ++i)
        expected.push_back(i);
    std::vector<uint64_t> listed;
    for (const ListedReport& newest : summary.Newest())
        listed.push_back(newest.place.report);
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(summary.NotListed(), 100u);
}
// The terminal's first line counts one duplicate as one.
TEST(TriageSummary, CountsOneDuplicateAsOne)
{
    TriageSummary summary;
    summary.AddFile(true);
    summary.AddFile(true);
    summary.AddReport(TriageReport(), ReportPlace{"DataReport.txt", 1}, 2);
    std::ostringstream out;
    summary.WriteTerminal(out);
    EXPECT_EQ(out.str().substr(0, out.str().find('\n')), "Reports read: 1 (1 duplicate met again, in 2 files)");
}
} // namespace
