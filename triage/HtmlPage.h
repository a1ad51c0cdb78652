#pragma once
#include <string>

#include "triage/TriageSummary.h"

// One self-contained page of the summary: the counts as bar charts, the reports by week and the newest reports
// with their problems, to be filtered by kind. It loads nothing (its content security policy allows no source
// at all beyond its own inline style and script), and every text from a report is escaped.
std::string HtmlPage(const TriageSummary& summary);
