#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <tuple>
#include <unordered_map>
#include <ostream>
#include <string>
#include <vector>

#include "triage/ProblemSignatures.h"
#include "triage/TriageReport.h"

// Where a report was found: the file's path as found under the path given, and the report's place in it from 1.
struct ReportPlace {
    std::string path;
    uint64_t report = 0;
};

// Counts of one name (a simulator, a title, a Windows version).
struct NameTally {
    uint64_t reports = 0;
    uint64_t problems = 0;
};

// Counts by name, looked up by any text of the name.
using NameTable = std::map<std::string, NameTally, std::less<>>;

// A report as the page lists it.
struct ListedReport {
    std::string sortable; // its creation time as ordered text; empty when unknown
    uint64_t met = 0;     // how many reports were added before it: of two of one time, the first met comes first
    ReportPlace place;
    TriageReport report;
};

// The days the reports are ranked in, first to last, each counted from 1970-01-01 (CreatedDate), and whether
// they were chosen on the command line (--since, --until): then only the reports of those days are counted and
// written, the others counted apart; else every report is, and the period is the last 7 days up to the newest
// report's.
struct TriagePeriod {
    long long first = 0;
    long long last = -1; // before first: no dated report to rank
    bool chosen = false;
    long long Days() const { return last - first + 1; }
    bool Holds(long long day) const { return day >= first && day <= last; }
};

// What is known of a kind or a signature in the period, and before it.
struct RankTally {
    size_t kind = kKindSlots; // a signature's kind; kKindSlots for the signatures past the cap
    uint64_t reports = 0;     // reports of the period naming it
    uint64_t problems = 0;
    uint64_t reportsBefore = 0; // reports of the period of the same length before it
    long long firstDay = std::numeric_limits<long long>::max(); // none met with a date
    std::vector<std::string> versions; // the Tarvik versions of the period's reports naming it, the first few
    uint64_t moreVersions = 0;

    static constexpr size_t kVersionsKept = 4;
};

// What the reports read add up to. Its memory grows with the names met, never with the reports: each table
// keeps kMaxNames names and counts the rest as "(other names)", and the page's list its newest kListed reports.
class TriageSummary {
public:
    static constexpr size_t kMaxNames = 1000;
    static constexpr size_t kListed = 500;
    // Signatures kept, and rows of the kind by simulator by title table: the rest are counted together.
    static constexpr size_t kMaxSignatures = 10000;
    static constexpr size_t kMaxCrossRows = 10000;
    // A listed report keeps its sentences up to this many bytes, the rest counted by kind as the report's own
    // "... and N more like these" are: the page's list stays bounded whatever the reports hold.
    static constexpr size_t kListedTextBudget = size_t{16} * 1024;

    void AddFile(bool heldReports) { heldReports ? ++m_filesWithReports : ++m_filesSkipped; }
    void AddUnreadableFile() { ++m_filesUnreadable; }
    void AddUnlistedFolders(uint64_t folders) { m_foldersUnlisted += folders; }
    void AddLinesCut(uint64_t lines) { AddSaturating(m_linesCut, lines); }
    // Set before the reports are added.
    void SetPeriod(const TriagePeriod& period) { m_period = period; }
    const TriagePeriod& Period() const { return m_period; }
    // Whether a report is counted and written: any report when no period was chosen, else those of the period.
    bool Chooses(const TriageReport& report) const;
    // One report, met at `places` places, the first of them `firstPlace` (every place after it is a duplicate),
    // its problems grouped by signature. Every report read is added, of the period or not.
    void AddReport(const TriageReport& report, const std::vector<SignatureGroup>& groups, const ReportPlace& firstPlace,
                   size_t places);
    void AddReport(const TriageReport& report, const ReportPlace& firstPlace, size_t places);

