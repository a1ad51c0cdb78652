#include "Win32DirectorySearch.h"

#include <windows.h>

#include "platform/UniqueHandles.h"

namespace {
// The folder part of the pattern in absolute form, ending in its last backslash.
std::wstring AbsoluteFolderOf(const std::wstring& pattern)
{
    DWORD needed = GetFullPathNameW(pattern.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return {};
    std::wstring full(needed, L'\0');
    DWORD length = GetFullPathNameW(pattern.c_str(), needed, full.data(), nullptr);
    full.resize(length < needed ? length : 0);
    size_t lastBackslash = full.rfind(L'\\');
    return lastBackslash == std::wstring::npos ? std::wstring() : full.substr(0, lastBackslash + 1);
}
} // namespace

bool Win32DirectorySearch::ForEachMatch(const std::wstring& pattern,
                                        const std::function<void(const DirectoryEntry&)>& visit)
{
    WIN32_FIND_DATAW found;
    UniqueFind search(FindFirstFileW(pattern.c_str(), &found));
    if (!search)
        return false;
    const std::wstring folder = AbsoluteFolderOf(pattern);
    DirectoryEntry entry;
    do {
        entry.name = found.cFileName;
        entry.isDirectory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entry.fullPath = folder + entry.name;
        visit(entry);
    } while (FindNextFileW(search.Get(), &found));
    return true;
}
