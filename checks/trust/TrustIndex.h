#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "checks/common/SupportFacts.h"

// One line of the [Trusted] section: the simulator asked once whether to run a module and wrote
// the answer as "<module path>.<signature>=<value>". The file is read as editors and installers leave it:
// lines end at CR LF, LF or CR alone; the section may stand anywhere, its header in any case; lines that
// begin with ";" are comments; module paths are compared in any letter case.
struct TrustedModule {
    std::wstring modulePath;
    std::wstring value;
};

// One line of the configuration file, without its line end, as the [Trusted] reading takes it: a section
// header (and whether it opens [Trusted]), an answer "<module path>.<signature>=<value>", or anything else.
// Every character it decides on is ASCII, so a line of 8-bit text read byte for byte is judged alike.
struct ConfigLine {
    enum class Kind { Other, Section, Answer };
    Kind kind = Kind::Other;
    bool opensTrusted = false;
    std::wstring_view module;
    std::wstring_view value;
};
ConfigLine ReadConfigLine(std::wstring_view line);

std::vector<TrustedModule> ReadTrustedSection(std::wstring_view configText);

// What the [Trusted] section says of one module: the answer of its first line, and how many lines name it.
// The simulator writes a line for each version of a module it asked about, the version told by the
// signature after the path; which line it takes for the file on disk is not known (the signature cannot be
// worked out here), so the first line, as a search from the top finds it, counts.
struct TrustAnswer {
    std::wstring value;
    size_t lines = 0;
};

// The [Trusted] answers by module path, read once, so that each module is looked up in constant time
// however long the section is.
class TrustIndex {
public:
    TrustIndex() = default;
    explicit TrustIndex(std::wstring_view configText);
    // The answer remembered for a module path already folded with FoldCase; null when never asked.
    const TrustAnswer* Find(const std::wstring& foldedPath) const;

private:
    std::unordered_map<std::wstring, TrustAnswer> m_answers;
};

// A module's detail line: "  {path}: {meaning}", and for a module named on several lines which one counts.
std::wstring TrustLine(const std::wstring& path, const TrustAnswer* answer);

// What a remembered answer means: 1 and 2 are trusted, -1 and -2 never to be loaded.
std::wstring TrustMeaning(const std::wstring& value);
bool IsMistrusted(const std::wstring& value);

// How much of the configuration file is read for its [Trusted] section: far more than any real one
// holds (a few kilobytes), and bounded so that a runaway file cannot take the memory.
inline constexpr unsigned long long kTrustReadBytes = 16ull << 20;

// The simulator's configuration file under the roaming folder; null for FS2004.
const wchar_t* SimConfigFile(int platform);
