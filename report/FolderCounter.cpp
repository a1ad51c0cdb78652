#include "FolderCounter.h"

#include "../core/Paths.h"

int CountFolderTree(DirectorySearch& search, const std::wstring& folderPath, int& folderCount)
{
    const std::wstring pattern = WithTrailingBackslash(folderPath) + L"*.*";
    if (pattern.size() >= kMaxPathChars)
        return 0;
    int fileCount = 0;
    search.ForEachMatch(pattern, [&](const DirectoryEntry& entry) {
        if (!entry.isDirectory) {
            ++fileCount;
            return;
        }
        if (entry.name == L"." || entry.name == L"..")
            return;
        ++folderCount;
        fileCount += CountFolderTree(search, entry.fullPath, folderCount);
    });
    return fileCount;
}
