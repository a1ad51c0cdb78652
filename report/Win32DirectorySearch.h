#pragma once
#include "report/FolderCounter.h"

// FindFirstFileExW / FindNextFileW, one search per folder level. Patterns are expected in absolute
// long form (see LongPathForm), and folder entries carry that form of their path.
class Win32DirectorySearch : public DirectorySearch {
public:
    bool ForEachMatch(const std::wstring& pattern, const std::function<void(const DirectoryEntry&)>& visit) override;
    std::optional<FolderIdentity> IdentifyFolder(const std::wstring& path) override;
};
