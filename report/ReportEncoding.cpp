#include "report/ReportEncoding.h"

#include "core/TextFormat.h"

namespace {
constexpr char32_t kReplacementCharacter = 0xFFFD;

bool IsHighSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char32_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}
} // namespace

ReportEncoding EncodingOfExistingReport(std::string_view firstBytes)
{
    return firstBytes.starts_with(kUtf8ByteOrderMark) ? ReportEncoding::Utf8 : ReportEncoding::EightBit;
}

void AppendReportCharacter(char32_t c, ReportEncoding encoding, std::string& bytes)
{
    if (encoding == ReportEncoding::EightBit) {
        if (c <= 0xFF) {
            bytes += static_cast<char>(c);
            return;
        }
        for (const wchar_t digit : CodePointMark(c))
            bytes += static_cast<char>(digit);
        return;
    }
    if (IsHighSurrogate(c) || IsLowSurrogate(c) || c > 0x10FFFF)
        c = kReplacementCharacter;
    if (c < 0x80) {
        bytes += static_cast<char>(c);
    } else if (c < 0x800) {
        bytes += static_cast<char>(0xC0 | (c >> 6));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        bytes += static_cast<char>(0xE0 | (c >> 12));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | (c >> 18));
        bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string EncodeReportText(const std::wstring& text, ReportEncoding encoding)
{
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<char32_t>(text[i]);
        if (c == L'\n') {
            bytes += "\r\n";
            continue;
        }
        if (c < 0x80) {
            bytes += static_cast<char>(c);
            continue;
        }
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(static_cast<char32_t>(text[i + 1]))) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            ++i;
        }
        AppendReportCharacter(c, encoding, bytes);
    }
    return bytes;
}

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
    unsigned char low = 0x80; // the range the second byte must fall in, which rules out overlong forms,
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

std::wstring DecodeReportText(std::string_view bytes, ReportEncoding encoding)
{
    std::wstring text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            ++i; // the LF that follows stands for the whole line end
            continue;
        }
        if (encoding == ReportEncoding::EightBit) {
            text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]));
            ++i;
            continue;
        }
        char32_t c = 0;
        bool needMore = false;
        const size_t length = ReadUtf8Character(bytes.substr(i), c, needMore);
        AppendWideCharacter(length ? c : kReplacementCharacter, text);
        i += length ? length : 1;
    }
    return text;
}