    uint64_t FilesWithReports() const { return m_filesWithReports; }
    uint64_t FilesSkipped() const { return m_filesSkipped; }
    uint64_t FilesUnreadable() const { return m_filesUnreadable; }
    uint64_t FoldersUnlisted() const { return m_foldersUnlisted; }
    uint64_t LinesCut() const { return m_linesCut; }
    uint64_t Undated() const { return m_undated; }
    uint64_t Reports() const { return m_reports; }
    // Reports counted: every report, or those of a period chosen.
    uint64_t Chosen() const { return m_chosen; }
    uint64_t OutsideBefore() const { return m_outsideBefore; }
    uint64_t OutsideAfter() const { return m_outsideAfter; }
    uint64_t InPeriod() const { return m_inPeriod; }
    uint64_t BeforePeriod() const { return m_beforePeriod; }
    // Kinds by reports of the period naming them, then problems; each kind's slot once.
    std::vector<std::pair<size_t, const RankTally*>> KindsRanked() const;
    // Signatures by reports of the period naming them, then problems, then their text.
    std::vector<std::pair<std::string_view, const RankTally*>> SignaturesRanked() const;
    // Of those, the signatures never met before the period, and those whose reports rose most against the period
    // before it (the new ones left to their own list).
    std::vector<std::pair<std::string_view, const RankTally*>> NewSignatures() const;
    std::vector<std::pair<std::string_view, const RankTally*>> RisingSignatures() const;
    // Reports of the period by kind, simulator and title, most first.
    struct CrossRow {
        std::string kind;
        std::string simulator;
        std::string title;
        uint64_t reports = 0;
    };
    std::vector<CrossRow> KindsBySimulatorAndTitle() const;
    uint64_t Duplicates() const { return m_duplicates; }
    uint64_t ReportsWithoutProblems() const { return m_withoutProblems; }
    uint64_t ByStatus(ReportStatus status) const { return m_byStatus[static_cast<size_t>(status)]; }
    const std::array<uint64_t, kKindSlots>& ByKind() const { return m_byKind; }
    const NameTable& BySimulator() const { return m_bySimulator; }
    const NameTable& ByTitle() const { return m_byTitle; }
    const NameTable& ByWindows() const { return m_byWindows; }
    const std::map<std::string, uint64_t>& ByWeek() const { return m_byWeek; }
    // The newest reports first, those of one time in the order they were met; those without a date of creation
    // after them.
    std::vector<ListedReport> Newest() const;
    uint64_t NotListed() const { return m_chosen - m_listed.size(); }

    void WriteTerminal(std::ostream& out) const;
    // The period, the new and rising signatures, the kinds and signatures ranked, and the kind by simulator by
    // title table, as the terminal shows them.
    void WriteRanking(std::ostream& out) const;

private:
    static void Tally(NameTable& table, const std::optional<std::string>& name,
                      uint64_t problems);
    void Rank(RankTally& tally, const TriageReport& report, uint64_t problems, bool inPeriod, bool before);

    uint64_t m_filesWithReports = 0;
    uint64_t m_filesSkipped = 0;
    uint64_t m_filesUnreadable = 0;
    uint64_t m_foldersUnlisted = 0;
    uint64_t m_linesCut = 0;
    uint64_t m_undated = 0;
    uint64_t m_reports = 0;
    uint64_t m_duplicates = 0;
    uint64_t m_withoutProblems = 0;
    std::array<uint64_t, kStatusCount> m_byStatus = {};
    std::array<uint64_t, kKindSlots> m_byKind = {};
    NameTable m_bySimulator;
    NameTable m_byTitle;
    NameTable m_byWindows;
    std::map<std::string, uint64_t> m_byWeek;
    std::vector<ListedReport> m_listed; // a heap, the oldest on top

    TriagePeriod m_period;
    uint64_t m_chosen = 0;
    uint64_t m_outsideBefore = 0;
    uint64_t m_outsideAfter = 0;
    uint64_t m_inPeriod = 0;
    uint64_t m_beforePeriod = 0;
    std::array<RankTally, kKindSlots> m_kinds;
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    std::unordered_map<std::string, RankTally, TextHash, std::equal_to<>> m_signatures;
    std::map<std::tuple<size_t, std::string, std::string>, uint64_t> m_cross;
    uint64_t m_crossOther = 0;
    std::vector<SignatureGroup> m_groups; // a report's, when they are not given
    std::vector<size_t> m_scratch;
};

inline constexpr const char* kOtherSignatures = "(other signatures)";

// "2026-06-16 to 2026-06-22 (the last 7 days up to the newest report)", or why there is none.
std::string PeriodHeading(const TriagePeriod& period);

// The name a table shows for an absent value.
inline constexpr const char* kNoName = "(not given)";
inline constexpr const char* kOtherNames = "(other names)";
