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

// Where else the title is installed: each simulator on this machine whose own files are where it is
// recorded, other than simPath, with how many of the title's folders are there. The platform dialog's
// simulators are asked only when the title supports them, for its folders on that platform; the others
// for the folders it would have there (GetTitleFoldersElsewhere), and the 2020 and 2024 simulators in
// each Community folder, where each folder may also sit by its last name alone. Only places holding
// some of its folders are in the answer; each folder once. A fixed number of folder tests a simulator:
// nothing is listed.
std::vector<TitleElsewhereFacts> FindTitleElsewhere(int title, const std::wstring& simPath,
                                                    const std::vector<SimulatorFacts>& simulators);
