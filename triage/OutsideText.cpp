#include "triage/OutsideText.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// The C1 controls in UTF-8 (U+0080 to U+009F), the line and paragraph separators (U+2028, U+2029) and the
// marks and overrides that change the direction text is shown in (U+061C, U+200E, U+200F, U+202A to U+202E,
// U+2066 to U+2069), with their length; 0 for anything else.
size_t WideControlAt(std::string_view text, size_t at, unsigned& codePoint)
{
    const auto byte = [&](size_t offset) {
        return at + offset < text.size() ? static_cast<unsigned char>(text[at + offset]) : 0u;
    };
    const unsigned first = byte(0);
    if (first == 0xC2 && byte(1) >= 0x80 && byte(1) <= 0x9F) {
        codePoint = byte(1);
        return 2;
    }
    if (first == 0xD8 && byte(1) == 0x9C) {
        codePoint = 0x061C;
        return 2;
    }
    if (first != 0xE2 || (byte(1) != 0x80 && byte(1) != 0x81))
        return 0;
    const unsigned third = byte(2);
    const bool wanted = byte(1) == 0x80 ? third == 0x8E || third == 0x8F || (third >= 0xA8 && third <= 0xAE)
                                        : third >= 0xA6 && third <= 0xA9;
    if (!wanted)
        return 0;
    codePoint = 0x2000 | ((byte(1) & 0x3F) << 6) | (third & 0x3F);
    return 3;
}

constexpr uint64_t kEveryByte = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;
constexpr uint64_t kLowBits = ~kHighBits;

// Masks of a word's bytes: the high bit of each byte that is below `limit` (at most 0x80), equal to `value`, or
// from `limit` up; exactly those, no carry from one byte reaching the next.
constexpr uint64_t BytesBelow(uint64_t word, unsigned char limit)
{
    return ~(((word & kLowBits) + kEveryByte * (0x80 - limit)) | word) & kHighBits;
}

constexpr uint64_t BytesEqual(uint64_t word, char value)
{
    return BytesBelow(word ^ (kEveryByte * static_cast<unsigned char>(value)), 1);
}

constexpr uint64_t BytesFrom(uint64_t word, unsigned char limit)
{
    return (((word & kLowBits) + kEveryByte * (0x80 - limit)) | word) & kHighBits;
}

uint64_t LoadWord(const char* bytes)
{
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The place in its word of the first byte a mask marks, the word read from memory as it lies.
size_t FirstMarked(uint64_t mask)
{
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<size_t>(std::countr_zero(mask)) / 8;
    else
        return static_cast<size_t>(std::countl_zero(mask)) / 8;
}

#if defined(__SSE2__)
__m128i Equal(__m128i bytes, char value)
{
    return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(value));
}

// The bytes below 0x20 or from 0x7F up: read as signed, those from 0x80 up are below 0x20 too.
__m128i ControlOrHigh(__m128i bytes)
{
    return _mm_or_si128(_mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)), Equal(bytes, 0x7F));
}
#endif

// The first place at or after `at` that `marks` marks in its word of eight bytes, or the text's size; where the
// processor compares sixteen bytes at once, `wideMarks` marks them first, sixteen at a time. The last word
// overlaps the one before it where the text's length is not a multiple of eight, its bytes before `at` left
// out; a text shorter than a word is tested a byte at a time with `marked`.
template <typename WideMarks, typename Marks, typename Marked>
size_t FindMarked(std::string_view text, size_t at, [[maybe_unused]] WideMarks wideMarks, Marks marks, Marked marked)
{
#if defined(__SSE2__)
    for (; at + 16 <= text.size(); at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(wideMarks(bytes))))
            return at + static_cast<size_t>(std::countr_zero(mask));
    }
#endif
    for (; at + 8 <= text.size(); at += 8)
        if (const uint64_t mask = marks(LoadWord(text.data() + at)))
            return at + FirstMarked(mask);
    if (at == text.size())
        return at;
    if (text.size() >= 8) {
        const size_t last = text.size() - 8;
        const size_t before = at - last; // 1 to 7 bytes already passed over
        uint64_t mask = marks(LoadWord(text.data() + last));
        if constexpr (std::endian::native == std::endian::little)
            mask &= ~uint64_t{0} << (8 * before);
        else
            mask &= ~uint64_t{0} >> (8 * before);
        return mask ? last + FirstMarked(mask) : text.size();
    }
    for (; at < text.size(); ++at)
        if (marked(text[at]))
            return at;
    return text.size();
}

