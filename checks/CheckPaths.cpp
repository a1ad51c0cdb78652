#include "checks/CheckPaths.h"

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

std::wstring FoldCase(std::wstring_view text)
{
    std::wstring folded(text);
    for (wchar_t& c : folded) {
        // ASCII and the Latin-1 letters, which cover the names these folders use.
        if ((c >= L'a' && c <= L'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
            c = static_cast<wchar_t>(c - 0x20);
    }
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

bool IsUnderFolder(std::wstring_view path, std::wstring_view folder)
{
    const std::wstring p = FoldCase(path);
    const std::wstring f = FoldCase(TrimmedEnd(folder));
    if (f.empty() || p.size() < f.size() || p.compare(0, f.size(), f) != 0)
        return false;
    return p.size() == f.size() || p[f.size()] == L'\\' || p[f.size()] == L'/';
}
