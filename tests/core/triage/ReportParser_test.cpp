#include "triage/ReportParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "triage/ReportLines.h"

namespace {
struct Kept : ParsedReports {
    std::vector<TriageReport> reports;
    void Report(const TriageReport& report, const ReportIdentity&) override { reports.push_back(report); }
};

// The reports of a file's bytes, read as a desk's files are.
std::vector<TriageReport> Read(const std::string& bytes, uint64_t* linesCut = nullptr)
{
    const SentenceKinds kinds;
    Kept kept;
    ReportParser parser(kinds, kept);
    ReportLines lines(parser);
    lines.Feed(bytes);
    lines.Finish();
    parser.Finish();
    if (linesCut)
        *linesCut = lines.LinesCut();
    return kept.reports;
}

// A finished report whose support checks hold the lines given between "SUPPORT CHECKS" and its details.
std::string Report(const std::string& checks)
{
    return "Test Data Report\r\nCreated on: on Monday June 22, 2026 at 13:29:43\r\nOperating System:\r\n"
           "Windows 10/64\r\n\r\n------------------------\r\n\r\nSUPPORT CHECKS\r\n\r\n" +
           checks + "\r\nWritten by Tarvik 1.0.0.0\r\n";
}

const std::string kSentence =
    "- Tarvik runs as admin, not as pilot who is signed in, so this report describes admin's loader lists, settings "
    "and VirtualStore: run it from pilot's own account with administrator rights, or tell support which account "
    "runs the simulator.";

// Numbers a report holds that Tarvik could not have written: the report is damaged, counted as such, its other
// problems still read; no count is read as absent, wraps, or takes a kind's problems away.
TEST(ReportParser, NumbersTarvikCouldNotHaveWrittenMarkTheReportDamaged)
{
    const struct {
        const char* name;
        std::string checks;
        ReportStatus status;
        std::optional<uint64_t> problemsFound;
        uint64_t counted; // the problems the counts add up to
    } cases[] = {
        {"a count as written", "Problems found: 12\r\n" + kSentence + "\r\n- ... and 11 more like these\r\n",
         ReportStatus::Complete, 12, 12},
        {"the largest 32-bit count", "Problems found: 4294967295\r\n" + kSentence + "\r\n", ReportStatus::Complete,
         4294967295u, 1},
        {"the largest 64-bit count", "Problems found: 18446744073709551615\r\n" + kSentence + "\r\n",
         ReportStatus::Damaged, std::nullopt, 1},
        {"one past 32 bits", "Problems found: 4294967296\r\n" + kSentence + "\r\n", ReportStatus::Damaged,
         std::nullopt, 1},
        {"an over-long number", "Problems found: 1" + std::string(400, '0') + "\r\n" + kSentence + "\r\n",
         ReportStatus::Damaged, std::nullopt, 1},
        {"a minus sign", "Problems found: -5\r\n" + kSentence + "\r\n", ReportStatus::Damaged, std::nullopt, 1},
        {"a plus sign", "Problems found: +5\r\n" + kSentence + "\r\n", ReportStatus::Damaged, std::nullopt, 1},
        {"a zero before the digits", "Problems found: 05\r\n" + kSentence + "\r\n", ReportStatus::Damaged,
         std::nullopt, 1},
        {"no digits", "Problems found: \r\n" + kSentence + "\r\n", ReportStatus::Damaged, std::nullopt, 1},
        {"more like these past 64 bits",
         "Problems found: 2\r\n" + kSentence + "\r\n- ... and 18446744073709551615 more like these\r\n",
         ReportStatus::Damaged, 2, 1},
        {"more like these with a sign", "Problems found: 2\r\n" + kSentence + "\r\n- ... and -1 more like these\r\n",
         ReportStatus::Damaged, 2, 1},
        {"two counts that together pass 32 bits",
         "Problems found: 4294967295\r\n" + kSentence + "\r\n- ... and 4294967295 more like these\r\n",
         ReportStatus::Complete, 4294967295u, 4294967296u},
    };
    for (const auto& c : cases) {
        const std::vector<TriageReport> reports = Read(Report(c.checks));
        ASSERT_EQ(reports.size(), 1u) << c.name;
        EXPECT_EQ(reports[0].status, c.status) << c.name;
        EXPECT_EQ(reports[0].problemsFound, c.problemsFound) << c.name;
        EXPECT_EQ(reports[0].CountedProblems(), c.counted) << c.name;
        EXPECT_EQ(reports[0].counts[static_cast<size_t>(ProblemKind::OtherAccount)], c.counted) << c.name;
    }
    EXPECT_STREQ(StatusName(ReportStatus::Damaged), "damaged");
}

// Counts add without wrapping, however many reports a desk holds.
TEST(ReportParser, SumsStopAtTheLargestCount)
{
    const struct {
        uint64_t total, added, sum;
    } cases[] = {
        {0, 0, 0},
        {1, 2, 3},
        {~uint64_t{0} - 1, 1, ~uint64_t{0}},
        {~uint64_t{0} - 1, 2, ~uint64_t{0}},
        {~uint64_t{0}, ~uint64_t{0}, ~uint64_t{0}},
    };
    for (const auto& c : cases) {
        uint64_t total = c.total;
        AddSaturating(total, c.added);
        EXPECT_EQ(total, c.sum) << c.total << " + " << c.added;
    }
}

// Lines longer than any report writes are cut where they are read, never held whole; what a report keeps of
// values and sentences is bounded, while every sentence is still counted.
TEST(ReportParser, WhatAFileHoldsBeyondAnyReportIsCutAndCounted)
{
    const size_t longest = ReportLines::kLongestLine;
    // A sentence holding a long run of NULs, as a sparse file gives, in one piece and in many.
    const std::string nuls = "- Sentence " + std::string(3 * longest, '\0') + " end.";
    uint64_t cut = 0;
    std::vector<TriageReport> reports = Read(Report("Problems found: 1\r\n" + nuls + "\r\n"), &cut);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(cut, 1u);
    EXPECT_EQ(reports[0].status, ReportStatus::Complete);
    EXPECT_EQ(reports[0].CountedProblems(), 1u);
    ASSERT_EQ(reports[0].problems.size(), 1u);
    EXPECT_EQ(reports[0].problems[0].sentence.size(), longest - 2);

    {
        const SentenceKinds kinds;
        Kept kept;
        ReportParser parser(kinds, kept);
        ReportLines lines(parser);
        const std::string bytes = Report("Problems found: 1\r\n" + nuls + "\r\n");
        for (size_t at = 0; at < bytes.size(); at += 4093)
            lines.Feed(std::string_view(bytes).substr(at, 4093));
        lines.Finish();
        parser.Finish();
        EXPECT_EQ(lines.LinesCut(), 1u);
        ASSERT_EQ(kept.reports.size(), 1u);
        EXPECT_EQ(kept.reports[0].problems, reports[0].problems) << "the same whatever the pieces";
    }

    // A long line of two-byte characters is cut between characters; a line of the limit's length is whole.
    const std::string accented = "Windows " + std::string(longest, '\0');
    std::string twoByte;
    for (size_t i = 0; i < longest; ++i)
        twoByte += "\xC3\xA9";
    reports = Read("Test Data Report\r\nOperating System:\r\n" + twoByte + "\r\nSimulator Platform:\r\n" +
                       std::string(longest, 'x') + "\r\n",
                   &cut);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(cut, 1u);
    ASSERT_TRUE(reports[0].windows && reports[0].simulator);
    EXPECT_EQ(reports[0].windows->size(), ReportParser::kLongestValue);
    EXPECT_EQ(reports[0].windows->substr(0, 4), "\xC3\xA9\xC3\xA9");
    EXPECT_EQ(reports[0].simulator->size(), ReportParser::kLongestValue);

    // Far more sentences than a report shows: each counted by its kind, their texts kept up to the budget.
    std::string many = "Problems found: 20000\r\n";
    for (int i = 0; i < 20000; ++i)
        many += kSentence + "\r\n";
    reports = Read(Report(many));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].CountedProblems(), 20000u);
    EXPECT_EQ(reports[0].problems.size(), ReportParser::kKeptTextBudget / (kSentence.size() - 2));
}
} // namespace
