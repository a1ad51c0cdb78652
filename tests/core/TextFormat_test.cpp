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