// Appends the text with each control character and line or paragraph separator written by its number in
// `format`, and with `escapes`, a quote and a backslash after a backslash.
template <bool escapes>
void AppendNumberedControls(std::string_view text, const char* format, std::string& out)
{
    // Most bytes need nothing written otherwise: all but a control, an escaped character, and those from 0x7F
    // up, of which only a separator's or C1 control's first byte is written otherwise. Runs of them are copied
    // whole.
    const auto marks = [](uint64_t word) {
        const uint64_t marked = BytesBelow(word, 0x20) | BytesFrom(word, 0x7F);
        if constexpr (escapes)
            return marked | BytesEqual(word, '"') | BytesEqual(word, '\\');
        else
            return marked;
    };
    const auto marked = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte >= 0x7F || (escapes && (c == '"' || c == '\\'));
    };
#if defined(__SSE2__)
    const auto wideMarks = [](__m128i bytes) {
        if constexpr (escapes)
            return _mm_or_si128(ControlOrHigh(bytes), _mm_or_si128(Equal(bytes, '"'), Equal(bytes, '\\')));
        else
            return ControlOrHigh(bytes);
    };
#else
    const auto wideMarks = nullptr;
#endif
    size_t i = FindMarked(text, 0, wideMarks, marks, marked);
    if (i == text.size()) {
        out.append(text);
        return;
    }
    out.append(text.data(), i);
    // From the first byte written otherwise on, what is written gathers here and goes to out in large pieces.
    char buffer[512];
    size_t used = 0;
    const auto flush = [&] {
        if (used > 0)
            out.append(buffer, used);
        used = 0;
    };
    const auto put = [&](const char* bytes, size_t count) {
        if (used + count > sizeof buffer) {
            flush();
            if (count > sizeof buffer) {
                out.append(bytes, count);
                return;
            }
        }
        std::memcpy(buffer + used, bytes, count);
        used += count;
    };
    for (; i < text.size(); ++i) {
        const size_t run = FindMarked(text, i, wideMarks, marks, marked);
        put(text.data() + i, run - i);
        i = run;
        if (i == text.size())
            break;
        const auto c = static_cast<unsigned char>(text[i]);
        unsigned codePoint = 0;
        char written[16];
        if (escapes && (c == '"' || c == '\\')) {
            // Written straight into the buffer: two bytes stored one by one and read back as one are slow.
            if (used + 2 > sizeof buffer)
                flush();
            buffer[used++] = '\\';
            buffer[used++] = static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            put(written, static_cast<size_t>(std::snprintf(written, sizeof written, format, c)));
        } else if (const size_t length = WideControlAt(text, i, codePoint)) {
            put(written, static_cast<size_t>(std::snprintf(written, sizeof written, format, codePoint)));
            i += length - 1;
        } else {
            put(text.data() + i, 1);
        }
    }
    flush();
}
} // namespace

void AppendJsonString(std::string_view text, std::string& out)
{
    out.append(1, '"');
    AppendNumberedControls<true>(text, "\\u%04X", out);
    out.append(1, '"');
}

void AppendScriptJsonString(std::string_view text, std::string& out)
{
    const size_t start = out.size();
    AppendJsonString(text, out);
    const size_t first = out.find('<', start);
    if (first == std::string::npos)
        return;
    std::string escaped = out.substr(first);
    out.resize(first);
    for (char c : escaped) {
        if (c == '<')
            out += "\\u003c";
        else
            out += c;
    }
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
    // A semicolon is quoted too: a spreadsheet set to split on it would otherwise begin a cell, and perhaps a
    // formula, after it.
    const auto marks = [](uint64_t word) {
        return BytesEqual(word, ',') | BytesEqual(word, '"') | BytesEqual(word, '\r') | BytesEqual(word, '\n') |
               BytesEqual(word, ';');
    };
    const auto marked = [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n' || c == ';'; };
#if defined(__SSE2__)
    const auto wideMarks = [](__m128i bytes) {
        return _mm_or_si128(_mm_or_si128(_mm_or_si128(Equal(bytes, ','), Equal(bytes, '"')),
                                         _mm_or_si128(Equal(bytes, '\r'), Equal(bytes, '\n'))),
                            Equal(bytes, ';'));
    };
    const auto wideQuotes = [](__m128i bytes) { return Equal(bytes, '"'); };
#else
    const auto wideMarks = nullptr;
    const auto wideQuotes = nullptr;
#endif
    size_t quote = FindMarked(text, 0, wideMarks, marks, marked);
    if (quote == text.size()) {
        if (formula)
            out += '\'';
        out.append(text);
        return;
    }
    out += formula ? "\"'" : "\"";
    // Every quote doubled.
    for (size_t from = 0;; from = quote + 1) {
        quote = FindMarked(text, from, wideQuotes, [](uint64_t word) { return BytesEqual(word, '"'); },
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
    AppendNumberedControls<false>(text, "<U+%04X>", out);
    return out;
}
