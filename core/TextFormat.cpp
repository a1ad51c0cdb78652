#include "core/TextFormat.h"

std::wstring FormatArg::ToText() const
{
    if (!m_isNumber)
        return std::wstring(m_text);
    std::string digits = std::to_string(m_number);
    return WidenLatin1(digits);
}

std::wstring FormatText(std::wstring_view pattern, std::initializer_list<FormatArg> args)
{
    std::wstring result;
    result.reserve(pattern.size() + 64);
    auto next = args.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        wchar_t c = pattern[i];
        if (c == L'%' && i + 1 < pattern.size()) {
            wchar_t kind = pattern[i + 1];
            if (kind == L'%') {
                result += L'%';
                ++i;
                continue;
            }
            if ((kind == L's' || kind == L'd') && next != args.end()) {
                result += next->ToText();
                ++next;
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}

std::wstring CodePointMark(char32_t codePoint)
{
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring digits;
    for (char32_t rest = codePoint; rest != 0 || digits.size() < 4; rest >>= 4)
        digits.insert(digits.begin(), kDigits[rest & 0xF]);
    return L"<U+" + digits + L">";
}

bool IsLineShapingCharacter(wchar_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

std::wstring WithControlsVisible(std::wstring_view text)
{
    std::wstring visible;
    visible.reserve(text.size());
    for (const wchar_t c : text) {
        if (IsLineShapingCharacter(c))
            visible += CodePointMark(static_cast<char32_t>(c));
        else
            visible += c;
    }
    return visible;
}

std::wstring WidenLatin1(std::string_view bytes)
{
    std::wstring text;
    text.reserve(bytes.size());
    for (char byte : bytes)
        text += static_cast<wchar_t>(static_cast<unsigned char>(byte));
    return text;
}

std::wstring_view TrimTrailingLineEnds(std::wstring_view text)
{
    size_t kept = text.find_last_not_of(L"\r\n ");
    return kept == std::wstring_view::npos ? std::wstring_view() : text.substr(0, kept + 1);
}

namespace {
bool IsHighSurrogate(wchar_t c)
{
    return static_cast<unsigned long>(c) >= 0xD800 && static_cast<unsigned long>(c) <= 0xDBFF;
}

bool IsLowSurrogate(wchar_t c)
{
    return static_cast<unsigned long>(c) >= 0xDC00 && static_cast<unsigned long>(c) <= 0xDFFF;
}

// The characters of a text, a surrogate pair counting as one.
size_t CharacterCount(std::wstring_view text)
{
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i, ++count)
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
            ++i;
    return count;
}

// The text's first `kept` units and the mark for the rest; a surrogate pair is never cut in two.
std::wstring CutWithMark(std::wstring_view text, size_t kept)
{
    if (kept > 0 && IsHighSurrogate(text[kept - 1]))
        --kept;
    const size_t more = CharacterCount(text.substr(kept));
    return std::wstring(text.substr(0, kept)) +
           FormatText(more == 1 ? L"<%d more character>" : L"<%d more characters>", {static_cast<long long>(more)});
}

// Room enough for the mark of any count.
constexpr size_t kLongestMark = 40;
} // namespace

std::wstring QuotedValue(std::wstring_view value)
{
    if (value.size() <= kQuotedValueLimit)
        return std::wstring(value);
    return CutWithMark(value, kQuotedValueLimit);
}

std::wstring LineWithin(std::wstring_view line, size_t limit)
{
    if (line.size() <= limit)
        return std::wstring(line);
    return CutWithMark(line, limit > kLongestMark ? limit - kLongestMark : 0);
}

std::vector<std::wstring> NameLines(std::wstring_view lead, const std::vector<std::wstring>& names)
{
    std::vector<std::wstring> lines;
    size_t onLine = 0;
    for (const std::wstring& name : names) {
        const std::wstring quoted = QuotedValue(name);
        if (lines.empty() || onLine == kNamesPerLine || lines.back().size() + 2 + quoted.size() > kSupportLineLimit) {
            lines.push_back(std::wstring(lead) + quoted);
            onLine = 1;
            continue;
        }
        lines.back() += L", " + quoted;
        ++onLine;
    }
    return lines;
}

std::wstring JoinedFirst(const std::vector<std::wstring>& items, size_t shown)
{
    std::wstring text;
    for (size_t i = 0; i < items.size() && i < shown; ++i)
        text += (i ? L", " : L"") + QuotedValue(items[i]);
    if (items.size() > shown)
        text += FormatText(L" and %d more", {static_cast<long long>(items.size() - shown)});
    return text;
}
