#pragma once
#include <string>

#include "core/Paths.h"

// True when a file or folder matches the path (wildcards act as such). A path of 260 characters or
// more, or one that ends in a backslash, matches nothing.
bool FileExists(const std::wstring& path);
