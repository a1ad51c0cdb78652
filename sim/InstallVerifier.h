#pragma once
#include <functional>
#include <string>
#include <vector>

// The ten core files of a platform's installation, relative to its root, and how many must exist.
struct CoreFileList {
    std::vector<const wchar_t*> files;
    int threshold;
};

const CoreFileList& GetFS2004CoreFiles();
const CoreFileList& GetFSXCoreFiles();

using PathExistsTest = std::function<bool(const std::wstring&)>;

// Counts the list's files under root into presentCount and answers whether the threshold is reached.
// An empty root names no folder, so nothing in it exists.
bool VerifyCoreFiles(const CoreFileList& list, const std::wstring& root, int& presentCount,
                     const PathExistsTest& exists);
