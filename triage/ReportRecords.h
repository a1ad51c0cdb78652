#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "triage/TriageSummary.h"

// One report as a line of JSON Lines, its fields named as support's scripts expect them, in two parts so that
// the report's own can be written before its places are known: JsonPlaces(places), then the report's fields.
std::string JsonPlaces(const std::vector<ReportPlace>& places);
void AppendJsonFields(const TriageReport& report, std::string& line);

// The sheet's header and one row a problem shown (file, report, created, simulator, title, kind, sentence), the
// report's first place standing for it. A row is written in two parts: its place's cells, then the row's end,
// the cells after the place; a report's row ends are one line each, ending in CR LF (no cell holds a LF: every
// text is one line of a report).
std::string CsvHeader();
std::string CsvPlace(const ReportPlace& place);
void AppendCsvRowEnds(const TriageReport& report, std::string& rowEnds);
// Appends a row for each row end, the place's cells first.
void AppendCsvRows(std::string_view place, std::string_view rowEnds, std::string& out);
