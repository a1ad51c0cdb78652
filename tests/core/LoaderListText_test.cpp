#include "report/LoaderListText.h"
#include "report/ReportEncoding.h"

#include <gtest/gtest.h>
#include <string>

namespace {
// The report's bytes for a file fed in blocks of one size.
std::string LinesOf(const std::string& bytes, size_t blockSize)
{
    LoaderListLines lines;
    std::string out;
    std::string scratch;
    for (size_t offset = 0; offset < bytes.size(); offset += blockSize)
        out += lines.Feed(bytes.data() + offset, std::min(blockSize, bytes.size() - offset), scratch);
    out += lines.Finish();
    return out;
}
} // namespace

// Each case gives the lines as the report's text; in the file they are that text's 8-bit form.
TEST(LoaderListLines, LineReading)
{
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
        {"bytes above 0x7F", "\x80\xe9\xff\n", L"\u0080\u00e9\u00ff\n"},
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
            EXPECT_EQ(LinesOf(c.bytes, blockSize), EncodeReportText(c.lines)) << c.name << " block " << blockSize;
    }
}

TEST(LoaderListLines, NothingIsReadAfterTheEndMarker)
{
    LoaderListLines lines;
    std::string scratch;
    EXPECT_EQ(lines.Feed("a\r", 2, scratch), "a\r");
    EXPECT_EQ(lines.Feed("\x1A", 1, scratch), "");
    EXPECT_TRUE(lines.ReachedEndMarker());
    EXPECT_EQ(lines.Feed("\nmore\n", 6, scratch), "");
    EXPECT_EQ(lines.Finish(), "\r\n");
}

TEST(LoaderListSection, FixedTexts)
{
    EXPECT_EQ(LoaderListHeader(L"C:\\AppData\\Microsoft\\FSX\\dll.xml"),
              L"\nPath to dll.xml file: C:\\AppData\\Microsoft\\FSX\\dll.xml\n"
              L"CONTENTS OF DLL.XML----------------------------------\n\n");
    EXPECT_EQ(std::wstring(kLoaderListFooter), L"\nEND CONTENTS OF DLL.XML\n\n");
    EXPECT_EQ(std::wstring(kLoaderListNotApplicable), L"nCONTENTS OF DLL.XML:\tN/A");
    EXPECT_EQ(std::wstring(kLoaderListNotFound), L"\nCONTENTS OF DLL.XML----------------------------------\n\n"
                                                 L"Unable to locate dll.xml file in its normal location.");
    EXPECT_EQ(ComposeLoaderListError(L"C:\\x\\dll.xml", L"Disk full while accessing C:\\x\\dll.xml."),
              L"Could not get data from\n C:\\x\\dll.xml\ndue to:Disk full while accessing C:\\x\\dll.xml.");
}
