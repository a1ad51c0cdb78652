#pragma once
#include "report/FolderCounter.h"

// FindFirstFileW / FindNextFileW, one search per folder level; entries carry the searched folder's
// absolute path.
class Win32DirectorySearch : public DirectorySearch {
public:
    bool ForEachMatch(const std::wstring& pattern, const std::function<void(const DirectoryEntry&)>& visit) override;
};
