#include "triage/OutsideText.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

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

constexpr uint64_t kEveryByte = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// Whether a byte of the word is below `limit` (at most 0x80); exact for the word as a whole.
constexpr uint64_t AnyBelow(uint64_t word, unsigned char limit)
{
    return (word - kEveryByte * limit) & ~word & kHighBits;
}

constexpr uint64_t AnyEqual(uint64_t word, char value)
{
    return AnyBelow(word ^ (kEveryByte * static_cast<unsigned char>(value)), 1);
}

uint64_t LoadWord(const char* bytes)
{
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The first place at or after `at` where `special` holds, or the text's size. Eight bytes are passed over at a
// time where `maybe` rules every one of them out.
template <typename Maybe, typename Special>
size_t FindSpecial(std::string_view text, size_t at, Maybe maybe, Special special)
{
    for (; at + 8 <= text.size(); at += 8) {
        if (!maybe(LoadWord(text.data() + at)))
            continue;
        for (const size_t end = at + 8; at < end; ++at)
            if (special(text[at]))
                return at;
        at -= 8;
    }
    for (; at < text.size(); ++at)
        if (special(text[at]))
            return at;
    return text.size();
}

// Appends the text with each control character and line or paragraph separator written by its number in
// `format`, and with `escapes`, a quote and a backslash after a backslash.
void AppendNumberedControls(std::string_view text, const char* format, bool escapes, std::string& out)
{
    // Most bytes need nothing written otherwise: all but a control, a separator's or C1 control's first byte, or
    // an escaped character. Runs of them are copied whole.
    const auto special = [&](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F || byte == 0xC2 || byte == 0xE2 || (escapes && (c == '"' || c == '\\'));
    };
    // Every byte from 0x80 up is looked at alone: only two of them begin something to write otherwise.
    const auto maybe = [&](uint64_t word) {
        return AnyBelow(word, 0x20) | (word & kHighBits) | AnyEqual(word, 0x7F) |
               (escapes ? AnyEqual(word, '"') | AnyEqual(word, '\\') : 0);
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t run = FindSpecial(text, i, maybe, special);
        out.append(text.data() + i, run - i);
        i = run;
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
}
} // namespace

void AppendJsonString(std::string_view text, std::string& out)
{
    out += '"';
    AppendNumberedControls(text, "\\u%04X", true, out);
    out += '"';
}

std::string JsonString(std::string_view text)
{
    std::string out;
    AppendJsonString(text, out);
    return out;
}

void AppendCsvCell(std::string_view text, std::string& out)
{
    const bool formula = !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
    const auto special = [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; };
    const auto maybe = [](uint64_t word) {
        return AnyEqual(word, ',') | AnyEqual(word, '"') | AnyEqual(word, '\r') | AnyEqual(word, '\n');
    };
    size_t quote = FindSpecial(text, 0, maybe, special);
    if (quote == text.size()) {
        if (formula)
            out += '\'';
        out.append(text);
        return;
    }
    out += formula ? "\"'" : "\"";
    // Every quote doubled.
    for (size_t from = 0;; from = quote + 1) {
        quote = FindSpecial(text, from, [](uint64_t word) { return AnyEqual(word, '"'); },
                            [](char c) { return c == '"'; });
        out.append(text.data() + from, quote - from);
        if (quote == text.size())
            break;
        out += "\"\"";
    }
    out += '"';
}

std::string CsvCell(std::string_view text)
{
    std::string out;
    AppendCsvCell(text, out);
    return out;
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
    std::string out;
    AppendNumberedControls(text, "<U+%04X>", false, out);
    return out;
}
