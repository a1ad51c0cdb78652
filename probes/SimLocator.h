#pragma once
#include <string>
#include <vector>

#include "sim/SimRootLocations.h"

// The folders that the simulator's installers recorded, in the order the locations are tried.
// Values may be of any length; an expandable value has its environment variables expanded.
std::vector<SimRootCandidate> LookUpSimRoots(int platform);

// One location's folder, environment variables expanded; "No string found" when nothing is there.
std::wstring ReadSimRootLocation(const SimRootLocation& location);

// The first of them, or "No string found".
std::wstring LookUpSimRoot(int platform);

// The shell's folder picker. root is overwritten only when the user picks a file-system folder;
// the answer is always false, as the caller verifies the root itself.
bool BrowseForFolder(const std::wstring& title, std::wstring& root);
