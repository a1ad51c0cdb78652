#pragma once
#include <string>
#include <vector>

#include "checks/common/SupportFacts.h"
#include "probes/ModuleInspector_win.h"

// Each of the title's folders under the simulator folder, its top level counted: not entered further,
// so that a title of many thousands of files costs one listing a folder.
std::vector<TitleFolderFacts> LookAtTitleFolders(const std::wstring& simPath, const std::vector<std::wstring>& folders);

// What the simulator would make of a gauge file that exists at path: a .dll or .gau as its PE header
// shows it, a .CAB by its first four bytes. Other files are left as they are.
void ReadGaugeContents(const std::wstring& path, ModuleInspector& inspector, GaugeFileFacts& gauge);

// Where else the title is installed: each simulator folder recorded on this machine that holds the
// simulator of a platform the title supports, other than simPath, with how many of the title's folders
// (for that platform) are there. Only folders found hold a place in the answer; each folder once.
std::vector<TitleElsewhereFacts> FindTitleElsewhere(int title, const std::wstring& simPath,
                                                    const std::vector<RecordedRootFacts>& roots);
