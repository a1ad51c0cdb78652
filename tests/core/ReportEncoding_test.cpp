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

namespace {
// UTF-16 bytes of a text given as UTF-16 units, in either order.
std::string Utf16Bytes(std::u16string_view units, bool bigEndian)
{
    std::string bytes;
    for (const char16_t unit : units) {
        const auto high = static_cast<char>(unit >> 8);
        const auto low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}
} // namespace

// A UTF-16 report file gets CR LF and every character as UTF-16 units of its own byte order.
TEST(EncodeReportText, Utf16InEitherOrder)
{
    const struct {
        std::wstring text;
        std::u16string units;
    } cases[] = {
        {L"Test Data Report\n", u"Test Data Report\r\n"},
        {L"already\r\n", u"already\r\r\n"},
        {L"caf\u00e9 \u0141 \u65e5\n", u"caf\u00e9 \u0141 \u65e5\r\n"},
        {L"a\U0001F600b", u"a\U0001F600b"},
        {std::wstring(L"nul\0", 4), std::u16string(u"nul\0", 4)},
        {{L'a', static_cast<wchar_t>(0xD800), L'b', static_cast<wchar_t>(0xDC00)}, u"a\ufffdb\ufffd"},
        {L"", u""},
    };
    for (const auto& c : cases) {
        for (const bool bigEndian : {false, true}) {
            const ReportEncoding encoding =
                bigEndian ? ReportEncoding::Utf16BigEndian : ReportEncoding::Utf16LittleEndian;
            const std::string bytes = EncodeReportText(c.text, encoding);
            EXPECT_EQ(bytes, Utf16Bytes(c.units, bigEndian)) << bigEndian;
            // The same bytes made from the text's UTF-8 form, as the loader list's lines are.
            std::string widened;
            AppendUtf8AsUtf16(EncodeReportText(c.text, ReportEncoding::Utf8), bigEndian, widened);
            EXPECT_EQ(widened, bytes) << bigEndian;
        }
    }
}

TEST(DecodeReportText, Utf16GivesBackWhatWasEncoded)
{
    const std::wstring texts[] = {
        L"Test Data Report\n", L"already\r\n", L"\r\r\n\r", L"caf\u00e9 \u0141 \u65e5 \U0001F600\n", L"",
    };
    for (const std::wstring& text : texts)
        for (const ReportEncoding encoding : {ReportEncoding::Utf16LittleEndian, ReportEncoding::Utf16BigEndian})
            EXPECT_EQ(DecodeReportText(EncodeReportText(text, encoding), encoding), text);
    // Half a unit at the end is one replacement character; a lone surrogate written by another program stays.
    EXPECT_EQ(DecodeReportText(std::string("a\0b", 3), ReportEncoding::Utf16LittleEndian), L"a\ufffd");
    EXPECT_EQ(DecodeReportText(std::string("\xD8\x00\x00z", 4), ReportEncoding::Utf16BigEndian),
              (std::wstring{static_cast<wchar_t>(0xD800), L'z'}));
}

// An existing file is appended to in its own encoding: the mark decides, else whether every byte is UTF-8.
TEST(EncodingOfExistingReport, TheFilesOwnEncoding)
{
    const struct {
        const char* name;
        std::string bytes;
        ReportEncoding expected;
    } cases[] = {
        {"empty", "", ReportEncoding::Utf8},
        {"UTF-8 mark", "\xEF\xBB\xBFTest", ReportEncoding::Utf8},
        {"UTF-8 mark, then bytes that are not UTF-8", "\xEF\xBB\xBF" "caf\xe9", ReportEncoding::Utf8},
        {"UTF-16 LE mark", std::string("\xFF\xFE" "T\0", 4), ReportEncoding::Utf16LittleEndian},
        {"UTF-16 LE mark alone", "\xFF\xFE", ReportEncoding::Utf16LittleEndian},
        {"UTF-16 BE mark", std::string("\xFE\xFF\0T", 4), ReportEncoding::Utf16BigEndian},
        {"ASCII", "Test Data Report\r\n", ReportEncoding::Utf8},
        {"UTF-8 without a mark", "caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x98\x80\r\n", ReportEncoding::Utf8},
        {"Latin-1", "earlier caf\xe9", ReportEncoding::EightBit},
        {"UTF-8, then one Latin-1 byte", "caf\xc3\xa9 caf\xe9", ReportEncoding::EightBit},
        {"part of a mark", "\xEF\xBB", ReportEncoding::EightBit},
        {"starting like a mark", "\xEF\xBBx", ReportEncoding::EightBit},
        {"cut inside a character at the end", "caf\xe6\x97", ReportEncoding::EightBit},
        {"overlong form", "\xc0\x80", ReportEncoding::EightBit},
        {"a surrogate in UTF-8", "\xed\xa0\x80", ReportEncoding::EightBit},
        {"one byte", "T", ReportEncoding::Utf8},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodingOfExistingReport(c.bytes), c.expected) << c.name;
        // Read block by block, a character or a mark across two blocks.
        for (size_t blockSize : {size_t{1}, size_t{2}, size_t{3}}) {
            ExistingReportEncoding existing;
            for (size_t at = 0; at < c.bytes.size(); at += blockSize)
                existing.Feed(std::string_view(c.bytes).substr(at, blockSize));
            EXPECT_EQ(existing.Finish(), c.expected) << c.name << " block " << blockSize;
        }
    }
}
