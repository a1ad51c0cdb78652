#pragma once
#include <string>

// The simulator's root folder from its installer's registry entries, or "No string found".
std::wstring LookUpSimRoot(int platform);

// The shell's folder picker. root is overwritten only when the user picks a file-system folder;
// the answer is always false, as the caller verifies the root itself.
bool BrowseForFolder(const std::wstring& title, std::wstring& root);
