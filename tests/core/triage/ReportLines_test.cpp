#include "triage/ReportLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
struct Collected : LineSink {
    std::vector<std::string> lines;
    void Line(std::string_view line) override { lines.emplace_back(line); }
};

std::string Utf16(const std::u16string& text, bool littleEndian)
{
    std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes += littleEndian ? low : high;
        bytes += littleEndian ? high : low;
    }
    return bytes;
}

// A file's lines are the same whatever the pieces it comes in: every encoding a desk keeps, with characters
// beyond ASCII, a surrogate pair and a surrogate left alone, cut at every place.
TEST(ReportLines, EveryEncodingReadsTheSameInAnyPieces)
{
    // Long ASCII runs between the others, so that units are also read four at a time.
    const std::u16string text = u"Operating System:\r\nWindows 10/64 \u041F\u0438\u043B\u043E\u0442 \U0001F600 end\r\n"
                                u"lone \xD800 high\r\n\r\nlast line without its end";
    const std::vector<std::string> wanted = {"Operating System:",
                                             "Windows 10/64 \xD0\x9F\xD0\xB8\xD0\xBB\xD0\xBE\xD1\x82 \xF0\x9F\x98\x80 end",
                                             "lone \xEF\xBF\xBD high", "", "last line without its end"};
    // Lines of every length from 0 to 99, some with a Latin-1 byte at a varying place, so that line ends and
    // bytes from 0x80 up fall everywhere within and across the blocks that are looked at together.
    std::string eightBit;
    std::vector<std::string> eightBitLines;
    for (size_t length = 0; length < 100; ++length) {
        std::string line(length, static_cast<char>('a' + length % 26));
        std::string read = line;
        if (length % 3 == 1) {
            line.insert(length / 2, "\xE9");
            read.insert(length / 2, "\xC3\xA9");
        }
        eightBit += line + (length % 2 ? "\r\n" : "\n");
        eightBitLines.push_back(read);
    }
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"UTF-16 LE", Utf16(text, true), wanted},
        {"UTF-16 BE", Utf16(text, false), wanted},
        {"UTF-8 with its mark, LF", "\xEF\xBB\xBFOne\ncaf\xC3\xA9\n\nx", {"One", "caf\xC3\xA9", "", "x"}},
        {"8-bit, CR LF", "Pilot caf\xE9\r\nC:\\FSX\r\n", {"Pilot caf\xC3\xA9", "C:\\FSX"}},
        {"8-bit lines of every length", eightBit, eightBitLines},
        {"UTF-16 LE cut inside a unit", Utf16(u"ab\r\ncd", true).substr(0, 13), {"ab", "c\xEF\xBF\xBD"}},
    };
    for (const auto& c : cases)
        for (size_t piece = 1; piece <= c.bytes.size(); ++piece) {
            Collected collected;
            ReportLines lines(collected);
            for (size_t at = 0; at < c.bytes.size(); at += piece)
                lines.Feed(std::string_view(c.bytes).substr(at, piece));
            lines.Finish();
            ASSERT_EQ(collected.lines, c.lines) << c.name << ", pieces of " << piece;
        }
}
} // namespace
