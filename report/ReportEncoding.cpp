#include "report/ReportEncoding.h"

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

std::string EncodeReportText(const std::wstring& text)
{
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c == L'\n') {
            bytes += "\r\n";
        } else if (static_cast<unsigned long>(c) <= 0xFF) {
            bytes += static_cast<char>(c);
        } else {
            // A character outside the BMP is one character even where it takes two UTF-16 units.
            if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
                ++i;
            bytes += '?';
        }
    }
    return bytes;
}

std::wstring DecodeReportText(std::string_view bytes)
{
    std::wstring text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue; // the LF that follows stands for the whole line end
        text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]));
    }
    return text;
}
