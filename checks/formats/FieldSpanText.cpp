#include "checks/formats/FieldSpanText.h"

#include <cstdint>
#include <optional>

namespace {
constexpr std::wstring_view kCDataStart = L"<![CDATA[";
constexpr std::wstring_view kCDataEnd = L"]]>";

std::optional<uint32_t> NumberOf(std::wstring_view digits, uint32_t base)
{
    if (digits.empty())
        return std::nullopt;
    uint32_t value = 0;
    for (const wchar_t c : digits) {
        uint32_t digit = base;
        if (c >= L'0' && c <= L'9')
            digit = static_cast<uint32_t>(c - L'0');
        else if (base == 16 && c >= L'a' && c <= L'f')
            digit = static_cast<uint32_t>(c - L'a' + 10);
        else if (base == 16 && c >= L'A' && c <= L'F')
            digit = static_cast<uint32_t>(c - L'A' + 10);
        if (digit >= base || value > 0x10FFFF)
            return std::nullopt;
        value = value * base + digit;
    }
    return value;
}

// The character a reference's inside ("amp", "#233", "#xE9") stands for, if it names one.
std::optional<uint32_t> ReferredCharacter(std::wstring_view name)
{
    static const struct {
        std::wstring_view name;
        uint32_t character;
    } kNamed[] = {{L"amp", L'&'}, {L"lt", L'<'}, {L"gt", L'>'}, {L"quot", L'"'}, {L"apos", L'\''}};
    for (const auto& named : kNamed)
        if (name == named.name)
            return named.character;
    std::optional<uint32_t> code;
    if (name.starts_with(L"#x"))
        code = NumberOf(name.substr(2), 16);
    else if (name.starts_with(L"#"))
        code = NumberOf(name.substr(1), 10);
    if (!code || *code == 0 || *code > 0x10FFFF || (*code >= 0xD800 && *code <= 0xDFFF))
        return std::nullopt;
    return code;
}

bool InReferenceName(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'_' ||
           c == L':' || c == L'-' || c == L'.' || c == L'#' || c >= 0x80;
}

void AppendCharacter(std::wstring& out, uint32_t code)
{
    if (code <= 0xFFFF) {
        out += static_cast<wchar_t>(code);
        return;
    }
    out += static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
    out += static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
}
} // namespace

std::wstring FieldSpanText(std::wstring_view span)
{
    std::wstring lines;
    lines.reserve(span.size());
    for (size_t i = 0; i < span.size(); ++i) {
        const bool carriageReturn = span[i] == L'\r';
        lines += carriageReturn ? L'\n' : span[i];
        if (carriageReturn && i + 1 < span.size() && span[i + 1] == L'\n')
            ++i;
    }
    std::wstring out;
    out.reserve(lines.size());
    const std::wstring_view text = lines;
    size_t at = 0;
    while (at < text.size()) {
        if (text.substr(at).starts_with(kCDataStart)) {
            const size_t end = text.find(kCDataEnd, at + kCDataStart.size());
            const size_t insideEnd = end == std::wstring_view::npos ? text.size() : end;
            out += text.substr(at + kCDataStart.size(), insideEnd - at - kCDataStart.size());
            at = end == std::wstring_view::npos ? text.size() : end + kCDataEnd.size();
            continue;
        }
        if (text[at] == L'&') {
            size_t end = at + 1;
            while (end < text.size() && InReferenceName(text[end]))
                ++end;
            const std::optional<uint32_t> code = end < text.size() && text[end] == L';'
                                                     ? ReferredCharacter(text.substr(at + 1, end - at - 1))
                                                     : std::nullopt;
            if (code) {
                AppendCharacter(out, *code);
                at = end + 1;
                continue;
            }
        }
        out += text[at++];
    }
    return out;
}
