#include "triage/ReportRecords.h"

#include <charconv>

#include "triage/OutsideText.h"

namespace {
void AppendJsonOptional(const std::optional<std::string>& text, std::string& line)
{
    if (text)
        AppendJsonString(*text, line);
    else
        line += "null";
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
    line += "{\"files\":[";
    for (size_t i = 0; i < places.size(); ++i) {
        line += i ? ",{\"path\":" : "{\"path\":";
        AppendJsonString(places[i].path, line);
        line += ",\"report\":";
        AppendNumber(places[i].report, line);
        line += '}';
    }
    line += "],";
}

void AppendJsonFields(const TriageReport& report, std::string& line)
{
    line += "\"status\":\"";
    line += StatusName(report.status);
    line += "\",\"created\":";
    AppendJsonOptional(report.created, line);
    line += ",\"windows\":";
    AppendJsonOptional(report.windows, line);
    line += ",\"simulator\":";
    AppendJsonOptional(report.simulator, line);
    line += ",\"title\":";
    AppendJsonOptional(report.title, line);
    line += ",\"version\":";
    AppendJsonOptional(report.version, line);
    line += ",\"problems_found\":";
    if (report.problemsFound)
        AppendNumber(*report.problemsFound, line);
    else
        line += "null";
    line += ",\"problems\":[";
    for (size_t i = 0; i < report.problems.size(); ++i) {
        line += i ? ",{\"kind\":\"" : "{\"kind\":\"";
        line += KindSlotId(report.problems[i].kind);
        line += "\",\"text\":";
        AppendJsonString(report.problems[i].sentence, line);
        line += '}';
    }
    line += "],\"counts\":{";
    bool first = true;
    for (size_t kind = 0; kind < kKindSlots; ++kind) {
        if (!report.counts[kind])
            continue;
        line += first ? "\"" : ",\"";
        line += KindSlotId(kind);
        line += "\":";
        AppendNumber(report.counts[kind], line);
        first = false;
    }
    line += "},\"repairs\":[";
    for (size_t i = 0; i < report.repairs.size(); ++i) {
        if (i)
            line += ',';
        AppendJsonString(report.repairs[i], line);
    }
    line += "]}\n";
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
    shared += ',';
    AppendNumber(place.report, shared);
    shared += ',';
    for (const std::optional<std::string>* cell : {&report.created, &report.simulator, &report.title}) {
        AppendCsvCell(cell->has_value() ? std::string_view(**cell) : std::string_view(), shared);
        shared += ',';
    }
    for (const ShownProblem& problem : report.problems) {
        rows += shared;
        rows += KindSlotId(problem.kind);
        rows += ',';
        AppendCsvCell(problem.sentence, rows);
        rows += "\r\n";
    }
}
