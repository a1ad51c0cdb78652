#pragma once
#include <functional>
#include <string>
#include <vector>

// Where a simulator's installer records its root folder.
enum class RegistryRoot { LocalMachine, CurrentUser };

// Which view of the registry holds the value: the one this 32-bit program sees by default (where
// 32-bit installers write), or the 64-bit one that 64-bit installers write and a 32-bit program must
// ask for by name.
enum class RegistryView { Default, Bits64 };

struct SimRootLocation {
    RegistryRoot root;
    const wchar_t* keyPath;
    const wchar_t* valueName;
    RegistryView view = RegistryView::Default;
};

// The locations of a platform in the order they are tried; empty for an unknown code.
std::vector<SimRootLocation> GetSimRootLocations(int platform);

// Every location where the platform's installers and the tools around it record its folder: the
// ones start-up tries, then the ones other installers and tools read (the simulator's own AppPath
// values, Dovetail's Steam Edition key).
std::vector<SimRootLocation> GetRecordedSimRootLocations(int platform);

// Reads one location, answering the registry sentinel "No string found" when nothing is there.
using RegistryTextReader = std::function<std::wstring(const SimRootLocation&)>;

// A root folder that one location records.
struct SimRootCandidate {
    std::wstring path;
    SimRootLocation location;
};

// Where start-up took the root folder from, for the report.
struct SimRootSource {
    enum class Kind { NotFound, Registry, FolderPicker };
    Kind kind = Kind::NotFound;
    SimRootLocation location{}; // for Registry
};

// Every location of the platform that records a folder, in the order they are tried: start-up's own
// locations, then the others where the simulator is recorded. An empty value records nothing:
// installers that were removed leave such values behind.
std::vector<SimRootCandidate> FindSimRootCandidates(int platform, const RegistryTextReader& read);

// The first location of the platform that records a folder, or the sentinel when none does.
std::wstring LookUpSimRootWith(int platform, const RegistryTextReader& read);
