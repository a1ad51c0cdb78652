#include "report/ReportEncoding.h"

#include <gtest/gtest.h>

TEST(EncodeReportText, EitherEncodingWithCrLf)
{
    const struct {
        std::wstring text;
        std::string utf8;
        std::string eightBit;
    } cases[] = {
        {L"Test Data Report\n", "Test Data Report\r\n", "Test Data Report\r\n"},
        {L"already\r\n", "already\r\r\n", "already\r\r\n"},
        {L"tab\there", "tab\there", "tab\there"},
        {L"caf\u00e9 \u00ff", "caf\xc3\xa9 \xc3\xbf", "caf\xe9 \xff"},
        // Above U+00FF the 8-bit form writes the character's number, and the rest of the text is kept.
        {L"Pawe\u0142\n", "Pawe\xc5\x82\r\n", "Pawe<U+0142>\r\n"},
        {L"Windows Account Name:\n\u0418\u0432\n\n", "Windows Account Name:\r\n\xd0\x98\xd0\xb2\r\n\r\n",
         "Windows Account Name:\r\n<U+0418><U+0432>\r\n\r\n"},
        {L"\u65e5\u672c", "\xe6\x97\xa5\xe6\x9c\xac", "<U+65E5><U+672C>"},
        {L"a\U0001F600b", "a\xf0\x9f\x98\x80" "b", "a<U+1F600>b"},
        {L"\u20ac\u0080", "\xe2\x82\xac\xc2\x80", "<U+20AC>\x80"},
        {std::wstring(L"nul\0byte", 8), std::string("nul\0byte", 8), std::string("nul\0byte", 8)},
        {L"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeReportText(c.text, ReportEncoding::Utf8), c.utf8);
        EXPECT_EQ(EncodeReportText(c.text, ReportEncoding::EightBit), c.eightBit);
    }
}

TEST(EncodeReportText, LoneSurrogates)
{
    const std::wstring lone = {L'a', static_cast<wchar_t>(0xD800), L'b', static_cast<wchar_t>(0xDC00)};
    EXPECT_EQ(EncodeReportText(lone, ReportEncoding::Utf8), "a\xef\xbf\xbd" "b\xef\xbf\xbd");
    EXPECT_EQ(EncodeReportText(lone, ReportEncoding::EightBit), "a<U+D800>b<U+DC00>");
}

// Text kept from report bytes must be the text that made them, whatever its CRs.
TEST(DecodeReportText, GivesBackWhatWasEncoded)
{
    const std::wstring texts[] = {
        L"Test Data Report\n",  L"already\r\n", L"\r\r\n\r",           L"lone\rCR\n\n", L"caf\u00e9 \u00ff\u0080",
        std::wstring(L"nul\0byte\n", 9), L"\r",  L"ends in CR LF\r\n\n", L"",
    };
    for (const std::wstring& text : texts) {
        EXPECT_EQ(DecodeReportText(EncodeReportText(text, ReportEncoding::EightBit), ReportEncoding::EightBit), text);
        EXPECT_EQ(DecodeReportText(EncodeReportText(text, ReportEncoding::Utf8), ReportEncoding::Utf8), text);
    }
    const std::wstring beyondLatin1 = L"\u00e9 \u0141 \u0414 \u65e5 \U0001F600\n";
    EXPECT_EQ(DecodeReportText(EncodeReportText(beyondLatin1, ReportEncoding::Utf8), ReportEncoding::Utf8),
              beyondLatin1);
}

TEST(DecodeReportText, Utf8ThatIsNotWellFormed)
{
    // Each byte that begins no well-formed sequence stands for one replacement character.
    EXPECT_EQ(DecodeReportText("a\xe9z\xc0\x80\xed\xa0\x80\xe6\x97", ReportEncoding::Utf8),
              L"a\ufffdz\ufffd\ufffd\ufffd\ufffd\ufffd\ufffd\ufffd");
}

TEST(EncodingOfExistingReport, OnlyTheMarkMeansUtf8)
{
    EXPECT_EQ(EncodingOfExistingReport("\xEF\xBB\xBFTest"), ReportEncoding::Utf8);
    EXPECT_EQ(EncodingOfExistingReport("Test"), ReportEncoding::EightBit);
    EXPECT_EQ(EncodingOfExistingReport("\xEF\xBB"), ReportEncoding::EightBit);
    EXPECT_EQ(EncodingOfExistingReport("\xFF\xFE"), ReportEncoding::EightBit);
}
