/*
 * Turns a parsed report into output text: one JSON Lines record, or rows of a sheet that follow
 * CsvHeader. AppendJsonPlaces leaves the record's object open with a trailing comma, and
 * AppendJsonFields adds the report's fields and closes the object with a newline, so the two must
 * be called in that order on the same string. Both forms write kinds through KindId and numbers as
 * plain decimal, and an absent value as null in JSON or as an empty cell in the sheet.
 */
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
    // Filled once, on the first call; a function-local static is initialised only once even when
    // threads race to it.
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
    // Twenty digits hold the largest uint64_t, so to_chars always has room here.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    line.append(digits, end);
}
} // namespace

void AppendJsonPlaces(const std::vector<ReportPlace>& places, std::string_view ticket, std::string& line)
{
    line += "{\"files\":["sv;
    for (size_t i = 0; i < places.size(); ++i) {
        line += i ? ",{\"path\":"sv : "{\"path\":"sv;
        AppendJsonString(places[i].path, line);
        line += ",\"report\":"sv;
        AppendNumber(places[i].report, line);
        line += "}"sv;
    }
    line += "],\"ticket\":"sv;
    if (ticket.empty())
        line += "null"sv;
    else
        AppendJsonString(ticket, line);
    line += ","sv;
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
        // Without a parsed date the three derived fields are null, while created_text still
        // carries the report's own value, itself null when the report had none.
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
    // As the report shows them: each kind's problems not shown after its last sentence.
    std::array<uint64_t, kKindSlots> shown = {};
    // How many sentences of each kind were kept; a kind read after the budget ran out is counted
    // but may have none.
    for (const ShownProblem& problem : report.problems)
        ++shown[problem.kind];
    std::array<bool, kKindSlots> told = {};
    bool first = true;
    // Adds one entry for a kind's problems beyond its kept sentences, at most once per kind
    // through told. Example: a kind counted 13 with 10 sentences kept gets an entry of count 3
    // after its tenth sentence, while a kind counted 10 with 10 kept gets none.
    const auto notShown = [&](size_t kind) {
        if (told[kind] || report.counts[kind] <= shown[kind])
            return;
        told[kind] = true;
        line += first ? "{\"kind\":\""sv : ",{\"kind\":\""sv;
        first = false;
        line += KindId(kind);
        line += "\",\"signature\":"sv;
        AppendJsonString(NotShownSignature(kind), line);
        line += ",\"count\":"sv;
        AppendNumber(report.counts[kind] - shown[kind], line);
        line += ",\"text\":null}"sv;
    };
    for (size_t i = 0; i < report.problems.size(); ++i) {
        const ShownProblem& problem = report.problems[i];
        line += first ? "{\"kind\":\""sv : ",{\"kind\":\""sv;
        first = false;
        line += KindId(problem.kind);
        line += "\",\"signature\":"sv;
        AppendJsonString(problem.signature, line);
        line += ",\"count\":1,\"text\":"sv;
        AppendJsonString(problem.sentence, line);
        line += "}"sv;
        // The remainder goes right after the last sentence of a run of one kind, so it stands
        // beside them as the report shows them.
        if (i + 1 == report.problems.size() || report.problems[i + 1].kind != problem.kind)
            notShown(problem.kind);
    }
    // Only kinds counted without any kept sentence are still untold here, and they come last, in
    // slot order.
    for (size_t kind = 0; kind < kKindSlots; ++kind)
        notShown(kind);
    line += "],\"counts\":{"sv;
    first = true;
    for (size_t kind = 0; kind < kKindSlots; ++kind) {
        // Kinds with a zero count are left out, so a report without problems writes an empty
        // counts object.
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
    // The byte-order mark, so that a sheet opened by a double click shows every script as it is.
    return "\xEF\xBB\xBF"
           "file,report,ticket,created,week,month,simulator,title,windows,version,status,problems_found,kind,"
           "signature,count,sentence\r\n";
}

namespace {
// The cells of a report's rows before its kind.
void AppendCells(const TriageReport& report, const ReportPlace& place, std::string_view ticket, std::string& rows)
{
    AppendCsvCell(place.path, rows);
    rows += ","sv;
    AppendNumber(place.report, rows);
    rows += ","sv;
    AppendCsvCell(ticket, rows);
    rows += ","sv;
    if (report.date) {
        rows += report.date->iso;
        rows += ","sv;
        rows += report.date->week;
        rows += ","sv;
        rows += report.date->Month();
        rows += ","sv;
    } else {
        // Three empty cells for created, week and month keep the later columns under their
        // headers.
        rows += ",,,"sv;
    }
    // In the header's order, which differs from the JSON's, with an empty cell where the report
    // has no value.
    for (const std::optional<std::string>* cell : {&report.simulator, &report.title, &report.windows, &report.version}) {
        AppendCsvCell(cell->has_value() ? std::string_view(**cell) : std::string_view(), rows);
        rows += ","sv;
    }
    rows += StatusName(report.status);
    rows += ","sv;
    if (report.problemsFound)
        AppendNumber(*report.problemsFound, rows);
    // The trailing comma leaves the row open for the kind cell that AppendCsvRows writes next.
    rows += ","sv;
}
} // namespace

void AppendCsvRows(const TriageReport& report, const ReportPlace& place, std::string_view ticket,
                   const std::vector<SignatureGroup>& groups, std::string& rows)
{
    // The cells every row of the report shares, made once; the memory kept for the next report of the thread.
    thread_local std::string shared;
    shared.clear();
    AppendCells(report, place, ticket, shared);
    // A report without a group still gets a row, with an empty kind, signature and sentence and a
    // count of 0, so that it appears in a pivot table.
    if (groups.empty()) {
        rows += shared;
        rows += ",,0,\r\n"sv;
        return;
    }
    for (const SignatureGroup& group : groups) {
        rows += shared;
        rows += KindId(group.kind);
        rows += ","sv;
        AppendCsvCell(group.signature, rows);
        rows += ","sv;
        AppendNumber(group.count, rows);
        rows += ","sv;
        // A group without a sentence ends its row with an empty cell.
        if (group.sentence)
            AppendCsvCell(*group.sentence, rows);
        rows += "\r\n"sv;
    }
}
