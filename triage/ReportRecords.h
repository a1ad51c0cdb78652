#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "triage/TriageSummary.h"

#include "triage/ProblemSignatures.h"

// One report as a line of JSON Lines, its fields named as support's scripts expect them: its places and its
// ticket (empty: null), then the report's fields, each problem with its signature and count (1 for a sentence
// shown, and an entry without text for each kind's problems not shown), so that the counts add up to
// "Problems found".
void AppendJsonPlaces(const std::vector<ReportPlace>& places, std::string_view ticket, std::string& line);
void AppendJsonFields(const TriageReport& report, std::string& line);

// The sheet's byte-order mark and header, and a report's rows: one a signature of its problems (its count, its
// first sentence), one with an empty kind for a report without a problem, the report's first place standing
// for it, each row ending in CR LF. A pivot table takes it as it is: the counts of a report add up to its
// problems.
std::string CsvHeader();
void AppendCsvRows(const TriageReport& report, const ReportPlace& place, std::string_view ticket,
                   const std::vector<SignatureGroup>& groups, std::string& rows);
