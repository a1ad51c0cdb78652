// The report carries texts from outside the program (account names, folder names, dll.xml lines), so
// each of its encodings must take any UTF-16, lone and reversed surrogates included.
//
// Input: little-endian UTF-16 code units.
#include "report/ReportEncoding.h"

#include "tests/fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstring>

namespace {
bool IsHighSurrogate(wchar_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(wchar_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// A decoded text in UTF-16 units, whatever the size of wchar_t here.
std::wstring Utf16UnitsOfText(const std::wstring& text)
{
    std::wstring units;
    for (const wchar_t c : text) {
        const auto number = static_cast<unsigned long>(c);
        if (number >= 0x10000) {
            units += static_cast<wchar_t>(0xD800 + ((number - 0x10000) >> 10));
            units += static_cast<wchar_t>(0xDC00 + ((number - 0x10000) & 0x3FF));
        } else {
            units += c;
        }
    }
    return units;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::wstring text = Utf16UnitsOf(data, size);
    const std::string bytes = EncodeReportText(text, ReportEncoding::EightBit);

    // UTF-8 gives the text back, each lone surrogate as U+FFFD.
    std::wstring wellFormed = text;
    for (size_t i = 0; i < wellFormed.size(); ++i) {
        if (IsHighSurrogate(wellFormed[i]) && i + 1 < wellFormed.size() && IsLowSurrogate(wellFormed[i + 1]))
            ++i;
        else if (IsHighSurrogate(wellFormed[i]) || IsLowSurrogate(wellFormed[i]))
            wellFormed[i] = L'\xFFFD';
    }
    const std::string utf8 = EncodeReportText(text, ReportEncoding::Utf8);
    FUZZ_CHECK(Utf16UnitsOfText(DecodeReportText(utf8, ReportEncoding::Utf8)) == wellFormed);
    // A file of the report's UTF-8 is taken for UTF-8 when the next report is appended to it.
    FUZZ_CHECK(EncodingOfExistingReport(utf8) == ReportEncoding::Utf8);

    // UTF-16 gives the same text back, and its bytes are those of the UTF-8 form widened.
    const std::string utf16 = EncodeReportText(text, ReportEncoding::Utf16BigEndian);
    std::string widened;
    AppendUtf8AsUtf16(utf8, true, widened);
    FUZZ_CHECK(widened == utf16);
    FUZZ_CHECK(Utf16UnitsOfText(DecodeReportText(utf16, ReportEncoding::Utf16BigEndian)) == wellFormed);

    // The 8-bit form, walked beside the text: a line feed becomes CR LF, U+0000 to U+00FF its own byte, and
    // every other character (a surrogate pair is one character, a lone surrogate is one too) its number.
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
            ++out;
            continue;
        }
        unsigned long number = static_cast<unsigned long>(c);
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            number = 0x10000 + ((number - 0xD800) << 10) + (static_cast<unsigned long>(text[i + 1]) - 0xDC00);
            ++i;
        }
        char mark[16];
        std::snprintf(mark, sizeof mark, "<U+%04lX>", number);
        FUZZ_CHECK(bytes.compare(out, std::strlen(mark), mark) == 0);
        out += std::strlen(mark);
    }
    FUZZ_CHECK(out == bytes.size());

    // No bare line feed reaches the file.
    for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1))
        FUZZ_CHECK(at > 0 && bytes[at - 1] == '\r');
    return 0;
}
