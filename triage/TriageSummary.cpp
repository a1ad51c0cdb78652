/*
 * Tallies triage reports into a summary and writes it to the terminal. Each unique report goes
 * through AddReport once, in the order reports are met, and the summary's period must already be
 * set, because every count below depends on it. Dated reports feed the ranking tallies (kinds,
 * signatures, the kind-by-simulator-by-title rows) whatever the choice of days. Only chosen
 * reports feed the status, kind, name and week counts and the bounded heap of newest reports. The
 * writers sort these tallies only when they print, and the name, signature and cross tables each
 * stop growing at a cap, putting the rest in one bucket.
 */
#include "triage/TriageSummary.h"

#include <algorithm>
#include <cstdio>

#include "core/Utf8.h"
#include "triage/CreatedDate.h"
#include "triage/OutsideText.h"

namespace {
// Whether a report comes before another in the list: newer first, then the first met; a report without a date
// after every dated one.
bool ListedBefore(std::string_view aSortable, uint64_t aMet, std::string_view bSortable, uint64_t bMet)
{
    // An empty sortable text marks an undated report, and any dated report comes before it.
    if (aSortable.empty() != bSortable.empty())
        return !aSortable.empty();
    // Sortable is ISO day text, so text order is day order and the larger text is the newer day.
    if (aSortable != bSortable)
        return aSortable > bSortable;
    // On the same day, or with both undated, the report met earlier by AddReport comes first.
    return aMet < bMet;
}

// Used as the heap's less-than, so the heap's front is the report listed last, which is the oldest
// kept.
bool NewerFirst(const ListedReport& a, const ListedReport& b)
{
    return ListedBefore(a.sortable, a.met, b.sortable, b.met);
}

// Sorts by problems, then reports, both highest first; the stable sort leaves ties in the table's
// own order.
std::vector<std::pair<std::string, NameTally>> MostFirst(const NameTable& table)
{
    std::vector<std::pair<std::string, NameTally>> rows(table.begin(), table.end());
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return a.second.problems != b.second.problems ? a.second.problems > b.second.problems
                                                      : a.second.reports > b.second.reports;
    });
    return rows;
}

// An empty table still prints its heading, followed by "none".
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

// An absent name is tallied under kNoName. A name not yet in the table is added while the table
// has fewer than kMaxNames entries; after that it is tallied under kOtherNames.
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

// With no chosen period every report is chosen; with one, only dated reports whose day the period
// holds.
bool TriageSummary::Chooses(const TriageReport& report) const
{
    return !m_period.chosen || (report.date && m_period.Holds(report.date->day));
}

// firstDay is lowered for every dated report, even outside the period, so it records the earliest
// day a tally was ever met. Only in-period reports add to reports, problems and the list of
// distinct versions, which keeps at most kVersionsKept and counts the rest in moreVersions.
void TriageSummary::Rank(RankTally& tally, const TriageReport& report, uint64_t problems, bool inPeriod, bool before)
{
    if (report.date)
        tally.firstDay = std::min(tally.firstDay, report.date->day);
    if (before)
        ++tally.reportsBefore;
    if (!inPeriod)
        return;
    ++tally.reports;
    AddSaturating(tally.problems, problems);
    const std::string_view version = report.version ? std::string_view(*report.version) : std::string_view(kNoName);
    if (std::find(tally.versions.begin(), tally.versions.end(), version) != tally.versions.end())
        return;
    if (tally.versions.size() < RankTally::kVersionsKept)
        tally.versions.emplace_back(Utf8PrefixWithin(version, 64));
    else
        ++tally.moreVersions;
}

// For callers that have no groups yet: the report is grouped using the summary's own buffers, and
// a copy of the groups is passed on.
void TriageSummary::AddReport(const TriageReport& report, const ReportPlace& firstPlace, size_t places)
{
    GroupBySignature(report, m_groups, m_scratch);
    const std::vector<SignatureGroup> groups = m_groups;
    AddReport(report, groups, firstPlace, places);
}

