#include "triage/ReportRecords.h"

#include "triage/OutsideText.h"

namespace {
std::string JsonOptional(const std::optional<std::string>& text)
{
    return text ? JsonString(*text) : "null";
}
} // namespace

std::string JsonPlaces(const std::vector<ReportPlace>& places)
{
    std::string line = "{\"files\":[";
    for (size_t i = 0; i < places.size(); ++i)
        line += (i ? ",{\"path\":" : "{\"path\":") + JsonString(places[i].path) +
                ",\"report\":" + std::to_string(places[i].report) + "}";
    line += "],";
    return line;
}

void AppendJsonFields(const TriageReport& report, std::string& line)
{
    line += "\"status\":\"";
    line += StatusName(report.status);
    line += "\",\"created\":" + JsonOptional(report.created);
    line += ",\"windows\":" + JsonOptional(report.windows);
    line += ",\"simulator\":" + JsonOptional(report.simulator);
    line += ",\"title\":" + JsonOptional(report.title);
    line += ",\"version\":" + JsonOptional(report.version);
    line += ",\"problems_found\":" + (report.problemsFound ? std::to_string(*report.problemsFound) : "null");
    line += ",\"problems\":[";
    for (size_t i = 0; i < report.problems.size(); ++i) {
        line += i ? ",{\"kind\":\"" : "{\"kind\":\"";
        line += KindSlotId(report.problems[i].kind);
        line += "\",\"text\":" + JsonString(report.problems[i].sentence) + "}";
    }
    line += "],\"counts\":{";
    bool first = true;
    for (size_t kind = 0; kind < kKindSlots; ++kind) {
        if (!report.counts[kind])
            continue;
        line += first ? "\"" : ",\"";
        line += KindSlotId(kind);
        line += "\":" + std::to_string(report.counts[kind]);
        first = false;
    }
    line += "},\"repairs\":[";
    for (size_t i = 0; i < report.repairs.size(); ++i)
        line += (i ? "," : "") + JsonString(report.repairs[i]);
    line += "]}\n";
}

std::string CsvHeader()
{
    return "file,report,created,simulator,title,kind,sentence\r\n";
}

void AppendCsvRowEnds(const TriageReport& report, std::string& rowEnds)
{
    const std::string common = CsvCell(report.created.value_or("")) + "," + CsvCell(report.simulator.value_or("")) +
                               "," + CsvCell(report.title.value_or("")) + ",";
    for (const ShownProblem& problem : report.problems)
        rowEnds += common + KindSlotId(problem.kind) + "," + CsvCell(problem.sentence) + "\r\n";
}

std::string CsvPlace(const ReportPlace& place)
{
    return CsvCell(place.path) + "," + std::to_string(place.report) + ",";
}

void AppendCsvRows(std::string_view place, std::string_view rowEnds, std::string& out)
{
    while (!rowEnds.empty()) {
        const size_t end = rowEnds.find('\n');
        const size_t length = end == std::string_view::npos ? rowEnds.size() : end + 1;
        out += place;
        out += rowEnds.substr(0, length);
        rowEnds.remove_prefix(length);
    }
}
