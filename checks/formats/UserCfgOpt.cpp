#include "checks/formats/UserCfgOpt.h"

#include <string_view>

#include "checks/formats/TextBytes.h"

namespace {
constexpr std::wstring_view kKey = L"InstalledPackagesPath";

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

std::wstring_view Trimmed(std::wstring_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The folder a line names, or false when the line is not the key's.
bool FolderOfLine(std::wstring_view line, std::wstring& folder)
{
    line = Trimmed(line);
    if (!line.starts_with(kKey) || line.size() == kKey.size() || !IsBlank(line[kKey.size()]))
        return false;
    std::wstring_view value = Trimmed(line.substr(kKey.size()));
    if (value.starts_with(L'"')) {
        value.remove_prefix(1);
        const size_t close = value.find(L'"');
        value = close == std::wstring_view::npos ? Trimmed(value) : value.substr(0, close);
    }
    folder = value;
    return !folder.empty();
}
} // namespace

std::wstring InstalledPackagesPath(const uint8_t* bytes, size_t size)
{
    const DecodedText decoded = DecodeTextBytes(bytes, size, kMaxUserCfgBytes);
    const std::wstring_view text = decoded.text;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(L"\r\n", start);
        if (end == std::wstring_view::npos)
            end = text.size();
        std::wstring folder;
        if (FolderOfLine(text.substr(start, end - start), folder))
            return folder;
        start = end + 1;
    }
    return {};
}
