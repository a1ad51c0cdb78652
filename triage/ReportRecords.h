#pragma once
#include <string>
#include <vector>

#include "triage/TriageSummary.h"

// One report as a line of JSON Lines, its fields named as support's scripts expect them.
std::string JsonLine(const TriageReport& report, const std::vector<ReportPlace>& places);

// The sheet's header and one row a problem shown (file, report, created, simulator, title, kind, sentence), the
// report's first place standing for it.
std::string CsvHeader();
std::string CsvRows(const TriageReport& report, const ReportPlace& place);
