#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "triage/SentenceKinds.h"
#include "triage/TriageReport.h"

// A problem's signature: its kind's id, ": " and the thing it is about as support names it, the same on every
// customer's machine ("entry-file-missing: Harrowmere loader (loader.exe)"). It is drawn from the values of the
// sentence's own pattern, each kind choosing its own: an add-on entry's name and its module's file name, a gauge's
// file name and its title, a title and the simulator it is in, a runtime and its year. Paths are cut to their
// file name, so that a customer's drive, profile and folders never enter one; values that belong to one machine
// (an account, a size, a line number, a computer's name) are left out. A kind whose sentences name nothing more
// has its id alone.
void AppendProblemSignature(const SentenceKinds::Match& match, std::string& signature);
std::string ProblemSignature(const SentenceKinds::Match& match);

// A sentence no pattern fits, of a later version.
inline constexpr std::string_view kUnknownSignature = "unknown";
// What stands for a kind's problems counted but not shown ("... and N more like these", or sentences past a
// report's budget): "<kind>: (not shown)", so that no signature is invented for them.
std::string_view NotShownSignature(size_t kindSlot);

// A report's problems by signature: how many of its problems each names and the first sentence naming it (none
// for those not shown).
struct SignatureGroup {
    size_t kind = 0;
    std::string_view signature;
    uint64_t count = 0;
    const std::string* sentence = nullptr;
};
// The report's groups, its shown problems' in the order first met, each kind's problems not shown after the
// kind's last sentence; their counts add up to every problem the report counts. The views point into the report.
// scratch keeps its memory from report to report.
void GroupBySignature(const TriageReport& report, std::vector<SignatureGroup>& groups, std::vector<size_t>& scratch);
// A signature is cut to this many bytes, between two characters, whatever its values hold.
inline constexpr size_t kLongestSignature = 256;
