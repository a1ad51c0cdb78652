#include "checks/common/ProblemList.h"

#include <gtest/gtest.h>

TEST(ProblemList, GroupedByKindInTheKindsOrder)
{
    ProblemList problems;
    problems.Add(ProblemKind::ProgramFileMissing, L"program");
    problems.Add(ProblemKind::EntryFileMissing, L"missing a");
    problems.Add(ProblemKind::ListedTwice, L"twice");
    problems.Add(ProblemKind::EntryFileMissing, L"missing b");
    EXPECT_EQ(problems.Count(), 4u);
    EXPECT_EQ(problems.Lines(), (std::vector<std::wstring>{L"missing a", L"missing b", L"twice", L"program"}));
}

TEST(ProblemList, EachKindShowsTenThenCountsTheRest)
{
    struct Case {
        const char* name;
        size_t added;
        size_t lines;
        const wchar_t* last;
    };
    const Case cases[] = {
        {"none", 0, 0, nullptr},
        {"ten: all shown", 10, 10, L"problem 9"},
        {"eleven", 11, 11, L"... and 1 more like these"},
        {"a hundred thousand", 100000, 11, L"... and 99990 more like these"},
    };
    for (const Case& c : cases) {
        ProblemList problems;
        for (size_t i = 0; i < c.added; ++i)
            problems.Add(ProblemKind::EntryFileMissing,
                         problems.Shows(ProblemKind::EntryFileMissing) ? L"problem " + std::to_wstring(i) : L"");
        problems.Add(ProblemKind::LowFreeSpace, L"space");
        const std::vector<std::wstring> lines = problems.Lines();
        EXPECT_EQ(problems.Count(), c.added + 1) << c.name;
        ASSERT_EQ(lines.size(), c.lines + 1) << c.name;
        if (c.last) {
            EXPECT_EQ(lines[c.lines - 1], c.last) << c.name;
        }
        EXPECT_EQ(lines.back(), L"space") << c.name;
    }
}

TEST(ProblemList, AppendKeepsTheLimitAndTheTotal)
{
    ProblemList first;
    ProblemList second;
    for (int i = 0; i < 8; ++i) {
        first.Add(ProblemKind::NeverToLoad, L"dll " + std::to_wstring(i));
        second.Add(ProblemKind::NeverToLoad, L"exe " + std::to_wstring(i));
    }
    second.Add(ProblemKind::NoSimConnect, L"no SimConnect");
    first.Append(second);
    const std::vector<std::wstring> lines = first.Lines();
    EXPECT_EQ(first.Count(), 17u);
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[8], L"exe 0");
    EXPECT_EQ(lines[9], L"exe 1");
    EXPECT_EQ(lines[10], L"... and 6 more like these");
    EXPECT_EQ(lines[11], L"no SimConnect");
}
