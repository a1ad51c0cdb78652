#include "triage/OutsideText.h"

#include <cstdio>

namespace {
// The C1 controls in UTF-8 (U+0080 to U+009F) and the line and paragraph separators (U+2028, U+2029), with
// their length; 0 for anything else.
size_t WideControlAt(std::string_view text, size_t at, unsigned& codePoint)
{
    const auto first = static_cast<unsigned char>(text[at]);
    if (first == 0xC2 && at + 1 < text.size()) {
        const auto second = static_cast<unsigned char>(text[at + 1]);
        if (second >= 0x80 && second <= 0x9F) {
            codePoint = second;
            return 2;
        }
    }
    if (first == 0xE2 && at + 2 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x80) {
        const auto third = static_cast<unsigned char>(text[at + 2]);
        if (third == 0xA8 || third == 0xA9) {
            codePoint = 0x2000 | (third - 0xA8 + 0x28);
            return 3;
        }
    }
    return 0;
}

std::string Hex4(const char* format, unsigned codePoint)
{
    char text[16];
    std::snprintf(text, sizeof text, format, codePoint);
    return text;
}
} // namespace

std::string JsonString(std::string_view text)
{
    std::string out = "\"";
    out.reserve(text.size() + 2);
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        unsigned codePoint = 0;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            out += Hex4("\\u%04X", c);
        } else if (const size_t length = WideControlAt(text, i, codePoint)) {
            out += Hex4("\\u%04X", codePoint);
            i += length - 1;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    return out;
}

std::string CsvCell(std::string_view text)
{
    std::string cell;
    if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
        cell += '\'';
    cell.append(text);
    if (cell.find_first_of(",\"\r\n") == std::string::npos)
        return cell;
    std::string quoted = "\"";
    for (char c : cell) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string HtmlText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string TerminalText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        unsigned codePoint = 0;
        if (c < 0x20 || c == 0x7F) {
            out += Hex4("<U+%04X>", c);
        } else if (const size_t length = WideControlAt(text, i, codePoint)) {
            out += Hex4("<U+%04X>", codePoint);
            i += length - 1;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}