void TriageSummary::AddReport(const TriageReport& report, const std::vector<SignatureGroup>& groups,
                              const ReportPlace& firstPlace, size_t places)
{
    // Reports are counted once per identity; a report found in 3 places adds 1 to m_reports and 2
    // to m_duplicates.
    ++m_reports;
    m_duplicates += places - 1;
    // Every report joins the ranking's history: what was met before the period, and when each thing was first met.
    const bool inPeriod = report.date && m_period.Holds(report.date->day);
    // "Before" is the window of the same length just ahead of the period. For a 7-day period
    // starting on day D, that is days D-7 through D-1.
    const bool before =
        report.date && report.date->day < m_period.first && report.date->day >= m_period.first - m_period.Days();
    m_inPeriod += inPeriod;
    m_beforePeriod += before;
    // Undated reports never enter the ranking, because no period can hold them.
    if (report.date) {
        for (size_t kind = 0; kind < kKindSlots; ++kind)
            if (report.counts[kind]) {
                m_kinds[kind].kind = kind;
                Rank(m_kinds[kind], report, report.counts[kind], inPeriod, before);
            }
        for (const SignatureGroup& group : groups) {
            auto found = m_signatures.find(group.signature);
            if (found == m_signatures.end()) {
                // Signatures past kMaxSignatures share one kOtherSignatures entry whose kind is
                // kKindSlots. IsNew, RisingSignatures and RankLine treat that kind as not a real
                // one.
                const bool room = m_signatures.size() < kMaxSignatures;
                found = m_signatures.try_emplace(room ? std::string(group.signature) : std::string(kOtherSignatures))
                            .first;
                found->second.kind = room ? group.kind : kKindSlots;
            }
            Rank(found->second, report, group.count, inPeriod, before);
        }
    }
    // One cross row is kept per kind present, keyed by simulator and title. Once kMaxCrossRows
    // distinct rows exist, new keys are only counted in m_crossOther.
    if (inPeriod)
        for (size_t kind = 0; kind < kKindSlots; ++kind) {
            if (!report.counts[kind])
                continue;
            auto key = std::make_tuple(kind, std::string(report.simulator.value_or(kNoName)),
                                       std::string(report.title.value_or(kNoName)));
            auto found = m_cross.find(key);
            if (found != m_cross.end())
                ++found->second;
            else if (m_cross.size() < kMaxCrossRows)
                m_cross.emplace(std::move(key), 1);
            else
                ++m_crossOther;
        }
    // Reports left out are split three ways: undated, before the period's first day, or after it.
    // This branch is reached only when a period was chosen.
    if (!Chooses(report)) {
        if (!report.date)
            ++m_undated;
        else if (report.date->day < m_period.first)
            ++m_outsideBefore;
        else
            ++m_outsideAfter;
        return;
    }
    ++m_chosen;
    ++m_byStatus[static_cast<size_t>(report.status)];
    for (size_t kind = 0; kind < kKindSlots; ++kind)
        AddSaturating(m_byKind[kind], report.counts[kind]);
    const uint64_t problems = report.CountedProblems();
    // Only complete or truncated reports count as having no problem; damaged reports and those
    // without support checks never do.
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
    // m_reports was already raised for this report, so m_reports - 1 is its meeting number. When
    // the list is full, a report that does not come before the oldest listed one is dropped.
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
    // Sentences are kept while their running length stays within kListedTextBudget. With a budget
    // of 100 and sentences of 60, 30 and 20 bytes, the totals are 60, 90 and 110, so the third
    // sentence and every one after it are erased. A first sentence already over budget leaves
    // none.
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
    // Restores the heap so the oldest listed report is at the front again.
    std::push_heap(m_listed.begin(), m_listed.end(), NewerFirst);
}

// Keeps only kinds with reports in the period, ordered by reports and then problems, highest
// first; ties keep kind order.
std::vector<std::pair<size_t, const RankTally*>> TriageSummary::KindsRanked() const
{
    std::vector<std::pair<size_t, const RankTally*>> kinds;
    for (size_t kind = 0; kind < kKindSlots; ++kind)
        if (m_kinds[kind].reports)
            kinds.emplace_back(kind, &m_kinds[kind]);
    std::stable_sort(kinds.begin(), kinds.end(), [](const auto& a, const auto& b) {
        return a.second->reports != b.second->reports ? a.second->reports > b.second->reports
                                                      : a.second->problems > b.second->problems;
    });
    return kinds;
}

