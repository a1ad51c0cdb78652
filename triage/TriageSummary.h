#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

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

// What the reports read add up to. Its memory grows with the names met, never with the reports: each table
// keeps kMaxNames names and counts the rest as "(other names)", and the page's list its newest kListed reports.
class TriageSummary {
public:
    static constexpr size_t kMaxNames = 1000;
    static constexpr size_t kListed = 500;
    // A listed report keeps its sentences up to this many bytes, the rest counted by kind as the report's own
    // "... and N more like these" are: the page's list stays bounded whatever the reports hold.
    static constexpr size_t kListedTextBudget = size_t{16} * 1024;

    void AddFile(bool heldReports) { heldReports ? ++m_filesWithReports : ++m_filesSkipped; }
    void AddUnreadableFile() { ++m_filesUnreadable; }
    void AddUnlistedFolders(uint64_t folders) { m_foldersUnlisted += folders; }
    void AddLinesCut(uint64_t lines) { AddSaturating(m_linesCut, lines); }
    // One report, met at `places` places, the first of them `firstPlace` (every place after it is a duplicate).
    void AddReport(const TriageReport& report, const ReportPlace& firstPlace, size_t places);

    uint64_t FilesWithReports() const { return m_filesWithReports; }
    uint64_t FilesSkipped() const { return m_filesSkipped; }
    uint64_t FilesUnreadable() const { return m_filesUnreadable; }
    uint64_t FoldersUnlisted() const { return m_foldersUnlisted; }
    uint64_t LinesCut() const { return m_linesCut; }
    uint64_t Undated() const { return m_undated; }
    uint64_t Reports() const { return m_reports; }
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
    uint64_t NotListed() const { return m_reports - m_listed.size(); }

    void WriteTerminal(std::ostream& out) const;

private:
    static void Tally(NameTable& table, const std::optional<std::string>& name,
                      uint64_t problems);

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
};

// The name a table shows for an absent value.
inline constexpr const char* kNoName = "(not given)";
inline constexpr const char* kOtherNames = "(other names)";
