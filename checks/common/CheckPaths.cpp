#include "checks/common/CheckPaths.h"

#include <string>
#include <vector>

namespace {
bool IsAbsolute(const std::wstring& path)
{
    const bool drive = path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
    const bool unc = path.size() >= 2 && (path[0] == L'\\' || path[0] == L'/') && (path[1] == L'\\' || path[1] == L'/');
    return drive || unc;
}

std::wstring TrimmedEnd(std::wstring_view text)
{
    while (!text.empty() && (text.back() == L'\\' || text.back() == L'/'))
        text.remove_suffix(1);
    return std::wstring(text);
}
} // namespace

namespace {
// The capital of a small letter as Windows' file systems pair them, for the alphabets a customer's names
// are written in: Latin (with its extensions for Central and Eastern Europe), Greek and Cyrillic, and the
// full-width Latin of East Asian input. Scripts without case, CJK among them, stay as they are.
wchar_t CapitalOf(wchar_t c)
{
    const unsigned code = std::char_traits<wchar_t>::to_int_type(c);
    if ((code >= 'a' && code <= 'z') || (code >= 0xE0 && code <= 0xFE && code != 0xF7))
        return static_cast<wchar_t>(code - 0x20);
    if (code == 0xFF)
        return static_cast<wchar_t>(0x178);
    // Latin Extended-A pairs each capital with the small letter after it, in two runs of each parity.
    const bool evenCapitals = (code >= 0x100 && code <= 0x137) || (code >= 0x14A && code <= 0x177);
    const bool oddCapitals = (code >= 0x139 && code <= 0x148) || (code >= 0x179 && code <= 0x17E);
    // The Turkish dotless i (U+0131) pairs with no capital of its own run, so it is left alone.
    if (((evenCapitals && code % 2 == 1) || (oddCapitals && code % 2 == 0)) && code != 0x131)
        return static_cast<wchar_t>(code - 1);
    if (code == 0x3C2) // the final sigma
        return static_cast<wchar_t>(0x3A3);
    if (code >= 0x3B1 && code <= 0x3CB)
        return static_cast<wchar_t>(code - 0x20);
    if (code >= 0x430 && code <= 0x44F)
        return static_cast<wchar_t>(code - 0x20);
    if (code >= 0x450 && code <= 0x45F)
        return static_cast<wchar_t>(code - 0x50);
    if (((code >= 0x460 && code <= 0x481) || (code >= 0x48A && code <= 0x4BF)) && code % 2 == 1)
        return static_cast<wchar_t>(code - 1);
    if (code >= 0xFF41 && code <= 0xFF5A)
        return static_cast<wchar_t>(code - 0x20);
    return c;
}
} // namespace

std::wstring FoldCase(std::wstring_view text)
{
    std::wstring folded(text);
    for (wchar_t& c : folded)
        c = CapitalOf(c);
    return folded;
}

std::wstring ResolveLoaderPath(const std::wstring& simPath, const std::wstring& written)
{
    std::wstring joined = written;
    if (!IsAbsolute(written) && !simPath.empty())
        joined = TrimmedEnd(simPath) + L"\\" + written;
    for (wchar_t& c : joined)
        if (c == L'/')
            c = L'\\';

    // Keep the root ("C:" or "\\server\share") and resolve the steps after it.
    std::wstring root;
    size_t at = 0;
    if (joined.starts_with(L"\\\\")) {
        size_t server = joined.find(L'\\', 2);
        size_t share = server == std::wstring::npos ? std::wstring::npos : joined.find(L'\\', server + 1);
        at = share == std::wstring::npos ? joined.size() : share;
    } else if (joined.size() >= 2 && joined[1] == L':') {
        at = 2;
    }
    root = joined.substr(0, at);
    std::vector<std::wstring> steps;
    while (at < joined.size()) {
        size_t end = joined.find(L'\\', at);
        if (end == std::wstring::npos)
            end = joined.size();
        std::wstring step = joined.substr(at, end - at);
        at = end + 1;
        if (step.empty() || step == L".")
            continue;
        if (step == L"..") {
            if (!steps.empty())
                steps.pop_back();
            continue;
        }
        steps.push_back(std::move(step));
    }
    std::wstring resolved = root;
    for (const std::wstring& step : steps)
        resolved += L"\\" + step;
    return resolved.empty() ? written : resolved;
}

bool SamePath(std::wstring_view a, std::wstring_view b)
{
    return FoldCase(a) == FoldCase(b);
}

bool SameFolder(std::wstring_view a, std::wstring_view b)
{
    return IsUnderFolder(a, b) && IsUnderFolder(b, a);
}

bool IsUnderFolder(std::wstring_view path, std::wstring_view folder)
{
    const std::wstring p = FoldCase(path);
    const std::wstring f = FoldCase(TrimmedEnd(folder));
    if (f.empty() || p.size() < f.size() || p.compare(0, f.size(), f) != 0)
        return false;
    return p.size() == f.size() || p[f.size()] == L'\\' || p[f.size()] == L'/';
}

bool IsDevicePath(std::wstring_view path)
{
    if (path.starts_with(L"\\\\.\\") || path.starts_with(L"\\\\?\\")) {
        // "\\?\C:\..." and "\\?\UNC\..." are files; everything else behind these prefixes is a device.
        const std::wstring_view rest = path.substr(4);
        const bool drive = rest.size() >= 2 && rest[1] == L':';
        const bool unc = FoldCase(rest.substr(0, 4)) == L"UNC\\";
        return !drive && !unc;
    }
    const size_t slash = path.find_last_of(L"\\/");
    std::wstring name = FoldCase(slash == std::wstring_view::npos ? path : path.substr(slash + 1));
    if (name.size() >= 2 && name[1] == L':' && slash == std::wstring_view::npos)
        name.erase(0, 2);
    // Windows ignores an extension, and spaces and dots before it, after a device name.
    const size_t dot = name.find(L'.');
    if (dot != std::wstring::npos)
        name.erase(dot);
    while (!name.empty() && name.back() == L' ')
        name.pop_back();
    static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* device : kDevices)
        if (name == device)
            return true;
    return name.size() == 4 && (name.starts_with(L"COM") || name.starts_with(L"LPT")) && name[3] >= L'1' &&
           name[3] <= L'9';
}

std::wstring NetworkHost(std::wstring_view path)
{
    if (!path.starts_with(L"\\\\") || IsDevicePath(path))
        return {};
    const size_t end = path.find(L'\\', 2);
    return std::wstring(path.substr(2, end == std::wstring_view::npos ? std::wstring_view::npos : end - 2));
}
