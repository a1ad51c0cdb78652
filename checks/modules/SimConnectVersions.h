#pragma once
#include <set>
#include <string>
#include <vector>

#include "checks/common/ProblemList.h"
#include "checks/common/SupportFacts.h"

extern const wchar_t* const kSimConnectAssemblyPrefix;

// Whether a side-by-side assembly a manifest depends on is SimConnect's.
bool IsSimConnectAssembly(const std::wstring& assemblyName);

// The release a SimConnect assembly version belongs to; empty when it is not one we know for certain.
const wchar_t* SimConnectRelease(const std::wstring& version);

// The SimConnect versions installed side by side, listed once, so that each module's needs are
// looked up in logarithmic time however many assemblies the folder holds.
class SimConnectVersions {
public:
    SimConnectVersions() = default;
    explicit SimConnectVersions(const SideBySideFacts& sideBySide);
    // In folder order, each version once.
    const std::vector<std::wstring>& Installed() const { return m_installed; }
    bool Has(const std::wstring& version) const;

private:
    std::vector<std::wstring> m_installed;
    std::set<std::vector<unsigned long>> m_numbers;
};

// A dll.xml module whose manifest asks for a SimConnect version that is not installed.
void CheckSimConnectNeeds(const LoaderEntryFacts& entry, const SimConnectVersions& installed, ProblemList& problems);

// "10.0.61259.0 (FSX SP2 / Acceleration)", or the version alone when its release is not known.
std::wstring SimConnectVersionName(const std::wstring& version);

// Whether SimConnect.dll is left to the SimConnect rules: some SimConnect is installed side by side, or
// its absence is a problem of its own on this simulator.
bool SimConnectJudgedElsewhere(int platform, const SimConnectVersions& installed);
