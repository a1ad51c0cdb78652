#include "triage/TriageSummary.h"

#include <algorithm>

#include "triage/OutsideText.h"

namespace {
// Whether a report comes before another in the list: newer first, then the first met; a report without a date
// after every dated one.
bool ListedBefore(std::string_view aSortable, uint64_t aMet, std::string_view bSortable, uint64_t bMet)
{
    if (aSortable.empty() != bSortable.empty())
        return !aSortable.empty();
    if (aSortable != bSortable)
        return aSortable > bSortable;
    return aMet < bMet;
}

bool NewerFirst(const ListedReport& a, const ListedReport& b)
{
    return ListedBefore(a.sortable, a.met, b.sortable, b.met);
}

std::vector<std::pair<std::string, NameTally>> MostFirst(const NameTable& table)
{
    std::vector<std::pair<std::string, NameTally>> rows(table.begin(), table.end());
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return a.second.problems != b.second.problems ? a.second.problems > b.second.problems
                                                      : a.second.reports > b.second.reports;
    });
    return rows;
}

void WriteTable(std::ostream& out, const char* heading, const NameTable& table)
{
    out << heading << ":\n";
    for (const auto& [name, tally] : MostFirst(table))
        out << "  " << TerminalText(name) << ": " << tally.reports << (tally.reports == 1 ? " report, " : " reports, ")
            << tally.problems << (tally.problems == 1 ? " problem\n" : " problems\n");
    if (table.empty())
        out << "  none\n";
}
} // namespace

void TriageSummary::Tally(NameTable& table, const std::optional<std::string>& name,
                          uint64_t problems)
{
    const std::string_view key = name ? std::string_view(*name) : std::string_view(kNoName);
    auto found = table.find(key);
    if (found == table.end())
        found = table.size() < kMaxNames ? table.emplace(std::string(key), NameTally()).first
                                         : table.emplace(kOtherNames, NameTally()).first;
    ++found->second.reports;
    AddSaturating(found->second.problems, problems);
}

void TriageSummary::AddReport(const TriageReport& report, const ReportPlace& firstPlace, size_t places)
{
    ++m_reports;
    m_duplicates += places - 1;
    ++m_byStatus[static_cast<size_t>(report.status)];
    for (size_t kind = 0; kind < kKindSlots; ++kind)
        AddSaturating(m_byKind[kind], report.counts[kind]);
    const uint64_t problems = report.CountedProblems();
    if (problems == 0 && (report.status == ReportStatus::Complete || report.status == ReportStatus::Truncated))
        ++m_withoutProblems;
    Tally(m_bySimulator, report.simulator, problems);
    Tally(m_byTitle, report.title, problems);
    Tally(m_byWindows, report.windows, problems);
    const std::optional<CreatedDate>& date = report.date;
    if (date)
        ++m_byWeek[date->week];
    else
        ++m_undated;
    // Listed while the list has room, then only where newer than the oldest listed.
    const std::string_view sortable = date ? std::string_view(date->iso) : std::string_view();
    if (m_listed.size() == kListed &&
        !ListedBefore(sortable, m_reports - 1, m_listed.front().sortable, m_listed.front().met))
        return;
    // Once the list is full, the oldest listed gives up its place, and its memory, to this one.
    if (m_listed.size() == kListed)
        std::pop_heap(m_listed.begin(), m_listed.end(), NewerFirst);
    else
        m_listed.emplace_back();
    ListedReport& listed = m_listed.back();
    listed.sortable = sortable;
    listed.met = m_reports - 1;
    listed.place = firstPlace;
    listed.report = report;
    // Its sentences past the budget are left to the counts, which show them as "... and N more like these".
    size_t kept = 0;
    std::vector<ShownProblem>& sentences = listed.report.problems;
    const auto over = std::find_if(sentences.begin(), sentences.end(), [&](const ShownProblem& problem) {
        kept += problem.sentence.size();
        return kept > kListedTextBudget;
    });
    sentences.erase(over, sentences.end());
    std::vector<std::string>& repairs = listed.report.repairs;
    kept = 0;
    repairs.erase(std::find_if(repairs.begin(), repairs.end(),
                               [&](const std::string& line) {
                                   kept += line.size();
                                   return kept > kListedTextBudget;
                               }),
                  repairs.end());
    std::push_heap(m_listed.begin(), m_listed.end(), NewerFirst);
}

std::vector<ListedReport> TriageSummary::Newest() const
{
    std::vector<ListedReport> newest = m_listed;
    std::stable_sort(newest.begin(), newest.end(), NewerFirst);
    return newest;
}

void TriageSummary::WriteTerminal(std::ostream& out) const
{
    out << "Reports read: " << m_reports << " (" << m_duplicates
        << (m_duplicates == 1 ? " duplicate met again, in " : " duplicates met again, in ") << m_filesWithReports
        << (m_filesWithReports == 1 ? " file)\n" : " files)\n");
    out << "Files skipped, holding no report: " << m_filesSkipped << "\n";
    if (m_filesUnreadable)
        out << "Files that could not be read: " << m_filesUnreadable << "\n";
    if (m_foldersUnlisted)
        out << "Folders that could not be listed: " << m_foldersUnlisted << "\n";
    if (m_linesCut)
        out << "Lines cut, longer than any report writes: " << m_linesCut << "\n";
    out << "By status: complete " << ByStatus(ReportStatus::Complete) << ", truncated "
        << ByStatus(ReportStatus::Truncated) << ", no-support-checks " << ByStatus(ReportStatus::NoSupportChecks)
        << ", damaged " << ByStatus(ReportStatus::Damaged) << "\n";
    out << "Reports without a date: " << m_undated << "\n";
    out << "Reports with no problem: " << m_withoutProblems << "\n";
    out << "Problems by kind:\n";
    std::vector<size_t> kinds;
    for (size_t kind = 0; kind < kKindSlots; ++kind)
        if (m_byKind[kind])
            kinds.push_back(kind);
    std::stable_sort(kinds.begin(), kinds.end(), [&](size_t a, size_t b) { return m_byKind[a] > m_byKind[b]; });
    for (size_t kind : kinds)
        out << "  " << KindSlotId(kind) << ": " << m_byKind[kind] << "\n";
    if (kinds.empty())
        out << "  none\n";
    WriteTable(out, "By simulator", m_bySimulator);
    WriteTable(out, "By title", m_byTitle);
    WriteTable(out, "By Windows version", m_byWindows);
}
