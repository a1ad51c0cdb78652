#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checks/common/ProblemList.h"
#include "triage/CreatedDate.h"

// Damaged: a report holding a number that Tarvik could not have written (a count with a sign, a leading zero or
// beyond what a 32-bit count holds); its problems are still read and counted.
enum class ReportStatus { Complete, Truncated, NoSupportChecks, Damaged };
inline constexpr size_t kStatusCount = 4;

// "complete", "truncated", "no-support-checks" or "damaged".
const char* StatusName(ReportStatus status);

// The slot of problems whose sentence no pattern fits, after the kinds'.
inline constexpr size_t kUnknownKind = kProblemKindCount;
inline constexpr size_t kKindSlots = kProblemKindCount + 1;

// The id a kind slot is written under: the kind's id, or "unknown".
const char* KindSlotId(size_t slot);

// Adds to a count without wrapping: a sum past the largest value stays there.
inline void AddSaturating(uint64_t& total, uint64_t added)
{
    total = added > ~uint64_t{0} - total ? ~uint64_t{0} : total + added;
}

struct ShownProblem {
    size_t kind = kUnknownKind;
    std::string sentence;
    std::string signature; // ProblemSignatures

    bool operator==(const ShownProblem&) const = default;
};

// What support wants of one report, its texts in UTF-8 as the report wrote them.
struct TriageReport {
    ReportStatus status = ReportStatus::NoSupportChecks;
    std::optional<std::string> created;
    std::optional<CreatedDate> date; // created, read as a date where it is one
    std::optional<std::string> windows;
    std::optional<std::string> simulator;
    std::optional<std::string> title;
    std::optional<std::string> version;
    std::optional<uint64_t> problemsFound;
    std::vector<ShownProblem> problems;
    std::array<uint64_t, kKindSlots> counts = {};
    std::vector<std::string> repairs;

    uint64_t CountedProblems() const;
};

// The report's text read the same way whatever its file's encoding and line ends; two copies of one
// report have the same identity.
struct ReportIdentity {
    uint64_t first = 0;
    uint64_t second = 0;
    bool operator==(const ReportIdentity&) const = default;
};

// A report in bytes and back, so that reports can wait on disk until every file is read. A report read into
// again keeps its texts' memory.
void AppendSerialized(const TriageReport& report, std::string& bytes);
bool Deserialize(std::string_view bytes, TriageReport& report);
