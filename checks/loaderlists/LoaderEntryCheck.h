#pragma once
#include <string>

#include "checks/common/ProblemList.h"
#include "checks/common/SupportFacts.h"

// One entry of a list: it points at a file that exists, not one an earlier entry already names, and
// (in dll.xml) at a 32-bit module the simulator can load.
void CheckLoaderEntry(const std::wstring& fileName, const LoaderEntryFacts& entry, bool listedBefore,
                      ProblemList& problems);

// Whether the simulator loads an entry: anything but "True" in Disabled leaves it enabled.
bool IsEntryEnabled(const LoaderEntryFacts& entry);
