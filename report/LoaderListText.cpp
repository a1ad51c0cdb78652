#include "report/LoaderListText.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/TextFormat.h"

const wchar_t* const kLoaderListNotApplicable = L"nCONTENTS OF DLL.XML:\tN/A";
const wchar_t* const kLoaderListNotFound = L"\nCONTENTS OF DLL.XML----------------------------------\n\n"
                                           L"Unable to locate dll.xml file in its normal location.";

std::wstring ComposeLoaderListError(const std::wstring& path, const std::wstring& cause)
{
    return FormatText(L"Could not get data from\n %s\ndue to:%s", {path, cause});
}

const wchar_t* const kLoaderListFooter = L"\nEND CONTENTS OF DLL.XML\n\n";

std::wstring LoaderListHeader(const std::wstring& path)
{
    return FormatText(L"\nPath to dll.xml file: %s\nCONTENTS OF DLL.XML----------------------------------\n\n", {path});
}

namespace {
// Bytes from this value up (as signed chars, so 0x80 to 0x9F, or every byte above 0x7F) are ones that the
// report does not take as they are.
constexpr signed char kFromC1Controls = static_cast<signed char>(0xA0);
constexpr signed char kFromAllHighBytes = 0;

// Most of a file's bytes reach the report as they are. This finds the first byte in [at, end) that does
// not: a line feed without a CR before it (carriageReturnBefore tells whether at[-1] is a CR), the end
// marker, or a byte below highBytesBelow (as a signed char); end when there is none. Files are large at
// times, so 16 bytes are looked at together where the processor allows.
const char* FindByteToConvert(const char* at, const char* end, bool carriageReturnBefore, signed char highBytesBelow)
{
#if defined(__SSE2__)
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i endMarker = _mm_set1_epi8(0x1A);
    const __m128i highLimit = _mm_set1_epi8(highBytesBelow);
    unsigned carry = carriageReturnBefore ? 1u : 0u;
    for (; end - at >= 16; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const unsigned lineFeeds = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lineFeed)));
        const unsigned returns = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, carriageReturn)));
        const unsigned markers = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, endMarker)));
        // Signed: the bytes from 0x80 up are the negative ones, and none at or above 0 is below the limit.
        const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(bytes, highLimit))) &
                              static_cast<unsigned>(_mm_movemask_epi8(bytes));
        const unsigned found = ((lineFeeds & ~((returns << 1) | carry)) | markers | high) & 0xFFFFu;
        if (found)
            return at + __builtin_ctz(found);
        carry = returns >> 15;
    }
    carriageReturnBefore = carry != 0;
#endif
    for (; at < end; ++at) {
        const auto byte = static_cast<signed char>(*at);
        if (*at == 0x1A || (*at == '\n' && !carriageReturnBefore) || (byte < 0 && byte < highBytesBelow))
            return at;
        carriageReturnBefore = *at == '\r';
    }
    return end;
}

bool IsXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

enum class Declaration { Undecided, NamesUtf8, NamesOther, Absent };

// The XML declaration's encoding="..." at the very start, as the loader-list reader finds it: "<?xml", a
// space, then name="value" pairs (letters, either quote, no '>' inside a value). The declaration is ASCII
// in every encoding read this way, so its bytes are enough.
Declaration ScanDeclaration(std::string_view text)
{
    constexpr std::string_view kStart = "<?xml";
    for (size_t i = 0; i < kStart.size(); ++i) {
        if (i >= text.size())
            return Declaration::Undecided;
        if (text[i] != kStart[i])
            return Declaration::Absent;
    }
    size_t at = kStart.size();
    if (at >= text.size())
        return Declaration::Undecided;
    if (!IsXmlSpace(text[at]))
        return Declaration::Absent;
    for (;;) {
        while (at < text.size() && IsXmlSpace(text[at]))
            ++at;
        const size_t nameBegin = at;
        while (at < text.size() && IsAsciiLetter(text[at]))
            ++at;
        const std::string_view name = text.substr(nameBegin, at - nameBegin);
        while (at < text.size() && IsXmlSpace(text[at]))
            ++at;
        if (at >= text.size())
            return Declaration::Undecided;
        if (name.empty() || text[at] != '=')
            return Declaration::Absent;
        ++at;
        while (at < text.size() && IsXmlSpace(text[at]))
            ++at;
        if (at >= text.size())
            return Declaration::Undecided;
        const char quote = text[at];
        if (quote != '"' && quote != '\'')
            return Declaration::Absent;
        const size_t valueBegin = ++at;
        while (at < text.size() && text[at] != quote && text[at] != '>')
            ++at;
        if (at >= text.size())
            return Declaration::Undecided;
        if (text[at] == '>')
            return Declaration::Absent;
        if (name == "encoding") {
            std::string value(text.substr(valueBegin, at - valueBegin));
            for (char& c : value)
                c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            return value == "utf-8" || value == "utf8" ? Declaration::NamesUtf8 : Declaration::NamesOther;
        }
        ++at;
    }
}

// A declaration longer than this is not waited for: the file is read as if it had none.
constexpr size_t kLongestDeclarationWait = size_t{64} * 1024;
} // namespace

