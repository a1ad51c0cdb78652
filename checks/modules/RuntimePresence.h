#pragma once
#include <array>
#include <span>
#include <string>

#include "checks/common/ProblemList.h"
#include "checks/common/SupportFacts.h"

// A Visual C++ runtime of the x86 family and the DLLs a module imports from it.
struct VisualCppRuntime {
    const wchar_t* year;
    const wchar_t* assemblyPrefix; // 2005 and 2008 live side by side
    const wchar_t* files[3];       // the DLLs a module imports from it, upper case, up to a null
};
// 2005, 2008, 2010, 2012, 2013, then 2015 and later, which share their DLLs.
std::span<const VisualCppRuntime> VisualCppRuntimes();

// The file of a later runtime installed in the system folder; null when it is not there.
const RuntimeFileFacts* InstalledRuntimeFile(const SupportFacts& facts, const std::wstring& file);

// The system files a 32-bit Visual C++ runtime of 2010 and later installs.
extern const wchar_t* const kSystemRuntimeFiles[];
extern const size_t kSystemRuntimeFileCount;
// The side-by-side assemblies of the 2005 and 2008 runtimes.
extern const wchar_t* const kRuntimeAssemblyPrefixes[];
extern const size_t kRuntimeAssemblyPrefixCount;

// Whether the import is a DLL of one of these runtimes, which the runtime rule judges.
bool IsRuntimeImport(const std::wstring& import);

// Which runtime DLLs a module may import are present, learned once from the facts: the 2005 and 2008
// assemblies side by side, the later runtimes' files in the system folder.
class RuntimePresence {
public:
    RuntimePresence() = default;
    explicit RuntimePresence(const SupportFacts& facts);
    // Whether the runtime that provides this import is present; true for an import of no runtime.
    bool Provides(const std::wstring& import) const;

private:
    std::array<bool, 6> m_assemblies = {};   // by runtime, for the side-by-side ones
    std::array<bool, 12> m_systemFiles = {}; // by runtime file
};

// A dll.xml module that imports a Visual C++ runtime which is not installed.
void CheckRuntimeNeeds(const LoaderEntryFacts& entry, const RuntimePresence& present, ProblemList& problems);
