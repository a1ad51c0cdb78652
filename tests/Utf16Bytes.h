#pragma once
// A text's bytes in UTF-16 behind its byte-order mark, little- or big-endian, as Windows programs and some
// installers write their files; for tests of readers and repairs of such files. Text is any string of 16-bit
// units (std::u16string, or std::wstring on Windows).
#include <string>

template <typename Text> std::string Utf16Bytes(const Text& text, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const auto c : text) {
        const char low = static_cast<char>(c & 0xFF), high = static_cast<char>((c >> 8) & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}
