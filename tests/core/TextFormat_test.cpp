#include "core/TextFormat.h"

#include <gtest/gtest.h>

TEST(FormatText, InsertsTextsAndNumbersInOrder)
{
    EXPECT_EQ(FormatText(L"Number of files:\t%d\nNumber of folders:\t%d\n\n", {57, -6}),
              L"Number of files:\t57\nNumber of folders:\t-6\n\n");
    EXPECT_EQ(FormatText(L"%s and %s", {L"a%s", L"b"}), L"a%s and b");
    EXPECT_EQ(FormatText(L"100%% of %s", {L"x"}), L"100% of x");
    EXPECT_EQ(FormatText(L"missing %s", {}), L"missing %s");
}

TEST(TrimTrailingLineEnds, DropsOnlyTheEnd)
{
    const struct {
        const wchar_t* text;
        const wchar_t* expected;
    } cases[] = {
        {L"The system cannot find the file specified.\r\n", L"The system cannot find the file specified."},
        {L"Access is denied. \r\n\r\n", L"Access is denied."},
        {L"line one\r\nline two\n", L"line one\r\nline two"},
        {L"  kept in front\tand tab at end\t", L"  kept in front\tand tab at end\t"},
        {L"no line end", L"no line end"},
        {L"\r\n \n", L""},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrimTrailingLineEnds(c.text), c.expected) << testing::PrintToString(std::wstring(c.text));
}
