#include "triage/OutsideText.h"

#include <algorithm>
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

// The text with each control character and line or paragraph separator written by its number in `format`, and
// with `escapes`, a quote and a backslash after a backslash.
std::string WithNumberedControls(std::string_view text, const char* format, bool escapes)
{
    // Most bytes need nothing written otherwise: all but a control, a separator's or C1 control's first byte, or
    // an escaped character. Runs of them are copied whole.
    const auto special = [&](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F || byte == 0xC2 || byte == 0xE2 || (escapes && (c == '"' || c == '\\'));
    };
    const auto first = std::find_if(text.begin(), text.end(), special);
    if (first == text.end())
        return std::string(text);
    std::string out;
    out.reserve(text.size() + 16);
    const auto plainStart = static_cast<size_t>(first - text.begin());
    out.append(text.data(), plainStart);
    for (size_t i = plainStart; i < text.size(); ++i) {
        const auto run = std::find_if(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(), special);
        out.append(text.data() + i, static_cast<size_t>(run - text.begin()) - i);
        i = static_cast<size_t>(run - text.begin());
        if (i == text.size())
            break;
        const auto c = static_cast<unsigned char>(text[i]);
        unsigned codePoint = 0;
        if (escapes && (c == '"' || c == '\\')) {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            out += Hex4(format, c);
        } else if (const size_t length = WideControlAt(text, i, codePoint)) {
            out += Hex4(format, codePoint);
            i += length - 1;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}
} // namespace

std::string JsonString(std::string_view text)
{
    return '"' + WithNumberedControls(text, "\\u%04X", true) + '"';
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
    size_t from = 0;
    for (size_t quote = cell.find('"'); quote != std::string::npos; quote = cell.find('"', quote + 1)) {
        quoted.append(cell, from, quote + 1 - from);
        quoted += '"';
        from = quote + 1;
    }
    quoted.append(cell, from, std::string::npos);
    quoted += '"';
    return quoted;
}

std::string HtmlText(std::string_view text)
{
    if (text.find_first_of("&<>\"'") == std::string_view::npos)
        return std::string(text);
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
    return WithNumberedControls(text, "<U+%04X>", false);
}