// The name acts as the last tie-break, so the order does not depend on how the map iterates.
std::vector<std::pair<std::string_view, const RankTally*>> TriageSummary::SignaturesRanked() const
{
    std::vector<std::pair<std::string_view, const RankTally*>> signatures;
    for (const auto& [signature, tally] : m_signatures)
        if (tally.reports)
            signatures.emplace_back(signature, &tally);
    std::sort(signatures.begin(), signatures.end(), [](const auto& a, const auto& b) {
        if (a.second->reports != b.second->reports)
            return a.second->reports > b.second->reports;
        if (a.second->problems != b.second->problems)
            return a.second->problems > b.second->problems;
        return a.first < b.first;
    });
    return signatures;
}

namespace {
// New means a real kind with reports in the period and no report of it dated before the period's
// first day.
bool IsNew(const RankTally& tally, const TriagePeriod& period)
{
    return tally.kind != kKindSlots && tally.reports > 0 && tally.firstDay >= period.first;
}
} // namespace

std::vector<std::pair<std::string_view, const RankTally*>> TriageSummary::NewSignatures() const
{
    std::vector<std::pair<std::string_view, const RankTally*>> signatures = SignaturesRanked();
    std::erase_if(signatures, [&](const auto& entry) { return !IsNew(*entry.second, m_period); });
    return signatures;
}

// Drops the overflow bucket, new signatures and any signature not above its count before the
// period. Because each remaining one has reports greater than reportsBefore, the unsigned
// difference used for sorting cannot wrap; the stable sort keeps SignaturesRanked order among
// equal growth.
std::vector<std::pair<std::string_view, const RankTally*>> TriageSummary::RisingSignatures() const
{
    std::vector<std::pair<std::string_view, const RankTally*>> signatures = SignaturesRanked();
    std::erase_if(signatures, [&](const auto& entry) {
        return entry.second->kind == kKindSlots || IsNew(*entry.second, m_period) ||
               entry.second->reports <= entry.second->reportsBefore;
    });
    std::stable_sort(signatures.begin(), signatures.end(), [](const auto& a, const auto& b) {
        return a.second->reports - a.second->reportsBefore > b.second->reports - b.second->reportsBefore;
    });
    return signatures;
}

// The kOtherNames row, which holds every count past the cap, is appended after the sorted rows.
std::vector<TriageSummary::CrossRow> TriageSummary::KindsBySimulatorAndTitle() const
{
    std::vector<CrossRow> rows;
    for (const auto& [key, reports] : m_cross)
        rows.push_back({KindSlotId(std::get<0>(key)), std::get<1>(key), std::get<2>(key), reports});
    std::stable_sort(rows.begin(), rows.end(), [](const CrossRow& a, const CrossRow& b) { return a.reports > b.reports; });
    if (m_crossOther)
        rows.push_back({kOtherNames, kOtherNames, kOtherNames, m_crossOther});
    return rows;
}

// Heap order is not list order, so a sorted copy is returned.
std::vector<ListedReport> TriageSummary::Newest() const
{
    std::vector<ListedReport> newest = m_listed;
    std::stable_sort(newest.begin(), newest.end(), NewerFirst);
    return newest;
}

std::string PeriodHeading(const TriagePeriod& period)
{
    // A last day before the first day marks a period without days, which is what is shown when no
    // report carries a date.
    if (period.last < period.first)
        return "no report has a date, so none is ranked by period";
    const std::string days = std::to_string(period.Days()) + (period.Days() == 1 ? " day" : " days");
    return IsoDayText(period.first) + " to " + IsoDayText(period.last) +
           (period.chosen ? " (" + days + ", as chosen)" : " (the last " + days + " up to the newest report)");
}

