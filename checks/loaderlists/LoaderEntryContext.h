#pragma once
#include <string>
#include <unordered_set>

#include "checks/common/SupportFacts.h"
#include "checks/modules/RuntimePresence.h"
#include "checks/modules/SimConnectVersions.h"
#include "checks/trust/TrustIndex.h"

// What each loader-list entry is judged against, taken from the other facts once before the lists are
// read: the trust answers by module, the SimConnect versions installed, the runtimes present.
struct LoaderEntryContext {
    LoaderEntryContext() = default;
    // Everything but the loader lists themselves is used.
    explicit LoaderEntryContext(const SupportFacts& facts);

    bool trustRead = false;
    std::wstring trustConfigPath;
    TrustIndex trust;
    SimConnectVersions simConnect;
    RuntimePresence runtimes;
    DotNetFacts dotNet;
    bool simConnectJudged = false; // SimConnect.dll is left to the SimConnect rules
    // The file names, folded, of the modules the simulator crashed in lately: whose they are is noted.
    std::unordered_set<std::wstring> crashedModules;
};
