#include "sim/KnownSimulators.h"

#include <string_view>

#include "core/SimPlatform.h"

namespace {
KnownSimulator Prepar3D(const wchar_t* name, const wchar_t* userKey, NativeGauges gauges,
                        const wchar_t* machineKey = nullptr)
{
    KnownSimulator simulator{name, SimPlatformNone, L"Prepar3D.exe", gauges, {}};
    // From v3 on each version records itself per user; v4 and later, 64-bit programs installed by
    // 64-bit installers, also for the machine in the 64-bit view.
    simulator.locations.push_back({RegistryRoot::CurrentUser, userKey, L"AppPath"});
    if (machineKey)
        simulator.locations.push_back({RegistryRoot::LocalMachine, machineKey, L"SetupPath", RegistryView::Bits64});
    return simulator;
}

KnownSimulator Packages(const wchar_t* name, UserFolder folder, const wchar_t* userCfgPath,
                        std::vector<const wchar_t*> official, std::vector<const wchar_t*> community)
{
    KnownSimulator simulator{name, SimPlatformNone, nullptr, NativeGauges::None, {}};
    simulator.userCfgFolder = folder;
    simulator.userCfgPath = userCfgPath;
    simulator.officialFolders = std::move(official);
    simulator.communityFolders = std::move(community);
    return simulator;
}

std::vector<KnownSimulator> MakeTable()
{
    std::vector<KnownSimulator> table;
    const struct {
        int platform;
        const wchar_t* program;
    } dialogs[] = {{SimPlatformFS2004, L"fs9.exe"},
                   {SimPlatformFSX, L"fsx.exe"},
                   {SimPlatformFSXSE, L"fsx.exe"},
                   {SimPlatformPrepar3Dv2, L"Prepar3D.exe"}};
    // The first Prepar3D records itself under a key without the blank, which Prepar3D v2's start-up
    // falls back on: here that key names the first Prepar3D, and Prepar3D v2 keeps its own.
    const wchar_t* const firstPrepar3DKey = L"Software\\LockheedMartin\\Prepar3D";
    for (const auto& dialog : dialogs) {
        std::vector<SimRootLocation> locations;
        for (const SimRootLocation& location : GetRecordedSimRootLocations(dialog.platform))
            if (std::wstring_view(location.keyPath) != firstPrepar3DKey)
                locations.push_back(location);
        table.push_back({L"", dialog.platform, dialog.program, NativeGauges::Bits32, std::move(locations)});
        if (dialog.platform == SimPlatformFSXSE)
            table.push_back({L"Lockheed Martin Prepar3D v1",
                             SimPlatformNone,
                             L"Prepar3D.exe",
                             NativeGauges::Bits32,
                             {{RegistryRoot::CurrentUser, firstPrepar3DKey, L"SetupPath"},
                              {RegistryRoot::CurrentUser, firstPrepar3DKey, L"AppPath"}}});
    }
    table.push_back(
        Prepar3D(L"Lockheed Martin Prepar3D v3", L"Software\\Lockheed Martin\\Prepar3D v3", NativeGauges::Bits32));
    table.push_back(Prepar3D(L"Lockheed Martin Prepar3D v4", L"Software\\Lockheed Martin\\Prepar3D v4",
                             NativeGauges::Bits64, L"SOFTWARE\\Lockheed Martin\\Prepar3D v4"));
    table.push_back(Prepar3D(L"Lockheed Martin Prepar3D v5", L"Software\\Lockheed Martin\\Prepar3D v5",
                             NativeGauges::Bits64, L"SOFTWARE\\Lockheed Martin\\Prepar3D v5"));
    table.push_back(Prepar3D(L"Lockheed Martin Prepar3D v6", L"Software\\Lockheed Martin\\Prepar3D v6",
                             NativeGauges::Bits64, L"SOFTWARE\\Lockheed Martin\\Prepar3D v6"));
    // The 2020 simulator's own packages lie under Official\OneStore or Official\Steam, whichever store
    // sold it; the 2024 one keeps its own beside the 2020 ones it can use.
    const std::vector<const wchar_t*> official2020 = {L"Official\\OneStore", L"Official\\Steam"};
    table.push_back(Packages(L"Microsoft Flight Simulator 2020 (Microsoft Store)", UserFolder::LocalAppData,
                             L"Packages\\Microsoft.FlightSimulator_8wekyb3d8bbwe\\LocalCache\\UserCfg.opt",
                             official2020, {L"Community"}));
    table.push_back(Packages(L"Microsoft Flight Simulator 2020 (Steam)", UserFolder::RoamingAppData,
                             L"Microsoft Flight Simulator\\UserCfg.opt", official2020, {L"Community"}));
    table.push_back(Packages(L"Microsoft Flight Simulator 2020 (boxed)", UserFolder::LocalAppData,
                             L"MSFSPackages\\UserCfg.opt", official2020, {L"Community"}));
    table.push_back(Packages(L"Microsoft Flight Simulator 2024 (Microsoft Store)", UserFolder::LocalAppData,
                             L"Packages\\Microsoft.Limitless_8wekyb3d8bbwe\\LocalCache\\UserCfg.opt",
                             {L"Official2024", L"Community2024"}, {L"Community", L"Community2024"}));
    table.push_back(Packages(L"Microsoft Flight Simulator 2024 (Steam)", UserFolder::RoamingAppData,
                             L"Microsoft Flight Simulator 2024\\UserCfg.opt", {L"Official2024", L"Community2024"},
                             {L"Community", L"Community2024"}));
    return table;
}
} // namespace

const std::vector<KnownSimulator>& KnownSimulators()
{
    static const std::vector<KnownSimulator> table = MakeTable();
    return table;
}