// For example, 3 reports of 12 in the period with 5 before prints "3 reports (25.0%), …; before 5
// (-2)". A rise prints with "+", and a zero change prints as "0".
std::string RankLine(const RankTally& tally, uint64_t reportsInPeriod)
{
    std::string line = std::to_string(tally.reports) + (tally.reports == 1 ? " report" : " reports");
    if (reportsInPeriod) {
        char share[32];
        std::snprintf(share, sizeof share, " (%.1f%%)", 100.0 * static_cast<double>(tally.reports) /
                                                            static_cast<double>(reportsInPeriod));
        line += share;
    }
    line += ", " + std::to_string(tally.problems) + (tally.problems == 1 ? " problem" : " problems");
    const long long change = static_cast<long long>(tally.reports) - static_cast<long long>(tally.reportsBefore);
    line += "; before " + std::to_string(tally.reportsBefore) + " (" + (change > 0 ? "+" : "") +
            std::to_string(change) + ")";
    // firstDay is printed only if Rank ever lowered it from the largest value, and never for the
    // overflow bucket.
    if (tally.kind != kKindSlots && tally.firstDay != std::numeric_limits<long long>::max())
        line += "; first met " + IsoDayText(tally.firstDay);
    if (!tally.versions.empty()) {
        line += "; Tarvik ";
        for (size_t i = 0; i < tally.versions.size(); ++i)
            line += (i ? ", " : "") + tally.versions[i];
        if (tally.moreVersions)
            line += " and " + std::to_string(tally.moreVersions) + " more";
    }
    return line;
}

// Each list shows at most kShown rows, and says how many more there are.
void TriageSummary::WriteRanking(std::ostream& out) const
{
    constexpr size_t kShown = 20;
    out << "Period: " << PeriodHeading(m_period) << ": " << m_inPeriod << (m_inPeriod == 1 ? " report" : " reports");
    // The count for the days before is printed only when the period has days.
    if (m_period.last >= m_period.first)
        out << "; the " << m_period.Days() << (m_period.Days() == 1 ? " day" : " days") << " before: " << m_beforePeriod
            << (m_beforePeriod == 1 ? " report" : " reports");
    out << "\n";
    const auto list = [&](const char* heading, const std::vector<std::pair<std::string_view, const RankTally*>>& rows) {
        out << heading << ":\n";
        for (size_t i = 0; i < rows.size() && i < kShown; ++i)
            out << "  " << TerminalText(rows[i].first) << ": " << TerminalText(RankLine(*rows[i].second, m_inPeriod))
                << "\n";
        if (rows.size() > kShown)
            out << "  ... and " << rows.size() - kShown << " more (the page lists them all)\n";
        if (rows.empty())
            out << "  none\n";
    };
    list("New in the period, never met before it", NewSignatures());
    list("Rising most against the period before", RisingSignatures());
    out << "Kinds by reports affected in the period:\n";
    const auto kinds = KindsRanked();
    for (const auto& [kind, tally] : kinds)
        out << "  " << KindSlotId(kind) << ": " << TerminalText(RankLine(*tally, m_inPeriod)) << "\n";
    if (kinds.empty())
        out << "  none\n";
    list("Signatures by reports affected in the period", SignaturesRanked());
    out << "Kind by simulator by title in the period:\n";
    const std::vector<CrossRow> cross = KindsBySimulatorAndTitle();
    for (size_t i = 0; i < cross.size() && i < kShown; ++i)
        out << "  " << cross[i].kind << ", " << TerminalText(cross[i].simulator) << ", " << TerminalText(cross[i].title)
            << ": " << cross[i].reports << (cross[i].reports == 1 ? " report\n" : " reports\n");
    if (cross.size() > kShown)
        out << "  ... and " << cross.size() - kShown << " more rows (the page lists them all)\n";
    if (cross.empty())
        out << "  none\n";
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
    // When a period is chosen, undated reports fall outside it and are counted here, apart from
    // the outside counts below.
    out << "Reports without a date: " << m_undated
        << (m_period.chosen ? ", counted apart from the period\n" : "\n");
    if (m_period.chosen)
        out << "Reports outside the period: " << m_outsideBefore + m_outsideAfter << " (" << m_outsideBefore
            << " before it, " << m_outsideAfter << " after it)\n";
    out << "Reports with no problem: " << m_withoutProblems << "\n";
    WriteRanking(out);
    out << "Problems by kind:\n";
    std::vector<size_t> kinds;
    // Only kinds with problems are printed, the most problems first.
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
