#include "checks/SimConnectCheck.h"

#include "checks/CheckPaths.h"
#include "checks/SideBySide.h"
#include "core/SimPlatform.h"
#include "core/TextFormat.h"

const wchar_t* const kSimConnectAssemblyPrefix = L"x86_microsoft.flightsimulator.simconnect_";

namespace {
const wchar_t* const kSimConnectName = L"MICROSOFT.FLIGHTSIMULATOR.SIMCONNECT";

struct KnownRelease {
    const wchar_t* version;
    const wchar_t* release;
};
// The versions each FSX release installs.
const KnownRelease kReleases[] = {
    {L"10.0.60905.0", L"FSX"},
    {L"10.0.61242.0", L"FSX SP1"},
    {L"10.0.61259.0", L"FSX SP2 / Acceleration"},
    {L"10.0.62607.0", L"FSX Steam Edition"},
};

std::wstring Named(const std::wstring& version)
{
    const wchar_t* release = SimConnectRelease(version);
    return *release ? FormatText(L"%s (%s)", {version, release}) : version;
}
} // namespace

const wchar_t* SimConnectRelease(const std::wstring& version)
{
    for (const KnownRelease& known : kReleases)
        if (SameVersion(known.version, version))
            return known.release;
    return L"";
}

void CheckSimConnect(const SupportFacts& facts, SupportFindings& findings)
{
    std::vector<std::wstring>& d = findings.details;
    if (!facts.sideBySide.listed) {
        d.push_back(
            FormatText(L"SimConnect: the side-by-side folder could not be searched: %s", {facts.sideBySide.error}));
        d.push_back(L"");
        return;
    }
    const std::vector<std::wstring> installed =
        SideBySideVersions(facts.sideBySide.folderNames, kSimConnectAssemblyPrefix);
    std::wstring list;
    for (const std::wstring& version : installed)
        list += (list.empty() ? L"" : L", ") + Named(version);
    d.push_back(FormatText(L"SimConnect installed: %s", {installed.empty() ? L"none" : list}));
    d.push_back(L"");

    if (installed.empty() && (facts.platform == SimPlatformFSX || facts.platform == SimPlatformFSXSE))
        findings.problems.push_back(L"No SimConnect is installed, so add-ons cannot talk to the simulator: run "
                                    L"SimConnect.msi from the simulator's SDK folder, or repair the simulator.");

    for (const LoaderListFacts& list : facts.loaderLists) {
        if (list.fileName != L"dll.xml")
            continue;
        for (const LoaderEntryFacts& entry : list.entries) {
            for (const ModuleFacts::Dependency& dependency : entry.module.dependencies) {
                if (FoldCase(dependency.name) != kSimConnectName)
                    continue;
                bool present = false;
                for (const std::wstring& version : installed)
                    present = present || SameVersion(version, dependency.version);
                if (!present)
                    findings.problems.push_back(FormatText(
                        L"%s needs SimConnect %s, which is not installed: install that SimConnect (its SimConnect.msi "
                        L"comes with the simulator's SDK).",
                        {entry.resolvedPath, Named(dependency.version)}));
            }
        }
    }
}
