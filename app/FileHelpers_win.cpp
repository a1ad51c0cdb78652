#include "FileHelpers.h"

#include <windows.h>

#include "platform/UniqueHandles.h"

std::wstring LongPathForm(const std::wstring& path)
{
    if (path.empty())
        return path;
    DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return path;
    std::wstring full(needed, L'\0');
    DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed)
        return path;
    full.resize(length);
    return ExtendedLengthPath(full);
}

bool FileExists(const std::wstring& path)
{
    if (path.empty())
        return false;
    // Windows finds nothing for a name ending in a separator; Wine would find the folder.
    if (path.back() == L'\\' || path.back() == L'/')
        return false;
    WIN32_FIND_DATAW found;
    UniqueFind search(FindFirstFileW(LongPathForm(path).c_str(), &found));
    return search.IsValid();
}
