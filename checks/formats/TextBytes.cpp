#include "checks/formats/TextBytes.h"

#include "core/Utf8.h"

namespace {
enum class Encoding { Utf16Le, Utf16Be, EightBit };

void AppendCodePoint(std::wstring& text, uint32_t codePoint)
{
    if (codePoint == 0)
        return;
    // Above the Basic Multilingual Plane as a surrogate pair, as the text is on Windows.
    if (codePoint >= 0x10000) {
        codePoint -= 0x10000;
        text += static_cast<wchar_t>(0xD800 + (codePoint >> 10));
        text += static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF));
        return;
    }
    text += static_cast<wchar_t>(codePoint);
}

// The encoding, and how many bytes of byte order mark to pass over. Without a mark, UTF-16 shows in
// the first characters, which are ASCII in the files read: most of their bytes pair with a zero.
Encoding DetectEncoding(const uint8_t* bytes, size_t size, size_t& skip)
{
    skip = 0;
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        skip = 2;
        return Encoding::Utf16Le;
    }
    if (size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        skip = 2;
        return Encoding::Utf16Be;
    }
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        skip = 3;
        return Encoding::EightBit;
    }
    size_t pairs = 0, lowFirst = 0, highFirst = 0;
    for (size_t i = 0; i + 1 < size && pairs < 32; i += 2, ++pairs) {
        lowFirst += bytes[i] != 0 && bytes[i + 1] == 0;
        highFirst += bytes[i] == 0 && bytes[i + 1] != 0;
    }
    if (pairs > 0 && lowFirst * 2 > pairs)
        return Encoding::Utf16Le;
    if (pairs > 0 && highFirst * 2 > pairs)
        return Encoding::Utf16Be;
    return Encoding::EightBit;
}

} // namespace

DecodedText DecodeTextBytes(const uint8_t* bytes, size_t size, size_t limit)
{
    DecodedText decoded;
    decoded.cut = size > limit;
    if (decoded.cut)
        size = limit;
    size_t at = 0;
    const Encoding encoding = DetectEncoding(bytes, size, at);
    if (encoding == Encoding::EightBit) {
        decoded.text.reserve(size - at);
        while (at < size) {
            char32_t codePoint = 0;
            bool incomplete = false;
            const size_t length = ReadUtf8Character(
                std::string_view(reinterpret_cast<const char*>(bytes + at), size - at), codePoint, incomplete);
            decoded.cut = decoded.cut || incomplete;
            if (length == 0) {
                AppendCodePoint(decoded.text, bytes[at]); // not UTF-8: the byte as Latin-1
                ++at;
            } else {
                AppendCodePoint(decoded.text, codePoint);
                at += length;
            }
        }
        return decoded;
    }
    decoded.text.reserve((size - at) / 2);
    const bool littleEndian = encoding == Encoding::Utf16Le;
    for (; at + 1 < size; at += 2) {
        const uint32_t unit = littleEndian ? bytes[at] | (bytes[at + 1] << 8) : (bytes[at] << 8) | bytes[at + 1];
        // Code units as they are, surrogates included: on Windows that is the text itself.
        if (unit != 0)
            decoded.text += static_cast<wchar_t>(unit);
    }
    decoded.cut = decoded.cut || at < size;
    return decoded;
}

