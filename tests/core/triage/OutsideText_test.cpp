#include "triage/OutsideText.h"

#include <gtest/gtest.h>

namespace {
struct Case {
    const char* text;
    const char* json;
    const char* csv;
    const char* html;
    const char* terminal;
};

// Each place a customer's text is shown keeps it text.
TEST(OutsideText, EachOutputKeepsTextAsText)
{
    const Case cases[] = {
        {"C:\\FSX", "\"C:\\\\FSX\"", "C:\\FSX", "C:\\FSX", "C:\\FSX"},
        {"=1+2", "\"=1+2\"", "'=1+2", "=1+2", "=1+2"},
        {"+cmd", "\"+cmd\"", "'+cmd", "+cmd", "+cmd"},
        {"-2", "\"-2\"", "'-2", "-2", "-2"},
        {"@SUM(A1)", "\"@SUM(A1)\"", "'@SUM(A1)", "@SUM(A1)", "@SUM(A1)"},
        {"\tx", "\"\\u0009x\"", "'\tx", "\tx", "<U+0009>x"},
        {"\rx", "\"\\u000Dx\"", "\"'\rx\"", "\rx", "<U+000D>x"},
        {"a,\"b\"\n", "\"a,\\\"b\\\"\\u000A\"", "\"a,\"\"b\"\"\n\"", "a,&quot;b&quot;\n", "a,\"b\"<U+000A>"},
        {"<script>&'", "\"<script>&'\"", "<script>&'", "&lt;script&gt;&amp;&#39;", "<script>&'"},
        {"\x1b[2J\x7f", "\"\\u001B[2J\\u007F\"", "\x1b[2J\x7f", "\x1b[2J\x7f", "<U+001B>[2J<U+007F>"},
        {"\xC2\x85|\xE2\x80\xA8|\xE2\x80\xA9|\xC3\xA9", "\"\\u0085|\\u2028|\\u2029|\xC3\xA9\"",
         "\xC2\x85|\xE2\x80\xA8|\xE2\x80\xA9|\xC3\xA9", "\xC2\x85|\xE2\x80\xA8|\xE2\x80\xA9|\xC3\xA9",
         "<U+0085>|<U+2028>|<U+2029>|\xC3\xA9"},
        // A spreadsheet that splits cells on semicolons would begin a cell, and a formula, after one.
        {"a;=1+1", "\"a;=1+1\"", "\"a;=1+1\"", "a;=1+1", "a;=1+1"},
        {"0123456789abcdef;@x", "\"0123456789abcdef;@x\"", "\"0123456789abcdef;@x\"", "0123456789abcdef;@x",
         "0123456789abcdef;@x"},
        // The marks and overrides of the text's direction, which would turn a path or a name around on screen:
        // U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069; those beside them are letters.
        {"a\xD8\x9C\xE2\x80\x8E\xE2\x80\x8F\xE2\x80\xAA\xE2\x80\xAE\xE2\x81\xA6\xE2\x81\xA9"
         "\xE2\x80\x8D\xE2\x80\xAF\xE2\x81\xAA\xD8\x9Bz",
         "\"a\\u061C\\u200E\\u200F\\u202A\\u202E\\u2066\\u2069\xE2\x80\x8D\xE2\x80\xAF\xE2\x81\xAA\xD8\x9Bz\"",
         "a\xD8\x9C\xE2\x80\x8E\xE2\x80\x8F\xE2\x80\xAA\xE2\x80\xAE\xE2\x81\xA6\xE2\x81\xA9\xE2\x80\x8D\xE2\x80\xAF"
         "\xE2\x81\xAA\xD8\x9Bz",
         "a\xD8\x9C\xE2\x80\x8E\xE2\x80\x8F\xE2\x80\xAA\xE2\x80\xAE\xE2\x81\xA6\xE2\x81\xA9\xE2\x80\x8D\xE2\x80\xAF"
         "\xE2\x81\xAA\xD8\x9Bz",
         "a<U+061C><U+200E><U+200F><U+202A><U+202E><U+2066><U+2069>\xE2\x80\x8D\xE2\x80\xAF\xE2\x81\xAA\xD8\x9Bz"},
        // Longer texts, read sixteen or eight bytes at a time: what needs writing otherwise past the first eight,
        // after a run of letters beyond ASCII that need nothing, and just before the last eight bytes, which are
        // read again.
        {"0123456789abcdef0123456789abcdef0\"23456", "\"0123456789abcdef0123456789abcdef0\\\"23456\"",
         "\"0123456789abcdef0123456789abcdef0\"\"23456\"", "0123456789abcdef0123456789abcdef0&quot;23456",
         "0123456789abcdef0123456789abcdef0\"23456"},
        {"0123456\"89", "\"0123456\\\"89\"", "\"0123456\"\"89\"", "0123456&quot;89", "0123456\"89"},
        {"Flight Simulator X, \"Gold\"\tEdition", "\"Flight Simulator X, \\\"Gold\\\"\\u0009Edition\"",
         "\"Flight Simulator X, \"\"Gold\"\"\tEdition\"", "Flight Simulator X, &quot;Gold&quot;\tEdition",
         "Flight Simulator X, \"Gold\"<U+0009>Edition"},
        {"C:\\Users\\Пилот\\Документы\xC2\x85" "end\x7f", "\"C:\\\\Users\\\\Пилот\\\\Документы\\u0085end\\u007F\"",
         "C:\\Users\\Пилот\\Документы\xC2\x85" "end\x7f", "C:\\Users\\Пилот\\Документы\xC2\x85" "end\x7f",
         "C:\\Users\\Пилот\\Документы<U+0085>end<U+007F>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JsonString(c.text), c.json) << c.text;
        EXPECT_EQ(CsvCell(c.text), c.csv) << c.text;
        EXPECT_EQ(HtmlText(c.text), c.html) << c.text;
        EXPECT_EQ(TerminalText(c.text), c.terminal) << c.text;
    }
}
} // namespace
