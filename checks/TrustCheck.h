#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "checks/SupportFacts.h"

// One line of the [Trusted] section: the simulator asked once whether to run a module and wrote
// the answer as "<module path>.<signature>=<value>".
struct TrustedModule {
    std::wstring modulePath;
    std::wstring value;
};

std::vector<TrustedModule> ReadTrustedSection(std::wstring_view configText);

// What a remembered answer means: 1 and 2 are trusted, -1 and -2 never to be loaded.
std::wstring TrustMeaning(const std::wstring& value);
bool IsMistrusted(const std::wstring& value);

// The simulator's configuration file under the roaming folder; null for FS2004.
const wchar_t* SimConfigFile(int platform);

// The remembered answer for every module of dll.xml and exe.xml; a module told never to load is a
// problem.
void CheckTrust(const SupportFacts& facts, SupportFindings& findings);
