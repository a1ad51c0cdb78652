#pragma once
#include <atomic>
#include <string>
#include <unordered_set>
#include <vector>

#include "checks/common/ProblemList.h"
#include "checks/common/SupportFacts.h"

// Tells what a folder holds under a name. The probe looks at the disk and remembers its answers, so
// that the imports that many modules share are looked up once.
class ImportFileLookup {
public:
    virtual ~ImportFileLookup() = default;
    virtual ImportFile Find(const std::wstring& folder, const std::wstring& dll) = 0;
};

// Where the simulator's loader looks for an add-on module's imports, the module's own folder aside.
struct ImportSearch {
    std::wstring programFolder; // the folder of the simulator's program
    std::wstring systemFolder;  // the 32-bit system folder: SysWOW64 on 64-bit Windows, else System32
    std::wstring windowsFolder;
    std::vector<std::wstring> pathFolders; // the folders of the PATH variable, in its order
    // The names under the KnownDLLs key, folded with FoldCase: the loader maps these from the system's copies.
    std::unordered_set<std::wstring> knownDlls;
};

// An API set contract ("api-ms-win-...", "ext-ms-..."): a name the loader maps to a system DLL, never a file.
bool IsApiSetName(const std::wstring& dll);

// Resolves an import of a module in moduleFolder as the loader does for a 32-bit process, one level deep:
// API sets and KnownDLLs first, then the simulator's program folder, the module's folder, the 32-bit
// system folder, the Windows folder and the PATH folders. The first 32-bit copy is taken; a 64-bit copy
// is passed by as 64-bit Windows does; anything else found under the name ends the search unjudged.
ImportResolution ResolveImport(const std::wstring& dll, const std::wstring& moduleFolder, const ImportSearch& search,
                               ImportFileLookup& lookup);

// What the customer does to get a DLL that is missing: the Microsoft package that installs it, or the
// add-on's own installer.
std::wstring ImportRemedy(const std::wstring& dll);

// Looks up where the loader would find each of the module's imports (modulePath's folder being its own),
// into module.resolvedImports. Modules the simulator cannot load are not looked at. A stop ends the
// lookups at the next import and leaves resolvedImports empty: the imports are then not judged.
void ResolveModuleImports(const std::wstring& modulePath, const ImportSearch& search, ImportFileLookup& lookup,
                          const std::atomic<bool>& stop, ModuleFacts& module);

// One problem for the imports of a 32-bit module (named in sentences as moduleLabel) that the loader
// would not find (ImportMissing), and one for those it would find only as 64-bit modules (Import64), as
// module.resolvedImports says: the first kImportsNamed DLLs, how many more, and each remedy they need. The Visual C++ runtime DLLs that the runtime rule judges, and the DLLs of side-by-side assemblies
// that the module's manifest names, are left to those rules; so is SimConnect.dll where the SimConnect
// rules judge it (simConnectJudged: a SimConnect is installed side by side, from where the simulator's
// own activation context may hand it over, or its absence is a problem of its own).
inline constexpr size_t kImportsNamed = 3;
void CheckImports(const std::wstring& moduleLabel, const ModuleFacts& module, bool simConnectJudged,
                  ProblemList& problems);

// "    Imports: KERNEL32.dll (known DLL), d3dx9_43.dll (not found), ..." for the report's details: each
// import's state as module.resolvedImports says, the first kImportsDescribed of them; empty when the
// imports were not looked for.
inline constexpr size_t kImportsDescribed = 20;
std::wstring DescribeImports(const ModuleFacts& module);

// "    Not found: d3dx9_43.dll, ..." for a module with more imports than DescribeImports describes: every
// import found nowhere, which are what the customer must get, kNamesPerLine a line, each line with its own
// "Not found:"; none when there are none or fewer imports.
std::vector<std::wstring> DescribeMissingImports(const ModuleFacts& module);
