#pragma once
#include <vector>

#include "sim/SimRootLocations.h"

// Every simulator a customer may keep beside the four of the platform dialog, what each records of
// where it is installed, and what kind of gauges it can load.

// What in-process gauges and modules a simulator loads.
enum class NativeGauges {
    Bits32, // a 32-bit program: the 32-bit gauges the titles are made of
    Bits64, // a 64-bit program (Prepar3D v4 and later): 64-bit ones only
    None,   // no native gauge of any bitness: in-process code is WebAssembly (the 2020 and 2024 simulators)
};

// The user folders a UserCfg.opt lies under.
enum class UserFolder { None, LocalAppData, RoamingAppData };

struct KnownSimulator {
    const wchar_t* name;        // with its edition; empty for the platform dialog's, named by their code
    int platform;               // the platform dialog's code; SimPlatformNone for the others
    const wchar_t* programFile; // in its folder; null where nothing records the program's folder
    NativeGauges gauges;
    // The registry values recording its folder, read in this order.
    std::vector<SimRootLocation> locations;
    // The simulators that record only a packages folder, in the InstalledPackagesPath line of a
    // UserCfg.opt at userCfgPath below userCfgFolder.
    UserFolder userCfgFolder = UserFolder::None;
    const wchar_t* userCfgPath = nullptr;
    // Folders below the packages folder: any one of officialFolders shows the simulator installed its
    // own packages there; communityFolders are where add-ons are put.
    std::vector<const wchar_t*> officialFolders = {};
    std::vector<const wchar_t*> communityFolders = {};
};

// The table, oldest simulator first.
const std::vector<KnownSimulator>& KnownSimulators();
