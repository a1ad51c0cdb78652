#pragma once
#include <string>
#include <vector>

#include "checks/common/SupportFacts.h"

// Whether the simulator lies under one of the Program Files folders, and where Windows keeps the
// copies of the files it was not allowed to write there (%LOCALAPPDATA%\VirtualStore\...).
VirtualStoreFacts LocateVirtualStore(const std::wstring& simPath, const std::vector<std::wstring>& programFilesFolders,
                                     const std::wstring& localAppData);

// How many entries of the VirtualStore copy the report lists.
constexpr size_t kVirtualStoreEntriesShown = 10;

// A simulator under Program Files is a detail: installers put Prepar3D and Steam's library there, and
// both run healthy. It is a problem only when the user's VirtualStore copy of its folder holds files:
// Windows redirected writes there, and the simulator and its add-ons then see different files.
void CheckProgramFiles(const SupportFacts& facts, SupportFindings& findings);
