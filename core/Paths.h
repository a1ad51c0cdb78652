#pragma once
#include <string>

// The longest path, terminator included, that the program's file searches accept.
constexpr size_t kMaxPathChars = 260;

// A folder path ending in exactly one kept or added backslash, ready for a relative name to be
// appended. Only the backslash counts as a separator. An empty path has no folder to join to and
// throws std::invalid_argument; callers that may hold an empty root test for it first.
std::wstring WithTrailingBackslash(const std::wstring& path);

// The folder part of a program file's path, without its last backslash; empty when there is none.
std::wstring FolderOfPath(const std::wstring& filePath);
