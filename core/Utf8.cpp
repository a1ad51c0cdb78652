#include "core/Utf8.h"

size_t ReadUtf8Character(std::string_view bytes, char32_t& character, bool& needMore)
{
    needMore = false;
    if (bytes.empty())
        return 0;
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) {
        character = lead;
        return 1;
    }
    size_t length = 0;
    unsigned char low = 0x80;  // the range the second byte must fall in, which rules out overlong forms,
    unsigned char high = 0xBF; // surrogates and characters above U+10FFFF
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    char32_t value = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if (i >= bytes.size()) {
            needMore = true;
            return 0;
        }
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < (i == 1 ? low : 0x80) || byte > (i == 1 ? high : 0xBF))
            return 0;
        value = (value << 6) | (byte & 0x3F);
    }
    character = value;
    return length;
}

void AppendWideCharacter(char32_t c, std::wstring& text)
{
    if (c >= 0x10000 && sizeof(wchar_t) == 2) {
        text += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
        text += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        return;
    }
    text += static_cast<wchar_t>(c);
}

std::string_view Utf8PrefixWithin(std::string_view text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    // A character's continuation bytes are 10xxxxxx; a sequence is at most four bytes long.
    size_t end = maxBytes;
    for (size_t back = 0; back < 3 && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80; ++back)
        --end;
    if ((static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        end = maxBytes; // not UTF-8 there: cut at the limit
    return text.substr(0, end);
}

std::string Utf8WithBytesShown(std::string_view bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        char32_t character = 0;
        bool needMore = false;
        if (const size_t length = ReadUtf8Character(bytes.substr(i), character, needMore)) {
            shown.append(bytes.substr(i, length));
            i += length;
            continue;
        }
        const auto byte = static_cast<unsigned char>(bytes[i++]);
        shown += "<0x";
        shown += kDigits[byte >> 4];
        shown += kDigits[byte & 0xF];
        shown += '>';
    }
    return shown;
}
