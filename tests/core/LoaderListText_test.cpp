/*
 * Tests LoaderListLines, which copies a loader-list file into the report one block at a time. It
 * picks the file's encoding, turns CR LF into line ends, stops at an end marker and writes the
 * text in the report's encoding. Every case runs through several block sizes and is compared with
 * EncodeReportText of the expected text, so where the blocks split must not change the output. The
 * fixed texts of the dll.xml section are checked last.
 */
#include "report/LoaderListText.h"
#include "report/ReportEncoding.h"

#include <gtest/gtest.h>
#include <string>

namespace {
// The report's bytes for a file fed in blocks of one size.
std::string LinesOf(const std::string& bytes, size_t blockSize, ReportEncoding encoding)
{
    // Each Feed returns the report bytes ready so far, and one scratch string is passed to every
    // call. Finish writes whatever a block left pending, such as a trailing CR or a cut character,
    // and ends the last line.
    LoaderListLines lines(encoding);
    std::string out;
    std::string scratch;
    // std::min trims the last block when the block size does not divide the file.
    for (size_t offset = 0; offset < bytes.size(); offset += blockSize)
        out += lines.Feed(bytes.data() + offset, std::min(blockSize, bytes.size() - offset), scratch);
    out += lines.Finish();
    return out;
}

constexpr ReportEncoding kEveryEncoding[] = {ReportEncoding::Utf8, ReportEncoding::EightBit,
                                             ReportEncoding::Utf16LittleEndian, ReportEncoding::Utf16BigEndian};
} // namespace

// Each case gives the lines as the report's text, which each kind of report file holds in its encoding.
TEST(LoaderListLines, LineReading)
{
    // Only a CR directly before an LF is dropped. A lone CR, a CR at the very end and a CR before
    // the end marker all stay, and CR CR LF keeps one CR. A missing final line end is added except
    // for an empty file, and 0x1A ends reading even in the middle of a line.
    const struct {
        const char* name;
        std::string bytes;
        std::wstring lines;
    } cases[] = {
        {"empty file", "", L""},
        {"LF", "<a>\n<b>\n", L"<a>\n<b>\n"},
        {"CR LF", "<a>\r\n<b>\r\n", L"<a>\n<b>\n"},
        {"lone CR stays", "a\rb\n", L"a\rb\n"},
        {"CR at the very end stays", "a\r", L"a\r\n"},
        {"CR CR LF keeps one", "a\r\r\n", L"a\r\n"},
        {"blank lines", "a\n\n\r\nb\n", L"a\n\n\nb\n"},
        {"no final line end", "a\nlast", L"a\nlast\n"},
        {"end marker",
         std::string("a\nb\x1A"
                     "c\nd\n"),
         L"a\nb\n"},
        {"end marker at line start",
         std::string("a\n\x1A"
                     "b\n"),
         L"a\n"},
        {"300 characters", std::string(300, 'x') + "\n", std::wstring(300, L'x') + L"\n"},
        {"bytes above 0x7F are Windows-1252", "\x80\x81\x9f\xe9\xff\n", L"\u20ac\u0081\u0178\u00e9\u00ff\n"},
        {"NUL byte kept", std::string("a\0b\n", 4), std::wstring(L"a\0b\n", 4)},
        {"CR before the end marker stays", std::string("a\r\x1A\n"), L"a\r\n"},
        {"only CRs", "\r\r", L"\r\r\n"},
        // Long files are looked at 16 bytes at a time: a CR LF and a lone LF on each side of a step.
        {"line ends across 16-byte steps", std::string(15, 'x') + "\r\n" + std::string(14, 'y') + "\n\r\n" + "z\n",
         std::wstring(15, L'x') + L"\n" + std::wstring(14, L'y') + L"\n\nz\n"},
    };
    for (const auto& c : cases) {
        // Block sizes of 1, 2 and 3 put CR and LF into different blocks.
        for (size_t blockSize : {size_t{1}, size_t{2}, size_t{3}, size_t{65536}})
            for (ReportEncoding encoding : kEveryEncoding)
                EXPECT_EQ(LinesOf(c.bytes, blockSize, encoding), EncodeReportText(c.lines, encoding))
                    << c.name << " block " << blockSize << " encoding " << static_cast<int>(encoding);
    }
}

