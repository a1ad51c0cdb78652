#include "probes/loaderlists/LoaderListCharacters.h"

#include "core/Utf8.h"

namespace {
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
} // namespace

TextEncoding EncodingOfStart(std::string_view start, size_t& byteOrderMark)
{
    byteOrderMark = 0;
    if (start.starts_with("\xEF\xBB\xBF")) {
        byteOrderMark = 3;
        return TextEncoding::Utf8;
    }
    if (start.starts_with("\xFF\xFE")) {
        byteOrderMark = 2;
        return TextEncoding::Utf16LittleEndian;
    }
    if (start.starts_with("\xFE\xFF")) {
        byteOrderMark = 2;
        return TextEncoding::Utf16BigEndian;
    }
    if (start.starts_with(std::string_view("<\0?\0", 4)))
        return TextEncoding::Utf16LittleEndian;
    if (start.starts_with(std::string_view("\0<\0?", 4)))
        return TextEncoding::Utf16BigEndian;
    return TextEncoding::Windows1252;
}

char32_t Windows1252Character(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0x9F ? kWindows1252High[byte - 0x80] : byte;
}

size_t ReadListCharacter(std::string_view bytes, TextEncoding encoding, bool moreMayCome, char32_t& character,
                         bool& needMore)
{
    needMore = false;
    if (bytes.empty())
        return 0;
    const auto byte = static_cast<unsigned char>(bytes[0]);
    if (encoding == TextEncoding::Utf8 && byte >= 0x80) {
        bool cutShort = false;
        if (const size_t length = ReadUtf8Character(bytes, character, cutShort))
            return length;
        if (cutShort && moreMayCome) {
            needMore = true;
            return 0;
        }
    }
    character = Windows1252Character(byte);
    return 1;
}

void AppendListCharacters(std::string_view bytes, TextEncoding encoding, std::wstring& text)
{
    text.reserve(text.size() + bytes.size());
    for (size_t at = 0; at < bytes.size();) {
        // Lists are mostly ASCII, which is its own character in both encodings.
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte < 0x80) {
            text += static_cast<wchar_t>(byte);
            ++at;
            continue;
        }
        char32_t c = 0;
        bool needMore = false;
        at += ReadListCharacter(bytes.substr(at), encoding, false, c, needMore);
        AppendWideCharacter(c, text);
    }
}
