// The report carries texts from outside the program (account names, folder names, dll.xml lines), so
// its 8-bit encoding must take any UTF-16, lone and reversed surrogates included.
//
// Input: little-endian UTF-16 code units.
#include "report/ReportEncoding.h"

#include "tests/fuzz/FuzzSupport.h"

namespace {
bool IsHighSurrogate(wchar_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(wchar_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::wstring text = Utf16UnitsOf(data, size);
    const std::string bytes = EncodeReportText(text);

    // Walk both together: a line feed becomes CR LF, U+0000 to U+00FF its own byte, and every other
    // character (a surrogate pair is one character, a lone surrogate is one too) exactly one "?".
    size_t out = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c == L'\n') {
            FUZZ_CHECK(bytes.compare(out, 2, "\r\n") == 0);
            out += 2;
            continue;
        }
        FUZZ_CHECK(out < bytes.size());
        if (c <= 0xFF) {
            FUZZ_CHECK(static_cast<unsigned char>(bytes[out]) == c);
        } else {
            FUZZ_CHECK(bytes[out] == '?');
            if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
                ++i;
        }
        ++out;
    }
    FUZZ_CHECK(out == bytes.size());

    // No bare line feed reaches the file.
    for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1))
        FUZZ_CHECK(at > 0 && bytes[at - 1] == '\r');
    return 0;
}
