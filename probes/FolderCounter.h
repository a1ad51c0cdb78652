#pragma once
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Which folder a path leads to, whatever path leads there: the volume and the file index on it.
struct FolderIdentity {
    uint64_t volume = 0;
    uint64_t index = 0;
    auto operator<=>(const FolderIdentity&) const = default; // NOLINT(modernize-use-nullptr): misread by clang-tidy 14
};

// One entry that a directory search yields. For a folder, fullPath is the searched folder in absolute
// form with one backslash, followed by the entry's name; files are only counted, so theirs is empty.
struct DirectoryEntry {
    std::wstring name;
    bool isDirectory = false;
    // A junction or symbolic link: it counts as the folder it is, but is never entered, as Windows'
    // own tools do. Users often move large aircraft and scenery to other drives with these.
    bool isLink = false;
    std::wstring fullPath;
    // A sub-folder's file index, when the search learned it with the listing. A folder that is not a
    // link lies on the volume of the folder listed, so this names it without opening it again;
    // otherwise the counter asks IdentifyFolder.
    std::optional<uint64_t> fileIndex = std::nullopt;
};

// A directory search by pattern: calls visit for every match, "." and ".." included, and returns
// false when nothing matched.
class DirectorySearch {
public:
    virtual ~DirectorySearch() = default;
    virtual bool ForEachMatch(const std::wstring& pattern, const std::function<void(const DirectoryEntry&)>& visit) = 0;
    // Every entry of one folder, "." and ".." included; false when the folder cannot be listed. By
    // default the match of "*.*" in it.
    virtual bool ForEachEntry(const std::wstring& folderPath, const std::function<void(const DirectoryEntry&)>& visit);
    // The identity of the folder at path; nothing when the system cannot tell.
    virtual std::optional<FolderIdentity> IdentifyFolder(const std::wstring& path) = 0;
};

// Counts the files in a folder's whole tree and adds the sub-folders found at any depth to
// folderCount. Links are counted but not entered, and no folder is entered twice, so a tree with
// links back into itself is counted once and the count always ends.
uint64_t CountFolderTree(DirectorySearch& search, const std::wstring& folderPath, uint64_t& folderCount);
