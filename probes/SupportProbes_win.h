#pragma once
#include <atomic>
#include <string>
#include <vector>

#include "checks/common/SupportFacts.h"

// What the support checks are asked about: the simulator, how it was found, the title's gauge files,
// the folder the report goes to, and the title with its folders.
struct SupportSubject {
    int platform = 0;
    std::wstring simPath;
    SimRootSource rootSource;
    std::vector<std::wstring> gaugeFiles;
    std::wstring reportFolder;
    std::wstring titleName;
    std::vector<std::wstring> titleFolders; // relative to the simulator folder
    int title = 0; // the title's index in the catalogue, to look for it in the other simulators' folders
};

// Gathers the facts from this machine. Nothing here fails the report: what cannot be learned is
// recorded with its reason. A stop asked through stop ends the gathering early; the facts are then
// incomplete, and the report leaves the section out.
SupportFacts GatherSupportFacts(const SupportSubject& subject, const std::atomic<bool>& stop);

// The simulator's configuration file (fsx.cfg, fsx_se.cfg, Prepar3D.cfg), its first kTrustReadBytes: as
// UTF-16 (little- or big-endian) after its byte-order mark, as UTF-8 after its own, else in the Windows code
// page 1252 the simulators write it in.
TrustFacts ReadTrust(int platform);
