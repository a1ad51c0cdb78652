#include "checks/formats/FieldSpanText.h"

#include <gtest/gtest.h>

#include <string>

// The text between a field's tags as an XML reader gives it: what a rewrite's fields are held to.
TEST(FieldSpanText, AsAnXmlReaderGivesIt)
{
    const struct {
        const wchar_t* span;
        std::wstring text;
    } cases[] = {
        {L"Modules\\a.dll", L"Modules\\a.dll"},
        {L"a\r\nb\rc\nd", L"a\nb\nc\nd"},
        {L"&amp;&lt;&gt;&quot;&apos;", L"&<>\"'"},
        // Past U+FFFF a character is written as its UTF-16 pair, as on Windows.
        {L"&#233;&#xE9;&#x0000000041;&#x1F600;", L"\u00e9\u00e9A" + std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}},
        {L"&#13;&#10;", L"\r\n"},
        {L"&nbsp; & &#; &#x; &#0; &#xD800; &#X41; &amp", L"&nbsp; & &#; &#x; &#0; &#xD800; &#X41; &amp"},
        {L"a<![CDATA[&amp;<b>\r\n]]>c", L"a&amp;<b>\nc"},
        {L"<![CDATA[never closed", L"never closed"},
        {L"deps<\\Fenix.exe and </fenix.dll", L"deps<\\Fenix.exe and </fenix.dll"},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FieldSpanText(c.span), c.text) << testing::PrintToString(std::wstring(c.span));
}
