#include "checks/formats/TextBytes.h"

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

bool IsContinuation(uint8_t byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at bytes, with its code point; 0 when there is none.
// incomplete tells a sequence that is well-formed as far as the bytes go but ends with them.
size_t Utf8Sequence(const uint8_t* bytes, size_t available, uint32_t& codePoint, bool& incomplete)
{
    incomplete = false;
    const uint8_t lead = bytes[0];
    size_t length = 0;
    uint8_t secondLow = 0x80, secondHigh = 0xBF; // the ranges that exclude overlong forms and surrogates
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        secondLow = lead == 0xE0 ? 0xA0 : 0x80;
        secondHigh = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        secondLow = lead == 0xF0 ? 0x90 : 0x80;
        secondHigh = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if (i >= available) {
            incomplete = true;
            return 0;
        }
        const uint8_t byte = bytes[i];
        if (!IsContinuation(byte) || (i == 1 && (byte < secondLow || byte > secondHigh)))
            return 0;
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    return length;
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
            uint32_t codePoint = 0;
            bool incomplete = false;
            const size_t length = Utf8Sequence(bytes + at, size - at, codePoint, incomplete);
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

