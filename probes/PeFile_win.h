#pragma once
#include <string>

#include "checks/PeImage.h"

// Files larger than this are not read: no add-on module comes near it, and the whole file is held in
// memory while it is read.
constexpr unsigned long long kMaxPeFileBytes = 256ull * 1024 * 1024;

// The facts of a module file on disk, at any path length. A file that cannot be read gives
// fileRead = false, the system error (0 when the file was refused for its size) and a reason.
PeImageFacts ReadPeFile(const std::wstring& path);
