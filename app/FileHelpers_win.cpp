#include "FileHelpers.h"

#include <windows.h>

#include "platform/UniqueHandles.h"

bool FileExists(const std::wstring& path)
{
    if (path.size() >= kMaxPathChars || path.empty())
        return false;
    // Windows finds nothing for a name ending in a separator; Wine would find the folder.
    if (path.back() == L'\\' || path.back() == L'/')
        return false;
    WIN32_FIND_DATAW found;
    UniqueFind search(FindFirstFileW(path.c_str(), &found));
    return search.IsValid();
}
