#include "triage/HtmlPage.h"

#include <algorithm>
#include <set>
#include <vector>

#include "triage/OutsideText.h"

namespace {
constexpr const char* kHead = R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'">
<title>Tarvik triage</title>
<style>
body{font:14px/1.4 sans-serif;margin:24px;color:#222;max-width:1100px}
h1{font-size:22px}h2{font-size:17px;margin-top:28px;border-bottom:1px solid #ccc}
.charts{display:grid;grid-template-columns:1fr 1fr;gap:8px 32px}
.bar{display:grid;grid-template-columns:260px 1fr 60px;gap:6px;align-items:center;margin:2px 0}
.bar .name{overflow:hidden;text-overflow:ellipsis;white-space:nowrap}
.bar .track{background:#eef1f5;height:14px}.bar .fill{background:#3a6ea5;height:14px}
.bar .n{text-align:right;font-variant-numeric:tabular-nums}
.report{border:1px solid #ddd;border-radius:4px;padding:6px 10px;margin:8px 0}
.report .meta{color:#555;font-size:12px}.report ul{margin:4px 0;padding-left:20px}
.kind{font-family:monospace;font-size:12px;background:#f2f2f2;padding:0 4px;margin-right:4px}
.status-truncated{color:#a40}.status-no-support-checks{color:#777}
</style></head><body>
)";

constexpr const char* kFilterScript = R"(<script>
document.getElementById('kind').addEventListener('change', function () {
  var kind = this.value;
  document.querySelectorAll('.report').forEach(function (report) {
    report.hidden = kind !== '' && report.dataset.kinds.split(' ').indexOf(kind) < 0;
  });
});
</script>
)";

void Bars(std::string& page, const std::vector<std::pair<std::string, uint64_t>>& rows)
{
    uint64_t most = 1;
    for (const auto& row : rows)
        most = std::max(most, row.second);
    for (const auto& [name, count] : rows)
        page += "<div class=\"bar\"><span class=\"name\" title=\"" + HtmlText(name) + "\">" + HtmlText(name) +
                "</span><span class=\"track\"><span class=\"fill\" style=\"display:block;width:" +
                std::to_string(count * 100 / most) + "%\"></span></span><span class=\"n\">" + std::to_string(count) +
                "</span></div>\n";
    if (rows.empty())
        page += "<p>none</p>\n";
}

std::vector<std::pair<std::string, uint64_t>> Problems(const NameTable& table)
{
    std::vector<std::pair<std::string, uint64_t>> rows;
    for (const auto& [name, tally] : table)
        rows.emplace_back(name, tally.problems);
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return rows;
}

void Chart(std::string& page, const char* heading, const std::vector<std::pair<std::string, uint64_t>>& rows)
{
    page += "<div><h2>";
    page += heading;
    page += "</h2>\n";
    Bars(page, rows);
    page += "</div>\n";
}

void Report(std::string& page, const ListedReport& listed)
{
    const TriageReport& report = listed.report;
    std::string kinds;
    for (size_t kind = 0; kind < kKindSlots; ++kind)
        if (report.counts[kind])
            kinds += std::string(kinds.empty() ? "" : " ") + KindSlotId(kind);
    page += "<div class=\"report\" data-kinds=\"" + HtmlText(kinds) + "\"><div><b>" +
            HtmlText(report.created.value_or("(no date)")) + "</b> &middot; " +
            HtmlText(report.simulator.value_or(kNoName)) + " &middot; " + HtmlText(report.title.value_or(kNoName)) +
            " &middot; <span class=\"status-" + StatusName(report.status) + "\">" + StatusName(report.status) +
            "</span></div>\n<div class=\"meta\">" + HtmlText(listed.place.path) + ", report " +
            std::to_string(listed.place.report) + " &middot; " + HtmlText(report.windows.value_or(kNoName)) +
            (report.problemsFound ? " &middot; Problems found: " + std::to_string(*report.problemsFound) : "") +
            "</div>\n<ul>\n";
    // As in the report: each kind's "... and N more" after its last sentence shown.
    std::array<uint64_t, kKindSlots> shown = {};
    for (const ShownProblem& problem : report.problems)
        ++shown[problem.kind];
    for (size_t i = 0; i < report.problems.size(); ++i) {
        const size_t kind = report.problems[i].kind;
        page += "<li><span class=\"kind\">" + HtmlText(KindSlotId(kind)) + "</span>" +
                HtmlText(report.problems[i].sentence) + "</li>\n";
        const bool lastOfKind = i + 1 == report.problems.size() || report.problems[i + 1].kind != kind;
        if (lastOfKind && report.counts[kind] > shown[kind])
            page += "<li><span class=\"kind\">" + HtmlText(KindSlotId(kind)) + "</span>... and " +
                    std::to_string(report.counts[kind] - shown[kind]) + " more like these</li>\n";
    }
    page += "</ul>\n";
    for (const std::string& line : report.repairs)
        page += "<div class=\"meta\">" + HtmlText(line) + "</div>\n";
    page += "</div>\n";
}

// "1 report", "2 reports".
std::string Counted(uint64_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}
} // namespace

std::string HtmlPage(const TriageSummary& summary)
{
    std::string page = kHead;
    page += "<h1>Tarvik triage: " + Counted(summary.Reports(), "report", "reports") + "</h1>\n<p>" +
            Counted(summary.Duplicates(), "duplicate", "duplicates") + " met again; " +
            Counted(summary.FilesSkipped(), "file", "files") + " skipped, holding no report; " +
            Counted(summary.FilesUnreadable(), "file", "files") +
            " could not be read. Complete " + std::to_string(summary.ByStatus(ReportStatus::Complete)) +
            ", truncated " + std::to_string(summary.ByStatus(ReportStatus::Truncated)) + ", without support checks " +
            std::to_string(summary.ByStatus(ReportStatus::NoSupportChecks)) + "; " +
            Counted(summary.ReportsWithoutProblems(), "report", "reports") + " with no problem.</p>\n";

    std::vector<std::pair<std::string, uint64_t>> kinds;
    for (size_t kind = 0; kind < kKindSlots; ++kind)
        if (summary.ByKind()[kind])
            kinds.emplace_back(KindSlotId(kind), summary.ByKind()[kind]);
    std::stable_sort(kinds.begin(), kinds.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<std::pair<std::string, uint64_t>> weeks(summary.ByWeek().begin(), summary.ByWeek().end());

    page += "<div class=\"charts\">\n";
    Chart(page, "Problems by kind", kinds);
    Chart(page, "Reports by week", weeks);
    Chart(page, "Problems by simulator", Problems(summary.BySimulator()));
    Chart(page, "Problems by title", Problems(summary.ByTitle()));
    Chart(page, "Problems by Windows version", Problems(summary.ByWindows()));
    page += "</div>\n";

    const std::vector<ListedReport> newest = summary.Newest();
    page += "<h2>Reports, newest first</h2>\n<p>The newest " + std::to_string(newest.size()) + " of " +
            Counted(summary.Reports(), "report", "reports");
    if (summary.NotListed())
        page +=
            " (" + std::to_string(summary.NotListed()) + " more in the sheet and the JSON Lines, which hold them all)";
    page += ". Kind: <select id=\"kind\"><option value=\"\">every kind</option>";
    std::set<std::string> listedKinds;
    for (const ListedReport& listed : newest)
        for (size_t kind = 0; kind < kKindSlots; ++kind)
            if (listed.report.counts[kind])
                listedKinds.insert(KindSlotId(kind));
    for (const std::string& kind : listedKinds)
        page += "<option>" + HtmlText(kind) + "</option>";
    page += "</select></p>\n";
    for (const ListedReport& listed : newest)
        Report(page, listed);
    page += kFilterScript;
    page += "</body></html>\n";
    return page;
}