bool LoaderListLines::SettleEncoding(bool atEnd)
{
    const std::string_view start = m_held;
    if (start.size() < 4 && !atEnd)
        return false;
    size_t byteOrderMark = 0;
    m_file = EncodingOfStart(start, byteOrderMark);
    if (m_file == TextEncoding::Windows1252) {
        const Declaration declaration = ScanDeclaration(start.substr(0, kLongestDeclarationWait));
        if (declaration == Declaration::Undecided && !atEnd && start.size() < kLongestDeclarationWait)
            return false;
        m_file = declaration == Declaration::NamesUtf8 ? TextEncoding::Utf8 : TextEncoding::Windows1252;
    }
    m_held.erase(0, byteOrderMark);
    m_encodingSettled = true;
    return true;
}

void LoaderListLines::AppendCharacter(char32_t c, std::string& out)
{
    if (c == U'\n') {
        out += m_lastWasCarriageReturn ? "\n" : "\r\n";
        m_lineOpen = false;
        m_lastWasCarriageReturn = false;
        return;
    }
    AppendReportCharacter(c, m_report, out);
    m_lineOpen = true;
    m_lastWasCarriageReturn = c == U'\r';
}

void LoaderListLines::ConvertUtf16(std::string_view input, bool atEnd, std::string& out)
{
    const bool bigEndian = m_file == TextEncoding::Utf16BigEndian;
    auto unitAt = [&](size_t at) {
        const auto first = static_cast<unsigned char>(input[at]);
        const auto second = static_cast<unsigned char>(input[at + 1]);
        return static_cast<char32_t>(bigEndian ? (first << 8 | second) : (second << 8 | first));
    };
    size_t at = 0;
    while (at + 2 <= input.size()) {
        char32_t c = unitAt(at);
        size_t length = 2;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (at + 4 > input.size() && !atEnd)
                break; // its partner may come with the next block
            if (at + 4 <= input.size()) {
                const char32_t low = unitAt(at + 2);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    length = 4;
                }
            }
        }
        if (c == 0x1A) {
            m_ended = true;
            return;
        }
        AppendCharacter(c, out);
        at += length;
    }
    if (at < input.size()) {
        // A half unit at the very end shows as a replacement character rather than vanishing.
        if (atEnd)
            AppendCharacter(0xFFFD, out);
        else
            m_held.assign(input.substr(at));
    }
}

void LoaderListLines::Convert(std::string_view input, bool atEnd, std::string& out, bool& changed)
{
    if (m_file == TextEncoding::Utf16LittleEndian || m_file == TextEncoding::Utf16BigEndian) {
        changed = true;
        out.clear();
        ConvertUtf16(input, atEnd, out);
        return;
    }
    const signed char highBytesBelow = m_file == TextEncoding::Windows1252 && m_report == ReportEncoding::EightBit
                                           ? kFromC1Controls
                                           : kFromAllHighBytes;
    const char* end = input.data() + input.size();
    const char* run = input.data(); // the bytes from here on are copied as they are
    bool carriageReturnBefore = m_lastWasCarriageReturn;
    changed = false;
    for (;;) {
        const char* found = FindByteToConvert(run, end, carriageReturnBefore, highBytesBelow);
        if (found == end)
            break;
        if (!changed)
            out.clear();
        if (*found == 0x1A) {
            m_ended = true;
            end = found;
            changed = true; // the bytes after it are left out
            break;
        }
        changed = true;
        out.append(run, found);
        carriageReturnBefore = false;
        if (*found == '\n') {
            out += "\r\n";
            run = found + 1;
            continue;
        }
        char32_t c = 0;
        bool needMore = false;
        const size_t length =
            ReadListCharacter(std::string_view(found, static_cast<size_t>(end - found)), m_file, !atEnd, c, needMore);
        if (needMore) {
            m_held.assign(found, end); // the rest of the character comes with the next block
            end = found;
            run = found;
            break;
        }
        AppendReportCharacter(c, m_report, out);
        run = found + length;
    }
    if (end > input.data()) {
        m_lineOpen = end[-1] != '\n';
        m_lastWasCarriageReturn = end[-1] == '\r';
    }
    if (changed)
        out.append(run, end);
}

std::string_view LoaderListLines::InReportEncoding(std::string_view made)
{
    if (!m_utf16)
        return made;
    m_widened.clear();
    AppendUtf8AsUtf16(made, m_bigEndian, m_widened);
    return m_widened;
}

std::string_view LoaderListLines::Feed(const char* bytes, size_t count, std::string& scratch)
{
    if (m_ended || count == 0)
        return {};
    if (!m_encodingSettled || !m_held.empty()) {
        m_held.append(bytes, count);
        if (!m_encodingSettled && !SettleEncoding(false))
            return {};
        const std::string held = std::move(m_held);
        m_held.clear();
        bool changed = false;
        Convert(held, false, scratch, changed);
        if (!changed)
            scratch = held;
        return InReportEncoding(scratch);
    }
    bool changed = false;
    Convert(std::string_view(bytes, count), false, scratch, changed);
    if (!changed)
        return InReportEncoding({bytes, count});
    return InReportEncoding(scratch);
}

std::string_view LoaderListLines::Finish()
{
    m_finish.clear();
    if (!m_ended && (!m_encodingSettled || !m_held.empty())) {
        if (!m_encodingSettled)
            SettleEncoding(true);
        const std::string held = std::move(m_held);
        m_held.clear();
        bool changed = false;
        Convert(held, true, m_finish, changed);
        if (!changed)
            m_finish = held;
    }
    if (m_lineOpen)
        m_finish += "\r\n";
    m_lineOpen = false;
    return InReportEncoding(m_finish);
}
