#include "triage/ReportRecords.h"

#include <array>
#include <charconv>
#include <string_view>

#include "triage/OutsideText.h"

using namespace std::string_view_literals;

namespace {
// The kinds' ids as views, their lengths found once: they are written on every row.
std::string_view KindId(size_t slot)
{
    static const std::array<std::string_view, kKindSlots> ids = [] {
        std::array<std::string_view, kKindSlots> all;
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = KindSlotId(i);
        return all;
    }();
    return ids[slot];
}

void AppendJsonOptional(const std::optional<std::string>& text, std::string& line)
{
    if (text)
        AppendJsonString(*text, line);
    else
        line += "null"sv;
}

void AppendNumber(uint64_t value, std::string& line)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    line.append(digits, end);
}
} // namespace

void AppendJsonPlaces(const std::vector<ReportPlace>& places, std::string& line)
{
    line += "{\"files\":["sv;
    for (size_t i = 0; i < places.size(); ++i) {
        line += i ? ",{\"path\":"sv : "{\"path\":"sv;
        AppendJsonString(places[i].path, line);
        line += ",\"report\":"sv;
        AppendNumber(places[i].report, line);
        line += "}"sv;
    }
    line += "],"sv;
}

void AppendJsonFields(const TriageReport& report, std::string& line)
{
    line += "\"status\":\""sv;
    line += StatusName(report.status);
    // The date as ISO 8601 where the report's value is a date; its own sentence beside it in any case.
    if (report.date) {
        line += "\",\"created\":\""sv;
        line += report.date->iso;
        line += "\",\"week\":\""sv;
        line += report.date->week;
        line += "\",\"month\":\""sv;
        line += report.date->Month();
        line += "\",\"created_text\":"sv;
    } else {
        line += "\",\"created\":null,\"week\":null,\"month\":null,\"created_text\":"sv;
    }
    AppendJsonOptional(report.created, line);
    line += ",\"windows\":"sv;
    AppendJsonOptional(report.windows, line);
    line += ",\"simulator\":"sv;
    AppendJsonOptional(report.simulator, line);
    line += ",\"title\":"sv;
    AppendJsonOptional(report.title, line);
    line += ",\"version\":"sv;
    AppendJsonOptional(report.version, line);
    line += ",\"problems_found\":"sv;
    if (report.problemsFound)
        AppendNumber(*report.problemsFound, line);
    else
        line += "null"sv;
    line += ",\"problems\":["sv;
    for (size_t i = 0; i < report.problems.size(); ++i) {
        line += i ? ",{\"kind\":\""sv : "{\"kind\":\""sv;
        line += KindId(report.problems[i].kind);
        line += "\",\"text\":"sv;
        AppendJsonString(report.problems[i].sentence, line);
        line += "}"sv;
    }
    line += "],\"counts\":{"sv;
    bool first = true;
    for (size_t kind = 0; kind < kKindSlots; ++kind) {
        if (!report.counts[kind])
            continue;
        line += first ? "\""sv : ",\""sv;
        line += KindId(kind);
        line += "\":"sv;
        AppendNumber(report.counts[kind], line);
        first = false;
    }
    line += "},\"repairs\":["sv;
    for (size_t i = 0; i < report.repairs.size(); ++i) {
        if (i)
            line += ","sv;
        AppendJsonString(report.repairs[i], line);
    }
    line += "]}\n"sv;
}

std::string CsvHeader()
{
    return "file,report,created,simulator,title,kind,sentence\r\n";
}

void AppendCsvRows(const TriageReport& report, const ReportPlace& place, std::string& rows)
{
    if (report.problems.empty())
        return;
    // The cells every row of the report shares.
    std::string shared;
    AppendCsvCell(place.path, shared);
    shared += ","sv;
    AppendNumber(place.report, shared);
    shared += ","sv;
    if (report.date)
        shared += report.date->iso;
    shared += ","sv;
    for (const std::optional<std::string>* cell : {&report.simulator, &report.title}) {
        AppendCsvCell(cell->has_value() ? std::string_view(**cell) : std::string_view(), shared);
        shared += ","sv;
    }
    for (const ShownProblem& problem : report.problems) {
        rows += shared;
        rows += KindId(problem.kind);
        rows += ","sv;
        AppendCsvCell(problem.sentence, rows);
        rows += "\r\n"sv;
    }
}
