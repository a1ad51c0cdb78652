#pragma once
#include <string>

#include "checks/common/SupportFacts.h"

// Every check over the facts, in the report's order.
SupportFindings RunSupportChecks(const SupportFacts& facts);

// The report's support-checks section: its heading, "Problems found: N", one line a problem, then
// the details. Written after the last block of the report.
std::wstring ComposeSupportSection(const SupportFindings& findings);
