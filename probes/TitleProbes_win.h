#pragma once
#include <string>
#include <vector>

#include "checks/SupportFacts.h"

// Each of the title's folders under the simulator folder, its top level counted: not entered further,
// so that a title of many thousands of files costs one listing a folder.
std::vector<TitleFolderFacts> LookAtTitleFolders(const std::wstring& simPath, const std::vector<std::wstring>& folders);

// What the simulator would make of a gauge file that exists at path: a .dll or .gau as its PE header
// shows it, a .CAB by its first four bytes. Other files are left as they are.
void ReadGaugeContents(const std::wstring& path, GaugeFileFacts& gauge);
