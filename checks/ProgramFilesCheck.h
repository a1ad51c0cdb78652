#pragma once
#include <string>
#include <vector>

#include "checks/SupportFacts.h"

// Whether the simulator lies under one of the Program Files folders, and where Windows keeps the
// copies of the files it was not allowed to write there (%LOCALAPPDATA%\VirtualStore\...).
VirtualStoreFacts LocateVirtualStore(const std::wstring& simPath, const std::vector<std::wstring>& programFilesFolders,
                                     const std::wstring& localAppData);

// How many entries of the VirtualStore copy the report lists.
constexpr size_t kVirtualStoreEntriesShown = 10;

// A simulator under Program Files is a problem: it and its add-ons write into their own folder, and
// Windows silently sends those writes elsewhere.
void CheckProgramFiles(const SupportFacts& facts, SupportFindings& findings);
