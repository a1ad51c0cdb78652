#pragma once
#include <string>

#include "checks/common/SupportFacts.h"
#include "checks/formats/PeImage.h"

// The facts of a module file on disk, at any path length. Only the pieces the facts are drawn from are
// read, so a module costs a few kilobytes whatever its size. A file that cannot be opened or read gives
// fileRead = false, the system error and a reason.
PeImageFacts ReadPeFile(const std::wstring& path);

// How the support checks name what a read module is; NotRead when the file could not be read.
ModuleKind ModuleKindOf(const PeImageFacts& image);