// The file's text is read as the loader-list reader reads it, and written in the report's encoding.
TEST(LoaderListLines, TextInEveryEncodingAListIsWrittenIn)
{
    const std::string utf8Names = "\xc3\xa9 \xc5\x81 \xd0\x94 \xe6\x97\xa5"; // é Ł Д 日
    const std::wstring names = L"\u00e9 \u0141 \u0414 \u65e5";
    // Builds UTF-16 bytes unit by unit in the chosen byte order, with no mark. A character above
    // U+FFFF is already a surrogate pair in the u16 string, so it becomes four bytes.
    auto utf16 = [](std::u16string_view text, bool bigEndian) {
        std::string bytes;
        for (char16_t unit : text) {
            const char high = static_cast<char>(unit >> 8);
            const char low = static_cast<char>(unit & 0xFF);
            bytes += bigEndian ? high : low;
            bytes += bigEndian ? low : high;
        }
        return bytes;
    };
    // The encoding comes from a mark, from UTF-16's NUL pattern, or from an XML declaration naming
    // UTF-8 in any letter case, with or without the hyphen, in either kind of quote. Otherwise the
    // bytes are read as Windows-1252, and a name that only starts with xml is not a declaration.
    // Under UTF-8, a byte that starts no valid sequence is taken as Windows-1252. Half a UTF-16
    // unit at the end becomes U+FFFD.
    const struct {
        const char* name;
        std::string bytes;
        std::wstring lines;
    } cases[] = {
        {"UTF-8 after its mark, the mark left out", "\xEF\xBB\xBF<a>" + utf8Names + "</a>\r\n",
         L"<a>" + names + L"</a>\n"},
        {"declared UTF-8 in capitals", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>" + utf8Names + "</a>\n",
         L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>" + names + L"</a>\n"},
        {"declared utf8 in single quotes", "<?xml encoding='utf8'?>" + utf8Names, L"<?xml encoding='utf8'?>" + names + L"\n"},
        {"declared UTF-8, a byte that is not UTF-8 read as Windows-1252",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>Caf\xe9 \xc5\x81\xc5\n",
         L"<?xml version=\"1.0\" encoding=\"utf-8\"?>Caf\u00e9 \u0141\u00c5\n"},
        {"declared UTF-8 cut in a character at the end", "<?xml version='1.0' encoding='utf-8'?>\xe6\x97",
         L"<?xml version='1.0' encoding='utf-8'?>\u00e6\u2014\n"},
        {"declared Windows-1252", "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\r\n\xe9\x80\r\n",
         L"<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\n\u00e9\u20ac\n"},
        {"no declaration: UTF-8 bytes are Windows-1252", "\xc3\xa9\n", L"\u00c3\u00a9\n"},
        {"a declaration that is not one", "<?xmlfoo encoding=\"utf-8\"?>\xc3\xa9", L"<?xmlfoo encoding=\"utf-8\"?>\u00c3\u00a9\n"},
        {"UTF-16 LE after its mark", "\xFF\xFE" + utf16(u"<a>\u00e9 \u0141 \u0414 \u65e5</a>\r\n", false),
         L"<a>" + names + L"</a>\n"},
        {"UTF-16 BE without a mark, LF lines", utf16(u"<?xml?>\n<b>\u0414</b>\n", true), L"<?xml?>\n<b>\u0414</b>\n"},
        {"UTF-16 surrogate pair", "\xFF\xFE" + utf16(u"a\U0001F600b", false), L"a\U0001F600b\n"},
        {"UTF-16 end marker", "\xFF\xFE" + utf16(u"a\r\n\u001Ab\r\n", false), L"a\n"},
        {"UTF-16 half a unit at the end", "\xFF\xFE" + utf16(u"a", false) + "b", L"a\ufffd\n"},
        {"only the mark", "\xEF\xBB\xBF", L""},
        {"shorter than a mark", "a", L"a\n"},
    };
    for (const auto& c : cases)
        for (size_t blockSize : {size_t{1}, size_t{2}, size_t{3}, size_t{65536}})
            for (ReportEncoding encoding : kEveryEncoding)
                EXPECT_EQ(LinesOf(c.bytes, blockSize, encoding), EncodeReportText(c.lines, encoding))
                    << c.name << " block " << blockSize << " encoding " << static_cast<int>(encoding);
}

TEST(LoaderListLines, NothingIsReadAfterTheEndMarker)
{
    // In the EightBit report a line end is written as CR LF. The CR kept before the marker,
    // followed by the line end that Finish adds, therefore gives the expected \r\r\n.
    LoaderListLines lines(ReportEncoding::EightBit);
    std::string scratch;
    std::string out(lines.Feed("<a>\r", 4, scratch));
    out += lines.Feed("\x1A", 1, scratch);
    EXPECT_TRUE(lines.ReachedEndMarker());
    // Once the marker is reached, further input yields nothing, including the LF that would
    // otherwise have paired with the pending CR.
    EXPECT_EQ(lines.Feed("\nmore\n", 6, scratch), "");
    out += lines.Finish();
    EXPECT_EQ(out, "<a>\r\r\n");
}

TEST(LoaderListSection, FixedTexts)
{
    // The header puts the file's path on its own line, with a blank line before it and after the
    // dashed title.
    EXPECT_EQ(LoaderListHeader(L"C:\\AppData\\Microsoft\\FSX\\dll.xml"),
              L"\nPath to dll.xml file: C:\\AppData\\Microsoft\\FSX\\dll.xml\n"
              L"CONTENTS OF DLL.XML----------------------------------\n\n");
    EXPECT_EQ(std::wstring(kLoaderListFooter), L"\nEND CONTENTS OF DLL.XML\n\n");
    EXPECT_EQ(std::wstring(kLoaderListNotApplicable), L"nCONTENTS OF DLL.XML:\tN/A");
    EXPECT_EQ(std::wstring(kLoaderListNotFound), L"\nCONTENTS OF DLL.XML----------------------------------\n\n"
                                                 L"Unable to locate dll.xml file in its normal location.");
    // The cause text, here shaped like a FileErrorText sentence, follows "due to:" with no space,
    // and the path stands alone on its own line.
    EXPECT_EQ(ComposeLoaderListError(L"C:\\x\\dll.xml", L"Disk full while accessing C:\\x\\dll.xml."),
              L"Could not get data from\n C:\\x\\dll.xml\ndue to:Disk full while accessing C:\\x\\dll.xml.");
}
