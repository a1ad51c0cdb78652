#include "core/Paths.h"
#include "core/TextFormat.h"

#include <gtest/gtest.h>
#include <stdexcept>

TEST(WithTrailingBackslash, AddsOrKeepsExactlyOne)
{
    const struct {
        const wchar_t* path;
        const wchar_t* expected;
    } cases[] = {
        {L"C:", L"C:\\"},
        {L"C:\\", L"C:\\"},
        {L"D:\\Sims\\FSX", L"D:\\Sims\\FSX\\"},
        {L"D:\\Sims/", L"D:\\Sims/\\"},
        {L"No string found", L"No string found\\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithTrailingBackslash(c.path), c.expected) << c.path;
}

TEST(WithTrailingBackslash, EmptyPathIsRejected)
{
    EXPECT_THROW(WithTrailingBackslash(L""), std::invalid_argument);
}

TEST(FolderOfPath, CutsAtLastBackslash)
{
    EXPECT_EQ(FolderOfPath(L"D:\\Downloads\\Tools\\Tarvik.exe"), L"D:\\Downloads\\Tools");
    EXPECT_EQ(FolderOfPath(L"Tarvik.exe"), L"");
    EXPECT_EQ(FolderOfPath(L"C:\\Tarvik.exe"), L"C:");
}

TEST(FormatText, InsertsTextsAndNumbersInOrder)
{
    EXPECT_EQ(FormatText(L"Number of files:\t%d\nNumber of folders:\t%d\n\n", {57, -6}),
              L"Number of files:\t57\nNumber of folders:\t-6\n\n");
    EXPECT_EQ(FormatText(L"%s and %s", {L"a%s", L"b"}), L"a%s and b");
    EXPECT_EQ(FormatText(L"100%% of %s", {L"x"}), L"100% of x");
    EXPECT_EQ(FormatText(L"missing %s", {}), L"missing %s");
}
