#include "probes/FolderCounter.h"

#include <set>
#include <vector>

#include "core/Paths.h"

bool DirectorySearch::ForEachEntry(const std::wstring& folderPath,
                                   const std::function<void(const DirectoryEntry&)>& visit)
{
    return ForEachMatch(WithTrailingBackslash(folderPath) + L"*.*", visit);
}

namespace {
struct PendingFolder {
    std::wstring path;
    std::optional<FolderIdentity> identity;
};
} // namespace

uint64_t CountFolderTree(DirectorySearch& search, const std::wstring& folderPath, uint64_t& folderCount)
{
    uint64_t fileCount = 0;
    std::set<FolderIdentity> entered;
    // Folders still to search; a list rather than recursion, as a tree of long paths can be
    // thousands of levels deep.
    std::vector<PendingFolder> pending{{folderPath, std::nullopt}};
    while (!pending.empty()) {
        const PendingFolder folder = std::move(pending.back());
        pending.pop_back();
        const std::optional<FolderIdentity> identity =
            folder.identity ? folder.identity : search.IdentifyFolder(folder.path);
        if (identity && !entered.insert(*identity).second)
            continue;
        search.ForEachEntry(folder.path, [&](const DirectoryEntry& entry) {
            if (!entry.isDirectory) {
                ++fileCount;
                return;
            }
            if (entry.name == L"." || entry.name == L"..")
                return;
            ++folderCount;
            if (entry.isLink)
                return;
            std::optional<FolderIdentity> subIdentity;
            if (identity && entry.fileIndex)
                subIdentity = FolderIdentity{identity->volume, *entry.fileIndex};
            pending.push_back({entry.fullPath, subIdentity});
        });
    }
    return fileCount;
}
