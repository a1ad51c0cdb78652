#pragma once
#include <functional>
#include <string>
#include <vector>

// Where a simulator's installer records its root folder.
enum class RegistryRoot { LocalMachine, CurrentUser };

struct SimRootLocation {
    RegistryRoot root;
    const wchar_t* keyPath;
    const wchar_t* valueName;
};

// The locations of a platform in the order they are tried; empty for an unknown code.
std::vector<SimRootLocation> GetSimRootLocations(int platform);

// Reads one location, answering the registry sentinel "No string found" when nothing is there.
using RegistryTextReader = std::function<std::wstring(const SimRootLocation&)>;

// The first location of the platform that answers, or the sentinel when none does.
std::wstring LookUpSimRootWith(int platform, const RegistryTextReader& read);
