#include "triage/TriageSummary.h"

#include <gtest/gtest.h>

#include <sstream>

#include "triage/CreatedDate.h"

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

// A report of a day with problems of the given signatures (each one problem of its kind).
TriageReport Dated(const char* day, std::initializer_list<std::pair<ProblemKind, const char*>> problems,
                   const char* version = "1.0.0.0")
{
    TriageReport report;
    if (day)
        report.date = CreatedDate{std::string(day) + "T10:00:00", "", *ReadIsoDay(day)};
    report.version = version;
    report.simulator = "Microsoft Flight Simulator X";
    report.title = "Morvane Z-14 Serrin";
    report.status = ReportStatus::Complete;
    for (const auto& [kind, signature] : problems) {
        report.problems.push_back({static_cast<size_t>(kind), "sentence", signature});
        ++report.counts[static_cast<size_t>(kind)];
    }
    return report;
}

// The period ranks what its reports name against the period of the same length before it: a signature never
// met before the period is new, one met in more reports than before rises; reports outside a period chosen and
// those without a date are counted apart, never in the period's counts.
TEST(TriageSummary, RanksThePeriodAgainstThePeriodBefore)
{
    const auto missing = ProblemKind::EntryFileMissing;
    const auto bridge = ProblemKind::Module64;
    const char* const loader = "entry-file-missing: Harrowmere loader (loader.exe)";
    const char* const vantor = "module-64-bit: Vantor bridge (VantorBridge.dll)";
    const char* const kestrel = "entry-file-missing: Kestrel weather (kwx.dll)";
    TriageSummary summary;
    summary.SetPeriod({*ReadIsoDay("2026-06-16"), *ReadIsoDay("2026-06-22"), true});
    const TriageReport reports[] = {
        Dated("2026-05-01", {{missing, loader}}),                   // long before: first met, counted apart
        Dated("2026-06-10", {{missing, loader}, {bridge, vantor}}), // the week before
        Dated("2026-06-12", {{missing, loader}}),
        Dated("2026-06-16", {{missing, loader}, {bridge, vantor}}, "1.1.0.0"),
        Dated("2026-06-20", {{bridge, vantor}, {missing, kestrel}}, "1.1.0.0"),
        Dated("2026-06-22", {{bridge, vantor}}),
        Dated("2026-06-23", {{missing, loader}}), // after the period
        Dated(nullptr, {{missing, kestrel}}),     // no date
        Dated("2026-06-21", {}),
    };
    for (const TriageReport& report : reports)
        summary.AddReport(report, ReportPlace{"DataReport.txt", 1}, 1);
    EXPECT_EQ(summary.Reports(), 9u);
    EXPECT_EQ(summary.Chosen(), 4u);
    EXPECT_EQ(summary.InPeriod(), 4u);
    EXPECT_EQ(summary.BeforePeriod(), 2u);
    EXPECT_EQ(summary.OutsideBefore(), 3u);
    EXPECT_EQ(summary.OutsideAfter(), 1u);
    EXPECT_EQ(summary.Undated(), 1u);
    EXPECT_EQ(summary.ByKind()[static_cast<size_t>(missing)], 2u) << "the period's reports only";

    const auto names = [](const std::vector<std::pair<std::string_view, const RankTally*>>& rows) {
        std::vector<std::string> text;
        for (const auto& [signature, tally] : rows)
            text.push_back(std::string(signature) + " " + std::to_string(tally->reports) + " " +
                           std::to_string(tally->reportsBefore));
        return text;
    };
    EXPECT_EQ(names(summary.SignaturesRanked()),
              (std::vector<std::string>{std::string(vantor) + " 3 1", std::string(loader) + " 1 2",
                                        std::string(kestrel) + " 1 0"}))
        << "by reports, then problems, then text";
    // Kestrel weather was met before only in a report without a date, which belongs to no period.
    EXPECT_EQ(names(summary.NewSignatures()), (std::vector<std::string>{std::string(kestrel) + " 1 0"}));
    EXPECT_EQ(names(summary.RisingSignatures()), (std::vector<std::string>{std::string(vantor) + " 3 1"}));
    const RankTally& vantorTally = *summary.SignaturesRanked().front().second;
    EXPECT_EQ(IsoDayText(vantorTally.firstDay), "2026-06-10");
    EXPECT_EQ(vantorTally.versions, (std::vector<std::string>{"1.1.0.0", "1.0.0.0"}));
    const auto kinds = summary.KindsRanked();
    ASSERT_EQ(kinds.size(), 2u);
    EXPECT_EQ(kinds[0].first, static_cast<size_t>(bridge));
    EXPECT_EQ(kinds[0].second->reports, 3u);
    EXPECT_EQ(kinds[1].second->reports, 2u);
    EXPECT_EQ(kinds[1].second->reportsBefore, 2u);
    ASSERT_EQ(summary.KindsBySimulatorAndTitle().size(), 2u);
    EXPECT_EQ(summary.KindsBySimulatorAndTitle()[0].reports, 3u);

    std::ostringstream out;
    summary.WriteTerminal(out);
    for (const char* line :
         {"Reports without a date: 1, counted apart from the period\n",
          "Reports outside the period: 4 (3 before it, 1 after it)\n",
          "Period: 2026-06-16 to 2026-06-22 (7 days, as chosen): 4 reports; the 7 days before: 2 reports\n",
          "New in the period, never met before it:\n  entry-file-missing: Kestrel weather (kwx.dll): 1 report (25.0%), "
          "1 problem; before 0 (+1); first met 2026-06-20; Tarvik 1.1.0.0\n",
          "  module-64-bit: 3 reports (75.0%), 3 problems; before 1 (+2); first met 2026-06-10; Tarvik 1.1.0.0, 1.0.0.0\n"})
        EXPECT_NE(out.str().find(line), std::string::npos) << line << out.str();
}

