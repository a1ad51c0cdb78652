#include "FolderCounter.h"

#include <set>
#include <vector>

#include "../core/Paths.h"

uint64_t CountFolderTree(DirectorySearch& search, const std::wstring& folderPath, uint64_t& folderCount)
{
    uint64_t fileCount = 0;
    std::set<FolderIdentity> entered;
    // Folders still to search; a list rather than recursion, as a tree of long paths can be
    // thousands of levels deep.
    std::vector<std::wstring> pending{folderPath};
    while (!pending.empty()) {
        const std::wstring folder = std::move(pending.back());
        pending.pop_back();
        if (std::optional<FolderIdentity> identity = search.IdentifyFolder(folder)) {
            if (!entered.insert(*identity).second)
                continue;
        }
        search.ForEachMatch(WithTrailingBackslash(folder) + L"*.*", [&](const DirectoryEntry& entry) {
            if (!entry.isDirectory) {
                ++fileCount;
                return;
            }
            if (entry.name == L"." || entry.name == L"..")
                return;
            ++folderCount;
            if (!entry.isLink)
                pending.push_back(entry.fullPath);
        });
    }
    return fileCount;
}
