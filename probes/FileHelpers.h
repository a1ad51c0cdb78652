#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/Paths.h"

// The path in the form the file system takes at any length: made absolute against the current
// folder, then prefixed with "\\?\". The report keeps showing paths as the user knows them; only the
// calls to the file system use this form.
std::wstring LongPathForm(const std::wstring& path);

// True when a file or folder matches the path (wildcards act as such), at any length. A path that
// ends in a backslash matches nothing.
bool FileExists(const std::wstring& path);

// Whether path names an existing folder, or an existing file that is no folder; at any length, no wildcards.
bool IsFolder(const std::wstring& path);
bool IsFile(const std::wstring& path);

// name inside folder, with one backslash between; name alone when there is no folder.
std::wstring JoinedPath(const std::wstring& folder, const std::wstring& name);

// The folder this program was started from, without a trailing backslash.
std::wstring ProgramFolder();

// The process's current folder, where the report is written; empty when it cannot be told.
std::wstring CurrentFolder();

// The first limit bytes of a file at any path length, shared with writers and deleters; false with the
// system error when it cannot be opened or read.
bool ReadFirstBytes(const std::wstring& path, size_t limit, std::vector<uint8_t>& bytes, unsigned long& error);
