/*
 * Tests how loader-list bytes become characters. EncodingOfStart picks an encoding from a byte
 * order mark or the first characters. AppendListCharacters decodes a whole buffer.
 * ReadListCharacter decodes one character from a block that may end in the middle of a sequence.
 */
#include "probes/loaderlists/LoaderListCharacters.h"

#include <gtest/gtest.h>

TEST(EncodingOfStart, MarksAndTheFirstCharacters)
{
    // Without a mark, a NUL after or before the first '<' gives little- or big-endian UTF-16. A
    // cut-short mark, or an empty start, falls back to Windows-1252 with a mark length of 0.
    const struct {
        std::string start;
        TextEncoding encoding;
        size_t byteOrderMark;
    } cases[] = {
        {"\xEF\xBB\xBF<?xm", TextEncoding::Utf8, 3},
        {"\xFF\xFE<\0", TextEncoding::Utf16LittleEndian, 2},
        {"\xFE\xFF\0<", TextEncoding::Utf16BigEndian, 2},
        {std::string("<\0?\0", 4), TextEncoding::Utf16LittleEndian, 0},
        {std::string("\0<\0?", 4), TextEncoding::Utf16BigEndian, 0},
        {"<?xml", TextEncoding::Windows1252, 0},
        {"\xEF\xBB", TextEncoding::Windows1252, 0},
        {"", TextEncoding::Windows1252, 0},
    };
    for (const auto& c : cases) {
        // 99 acts as a sentinel, so the cases that expect 0 show that the mark length is always
        // written.
        size_t byteOrderMark = 99;
        EXPECT_EQ(EncodingOfStart(c.start, byteOrderMark), c.encoding) << testing::PrintToString(c.start);
        EXPECT_EQ(byteOrderMark, c.byteOrderMark) << testing::PrintToString(c.start);
    }
}

// One reading for every reader of a list: in UTF-8 whatever is not UTF-8 is Windows-1252, and nothing is lost.
TEST(AppendListCharacters, Utf8AndWindows1252)
{
    const struct {
        const char* name;
        std::string bytes;
        std::wstring utf8;
        std::wstring windows1252;
    } cases[] = {
        {"ASCII", "Caf e", L"Caf e", L"Caf e"},
        {"UTF-8", "Caf\xC3\xA9 \xE2\x82\xAC", L"Caf\u00E9 \u20AC", L"Caf\u00C3\u00A9 \u00E2\u201A\u00AC"},
        {"Windows-1252", "Caf\xE9 \x80", L"Caf\u00E9 \u20AC", L"Caf\u00E9 \u20AC"},
        {"bytes Windows-1252 leaves open", "\x81\x8D\x8F\x90\x9D", L"\u0081\u008D\u008F\u0090\u009D",
         L"\u0081\u008D\u008F\u0090\u009D"},
        {"cut short at the end", "a\xE6\x97", L"a\u00E6\u2014", L"a\u00E6\u2014"},
        {"overlong and surrogate forms", "\xC0\x80\xED\xA0\x80", L"\u00C0\u20AC\u00ED\u00A0\u20AC",
         L"\u00C0\u20AC\u00ED\u00A0\u20AC"},
        {"beyond U+FFFF", "\xF0\x9F\x98\x80", L"\U0001F600", L"\u00F0\u0178\u02DC\u20AC"},
    };
    for (const auto& c : cases) {
        // The leading '>' shows that decoding appends to the string rather than replacing it.
        std::wstring utf8 = L">";
        AppendListCharacters(c.bytes, TextEncoding::Utf8, utf8);
        EXPECT_EQ(utf8, L">" + c.utf8) << c.name;
        std::wstring windows1252;
        AppendListCharacters(c.bytes, TextEncoding::Windows1252, windows1252);
        EXPECT_EQ(windows1252, c.windows1252) << c.name;
    }
    // A sequence that a block cut short waits for the rest while more may come.
    char32_t character = 0;
    bool needMore = false;
    // When more data may follow (true), the first two bytes of a three-byte sequence consume
    // nothing and ask for more. Told that nothing follows (false), the first byte is read alone as
    // Windows-1252, giving U+00E6 and a length of 1.
    EXPECT_EQ(ReadListCharacter("\xE6\x97", TextEncoding::Utf8, true, character, needMore), 0u);
    EXPECT_TRUE(needMore);
    EXPECT_EQ(ReadListCharacter("\xE6\x97", TextEncoding::Utf8, false, character, needMore), 1u);
    EXPECT_FALSE(needMore);
    EXPECT_EQ(character, U'\u00E6');
}