// Without a period chosen, every report is counted and the period ranked is the last 7 days up to the newest.
TEST(TriageSummary, WithoutAPeriodEveryReportCounts)
{
    TriageSummary summary;
    summary.SetPeriod({*ReadIsoDay("2026-06-16"), *ReadIsoDay("2026-06-22"), false});
    summary.AddReport(Dated("2026-01-01", {}), ReportPlace{"a", 1}, 1);
    summary.AddReport(Dated(nullptr, {}), ReportPlace{"b", 1}, 1);
    summary.AddReport(Dated("2026-06-22", {}), ReportPlace{"c", 1}, 1);
    EXPECT_EQ(summary.Chosen(), 3u);
    EXPECT_EQ(summary.Newest().size(), 3u);
    std::ostringstream out;
    summary.WriteTerminal(out);
    EXPECT_NE(out.str().find("Period: 2026-06-16 to 2026-06-22 (the last 7 days up to the newest report): 1 report;"),
              std::string::npos)
        << out.str();
    EXPECT_EQ(out.str().find("outside the period"), std::string::npos);
}

// However many signatures the reports name, the summary keeps kMaxSignatures and counts the rest together.
TEST(TriageSummary, KeepsABoundedNumberOfSignatures)
{
    TriageSummary summary;
    summary.SetPeriod({*ReadIsoDay("2026-06-16"), *ReadIsoDay("2026-06-22"), false});
    const size_t count = TriageSummary::kMaxSignatures + 10;
    for (size_t i = 0; i < count; ++i) {
        const std::string signature = "title-not-installed: title " + std::to_string(i);
        summary.AddReport(Dated("2026-06-20", {{ProblemKind::TitleNotInstalled, signature.c_str()}}),
                          ReportPlace{"a", 1}, 1);
    }
    const auto ranked = summary.SignaturesRanked();
    EXPECT_EQ(ranked.size(), TriageSummary::kMaxSignatures + 1);
    EXPECT_EQ(ranked.front().first, kOtherSignatures);
    EXPECT_EQ(ranked.front().second->reports, 10u);
    EXPECT_EQ(summary.NewSignatures().size(), TriageSummary::kMaxSignatures) << "the rest together are never new";
}
} // namespace
