#pragma once
#include <functional>
#include <string>

// One entry that a directory search yields. fullPath is the searched folder in absolute form with
// one backslash, followed by the entry's name.
struct DirectoryEntry {
    std::wstring name;
    bool isDirectory = false;
    std::wstring fullPath;
};

// A directory search by pattern: calls visit for every match, "." and ".." included, and returns
// false when nothing matched.
class DirectorySearch {
public:
    virtual ~DirectorySearch() = default;
    virtual bool ForEachMatch(const std::wstring& pattern, const std::function<void(const DirectoryEntry&)>& visit) = 0;
};

// Counts the files in a folder's whole tree and adds the sub-folders found at any depth to
// folderCount. A folder whose search pattern reaches the path limit is not searched, which also ends
// loops through directory links.
int CountFolderTree(DirectorySearch& search, const std::wstring& folderPath, int& folderCount);
