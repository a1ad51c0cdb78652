#include "checks/modules/SimConnectVersions.h"

#include "checks/common/CheckPaths.h"
#include "checks/common/ProblemSentences.h"
#include "checks/formats/SideBySide.h"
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

} // namespace

std::wstring SimConnectVersionName(const std::wstring& version)
{
    const wchar_t* release = SimConnectRelease(version);
    return *release ? FormatText(L"%s (%s)", {version, release}) : version;
}

bool IsSimConnectAssembly(const std::wstring& assemblyName)
{
    return FoldCase(assemblyName) == kSimConnectName;
}

const wchar_t* SimConnectRelease(const std::wstring& version)
{
    for (const KnownRelease& known : kReleases)
        if (SameVersion(known.version, version))
            return known.release;
    return L"";
}

SimConnectVersions::SimConnectVersions(const SideBySideFacts& sideBySide)
    : m_installed(SideBySideVersions(sideBySide.folderNames, kSimConnectAssemblyPrefix))
{
    for (const std::wstring& version : m_installed)
        m_numbers.insert(VersionNumbers(version));
}

bool SimConnectVersions::Has(const std::wstring& version) const
{
    const std::vector<unsigned long> numbers = VersionNumbers(version);
    return !numbers.empty() && m_numbers.count(numbers) > 0;
}

void CheckSimConnectNeeds(const LoaderEntryFacts& entry, const SimConnectVersions& installed, ProblemList& problems)
{
    for (const ModuleFacts::Dependency& dependency : entry.module.dependencies) {
        if (!IsSimConnectAssembly(dependency.name) || installed.Has(dependency.version))
            continue;
        problems.Add(ProblemKind::SimConnectMissing,
                     problems.Shows(ProblemKind::SimConnectMissing)
                         ? FormatText(ProblemPattern(ProblemSentence::SimConnectMissing),
                                      {entry.resolvedPath, SimConnectVersionName(dependency.version)})
                         : std::wstring());
    }
}

bool SimConnectJudgedElsewhere(int platform, const SimConnectVersions& installed)
{
    return platform == SimPlatformFSX || platform == SimPlatformFSXSE || !installed.Installed().empty();
}
