#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "checks/common/SupportFacts.h"

// One line of the [Trusted] section: the simulator asked once whether to run a module and wrote
// the answer as "<module path>.<signature>=<value>".
struct TrustedModule {
    std::wstring modulePath;
    std::wstring value;
};

std::vector<TrustedModule> ReadTrustedSection(std::wstring_view configText);

// The [Trusted] answers by module path, read once, so that each module is looked up in constant time
// however long the section is. The first line for a module wins, as a search from the top finds it.
class TrustIndex {
public:
    TrustIndex() = default;
    explicit TrustIndex(std::wstring_view configText);
    // The answer remembered for a module path already folded with FoldCase; null when never asked.
    const std::wstring* Find(const std::wstring& foldedPath) const;

private:
    std::unordered_map<std::wstring, std::wstring> m_answers;
};

// What a remembered answer means: 1 and 2 are trusted, -1 and -2 never to be loaded.
std::wstring TrustMeaning(const std::wstring& value);
bool IsMistrusted(const std::wstring& value);

// How much of the configuration file is read for its [Trusted] section: far more than any real one
// holds (a few kilobytes), and bounded so that a runaway file cannot take the memory.
inline constexpr unsigned long long kTrustReadBytes = 16ull << 20;

// The simulator's configuration file under the roaming folder; null for FS2004.
const wchar_t* SimConfigFile(int platform);
