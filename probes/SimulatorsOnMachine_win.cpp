#include "probes/SimulatorsOnMachine_win.h"

#include <windows.h>
#include <shlobj.h>

#include "checks/common/CheckPaths.h"
#include "checks/formats/UserCfgOpt.h"
#include "core/RegistrySentinel.h"
#include "core/SimPlatform.h"
#include "platform/ShellFunctions.h"
#include "probes/FileHelpers.h"
#include "probes/loaderlists/LoaderListFiles.h"
#include "probes/PeFile_win.h"
#include "probes/SimLocator.h"

namespace {
std::wstring UserFolderPath(UserFolder folder)
{
    if (folder == UserFolder::RoamingAppData) {
        const std::wstring roaming = GetAppDataFolder();
        return roaming == kNoStringFound ? std::wstring() : roaming;
    }
    wchar_t path[MAX_PATH] = {};
    // Asked without creating it: a report looks at the machine and leaves it as it was.
    return late::SHGetSpecialFolderPathW(nullptr, path, CSIDL_LOCAL_APPDATA, FALSE) ? path : L"";
}

SimulatorFacts Described(const KnownSimulator& known, const std::wstring& folder)
{
    SimulatorFacts facts;
    facts.name = *known.name ? known.name : GetSimDisplayName(known.platform);
    facts.platform = known.platform;
    facts.gauges = known.gauges;
    facts.folder = folder;
    facts.folderExists = IsFolder(folder);
    if (known.programFile) {
        facts.programFile = known.programFile;
        const std::wstring program = JoinedPath(folder, known.programFile);
        facts.programPresent = facts.folderExists && IsFile(program);
        if (facts.programPresent)
            facts.programKind = ModuleKindOf(ReadPeFile(program));
    }
    for (const wchar_t* community : known.communityFolders)
        facts.communityFolders.push_back(JoinedPath(folder, community));
    for (const wchar_t* official : known.officialFolders)
        facts.packagesConfirmed = facts.packagesConfirmed || (facts.folderExists && IsFolder(JoinedPath(folder, official)));
    return facts;
}

void AddPackagesSimulator(const KnownSimulator& known, std::vector<SimulatorFacts>& found)
{
    const std::wstring base = UserFolderPath(known.userCfgFolder);
    if (base.empty())
        return;
    const std::wstring userCfg = JoinedPath(base, known.userCfgPath);
    std::vector<uint8_t> bytes;
    unsigned long error = 0;
    if (!IsFile(userCfg) || !ReadFirstBytes(userCfg, kMaxUserCfgBytes, bytes, error))
        return;
    const std::wstring folder = InstalledPackagesPath(bytes.data(), bytes.size());
    if (folder.empty())
        return;
    SimulatorFacts facts = Described(known, folder);
    facts.userCfg = userCfg;
    found.push_back(std::move(facts));
}

void AddRecordedSimulator(const KnownSimulator& known, std::vector<SimulatorFacts>& found)
{
    for (const SimRootLocation& location : known.locations) {
        const std::wstring folder = ReadSimRootLocation(location);
        if (folder.empty() || folder == kNoStringFound)
            continue;
        bool seen = false;
        for (SimulatorFacts& simulator : found) {
            if (simulator.userCfg.empty() && SameFolder(simulator.folder, folder)) {
                simulator.recordedIn.push_back(location);
                seen = true;
                break;
            }
        }
        if (seen)
            continue;
        SimulatorFacts facts = Described(known, folder);
        facts.recordedIn.push_back(location);
        found.push_back(std::move(facts));
    }
}
} // namespace

std::vector<SimulatorFacts> FindSimulatorsOnMachine()
{
    std::vector<SimulatorFacts> found;
    for (const KnownSimulator& known : KnownSimulators()) {
        if (known.userCfgPath)
            AddPackagesSimulator(known, found);
        else
            AddRecordedSimulator(known, found);
    }
    return found;
}
