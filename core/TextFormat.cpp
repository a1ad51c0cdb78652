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

std::wstring JoinedFirst(const std::vector<std::wstring>& items, size_t shown)
{
    std::wstring text;
    for (size_t i = 0; i < items.size() && i < shown; ++i)
        text += (i ? L", " : L"") + items[i];
    if (items.size() > shown)
        text += FormatText(L" and %d more", {static_cast<long long>(items.size() - shown)});
    return text;
}
