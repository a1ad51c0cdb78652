#include "report/ReportEncoding.h"

#include <gtest/gtest.h>

TEST(EncodeReportText, EightBitWithCrLf)
{
    const struct {
        std::wstring text;
        std::string bytes;
    } cases[] = {
        {L"Test Data Report\n", "Test Data Report\r\n"},
        {L"already\r\n", "already\r\r\n"},
        {L"tab\there", "tab\there"},
        {L"caf\u00e9 \u00ff", "caf\xe9 \xff"},
        // A character above U+00FF becomes "?" and the rest of the text is kept.
        {L"Windows Account Name:\n\u0418\u0432\u0430\u043d\n\n", "Windows Account Name:\r\n????\r\n\r\n"},
        {L"a\U0001F600b", "a?b"},
        {std::wstring(L"nul\0byte", 8), std::string("nul\0byte", 8)},
        {L"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeReportText(c.text), c.bytes);
}

// Text kept from report bytes must be the text that made them, whatever its CRs.
TEST(DecodeReportText, GivesBackWhatWasEncoded)
{
    const std::wstring texts[] = {
        L"Test Data Report\n",  L"already\r\n", L"\r\r\n\r",           L"lone\rCR\n\n", L"caf\u00e9 \u00ff\u0080",
        std::wstring(L"nul\0byte\n", 9), L"\r",  L"ends in CR LF\r\n\n", L"",
    };
    for (const std::wstring& text : texts)
        EXPECT_EQ(DecodeReportText(EncodeReportText(text)), text);
}
