#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "triage/TriageSummary.h"

// One report as a line of JSON Lines, its fields named as support's scripts expect them: its places, then the
// report's fields.
void AppendJsonPlaces(const std::vector<ReportPlace>& places, std::string& line);
void AppendJsonFields(const TriageReport& report, std::string& line);

// The sheet's header and one row a problem shown (file, report, created, simulator, title, kind, sentence), the
// report's first place standing for it, each row ending in CR LF.
std::string CsvHeader();
void AppendCsvRows(const TriageReport& report, const ReportPlace& place, std::string& rows);
