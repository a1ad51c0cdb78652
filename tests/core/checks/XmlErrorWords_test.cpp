#include "checks/formats/XmlErrorWords.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {
// As an HRESULT arrives: negative in a 32-bit long, which a 64-bit long must not turn into another code.
long AsHresult(uint32_t code)
{
    return static_cast<int32_t>(code);
}
} // namespace

TEST(XmlErrorWords, KnownCodesAndTheRest)
{
    const struct {
        uint32_t code;
        const wchar_t* words;
    } cases[] = {
        {0xC00CEE01, L"the file ends in the middle of the XML"},
        {0xC00CEE23, L"a tag is not closed with '>'"},
        {0xC00CEE2D, L"markup stands where it is not allowed, such as a second root element"},
        {0xC00CEE3B, L"the end tag does not match its start tag"},
        {0xC00CEE47, L"an entity is not declared (only &amp; &lt; &gt; &quot; &apos; are known)"},
        {0xC00CEE4F, L"the file has a DOCTYPE declaration, which is not allowed"},
        {0xC00CEE99, L"error 0xC00CEE99"},
        {0x80070002, L"error 0x80070002"},
        {0x00000000, L"error 0x00000000"},
        {0x0000000A, L"error 0x0000000A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(XmlErrorWords(AsHresult(c.code)), c.words);
        EXPECT_EQ(XmlErrorWords(static_cast<long>(c.code)), c.words);
    }
}
