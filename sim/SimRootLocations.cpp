#include "sim/SimRootLocations.h"

#include "core/RegistrySentinel.h"
#include "core/SimPlatform.h"

std::vector<SimRootLocation> GetSimRootLocations(int platform)
{
    // Key paths are spelled exactly as each installer writes them, capitals and blanks included.
    switch (platform) {
    case SimPlatformFS2004:
        return {
            {RegistryRoot::LocalMachine, L"Software\\Microsoft\\Microsoft Games\\Flight Simulator\\9.0", L"EXE Path"}};
    case SimPlatformFSX:
        return {{RegistryRoot::LocalMachine, L"Software\\Microsoft\\Microsoft Games\\Flight Simulator\\10.0",
                 L"SetupPath"}};
    case SimPlatformFSXSE:
        return {{RegistryRoot::CurrentUser,
                 L"Software\\Microsoft\\Microsoft Games\\Flight Simulator - Steam Edition\\10.0", L"SetupPath"},
                {RegistryRoot::LocalMachine, L"SOFTWARE\\DovetailGames\\FSX", L"Install_Path"}};
    case SimPlatformPrepar3Dv2:
        return {{RegistryRoot::LocalMachine, L"Software\\Lockheed Martin\\Prepar3D v2", L"SetupPath"},
                {RegistryRoot::CurrentUser, L"Software\\LockheedMartin\\Prepar3D", L"SetupPath"},
                {RegistryRoot::CurrentUser, L"Software\\LockheedMartin\\Prepar3D", L"AppPath"}};
    default:
        return {};
    }
}

std::vector<SimRootLocation> GetRecordedSimRootLocations(int platform)
{
    std::vector<SimRootLocation> locations = GetSimRootLocations(platform);
    switch (platform) {
    case SimPlatformFSX:
        locations.push_back(
            {RegistryRoot::CurrentUser, L"Software\\Microsoft\\Microsoft Games\\Flight Simulator\\10.0", L"AppPath"});
        break;
    case SimPlatformFSXSE:
        locations.push_back({RegistryRoot::CurrentUser,
                             L"Software\\Microsoft\\Microsoft Games\\Flight Simulator - Steam Edition\\10.0",
                             L"AppPath"});
        locations.push_back({RegistryRoot::LocalMachine, L"SOFTWARE\\Dovetail Games\\FSX\\10.0", L"Install_Path"});
        break;
    case SimPlatformPrepar3Dv2:
        locations.push_back({RegistryRoot::CurrentUser, L"Software\\Lockheed Martin\\Prepar3D v2", L"AppPath"});
        break;
    default:
        break;
    }
    return locations;
}

namespace {
bool RecordsFolder(const std::wstring& text)
{
    return !text.empty() && text != kNoStringFound;
}
} // namespace

std::vector<SimRootCandidate> FindSimRootCandidates(int platform, const RegistryTextReader& read)
{
    std::vector<SimRootCandidate> candidates;
    // Start-up's own locations first, in their order; then the ones other installers and tools read,
    // so that a simulator recorded only there is still found before the user is asked to browse.
    for (const SimRootLocation& location : GetRecordedSimRootLocations(platform)) {
        std::wstring text = read(location);
        if (RecordsFolder(text))
            candidates.push_back({std::move(text), location});
    }
    return candidates;
}

std::wstring LookUpSimRootWith(int platform, const RegistryTextReader& read)
{
    for (const SimRootLocation& location : GetSimRootLocations(platform)) {
        std::wstring text = read(location);
        if (RecordsFolder(text))
            return text;
    }
    return kNoStringFound;
}
