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

// A value from outside is quoted within its limit, saying how much more there was; so is a line.
TEST(QuotedValue, CutWithTheCountOfWhatIsLeftOut)
{
    const std::wstring fits(kQuotedValueLimit, L'a');
    EXPECT_EQ(QuotedValue(fits), fits);
    EXPECT_EQ(QuotedValue(fits + L"bcd"), fits + L"<3 more characters>");
    EXPECT_EQ(QuotedValue(std::wstring(1048576, L'p')),
              std::wstring(kQuotedValueLimit, L'p') + L"<1047552 more characters>");
    // A character beyond U+FFFF is one character, and its surrogate pair is never cut in two.
    const std::wstring pair = {static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)};
    EXPECT_EQ(QuotedValue(std::wstring(kQuotedValueLimit - 1, L'a') + pair + pair),
              std::wstring(kQuotedValueLimit - 1, L'a') + L"<2 more characters>");
    EXPECT_EQ(QuotedValue(std::wstring(kQuotedValueLimit - 2, L'a') + pair + L"b"),
              std::wstring(kQuotedValueLimit - 2, L'a') + pair + L"<1 more character>");
    EXPECT_EQ(QuotedValue(L""), L"");

    EXPECT_EQ(LineWithin(L"short", 100), L"short");
    const std::wstring cut = LineWithin(std::wstring(5000, L'x'));
    EXPECT_LE(cut.size(), kSupportLineLimit);
    EXPECT_EQ(cut, std::wstring(kSupportLineLimit - 40, L'x') + L"<944 more characters>");
}

TEST(NameLines, EveryNameABoundedNumberToALine)
{
    EXPECT_TRUE(NameLines(L"  N: ", {}).empty());
    std::vector<std::wstring> names;
    for (size_t i = 0; i < 2 * kNamesPerLine + 1; ++i)
        names.push_back(L"n" + std::to_wstring(i));
    const std::vector<std::wstring> lines = NameLines(L"  N: ", names);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].starts_with(L"  N: n0, n1, "));
    EXPECT_TRUE(lines[1].starts_with(L"  N: n20, "));
    EXPECT_EQ(lines[2], L"  N: n40");
    // Long names: fewer to a line, none past the line limit, each quoted within its own.
    const std::vector<std::wstring> longNames(10, std::wstring(3000, L'L'));
    const std::vector<std::wstring> longLines = NameLines(L"  N: ", longNames);
    EXPECT_EQ(longLines.size(), 4u);
    for (const std::wstring& line : longLines) {
        EXPECT_LE(line.size(), kSupportLineLimit);
        EXPECT_NE(line.find(L"<1976 more characters>"), std::wstring::npos);
    }
}
