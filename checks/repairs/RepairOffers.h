#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "checks/common/RepairOffer.h"
#include "checks/common/SupportFacts.h"

// The repairs the report can offer: each only where one of the report's problems shows it is needed, and
// only where it can be made without losing anything the file or the setting holds.
// - a damaged loader list whose every character the lenient reading accounted for, with an entry to give back and
//   no longer than a rewrite may hold (kLongestRewrittenList);
// - the WinTrust State, when it carries the flag that makes the simulator mark new modules "never";
// - the [Trusted] lines that answer "never", when a module the simulator is asked to load has one.
RepairPlan OfferRepairs(const SupportFacts& facts, const ProblemList& problems);

// What each file repair will change, as the Repair dialog says it: the counts are those of the reading they come
// from, the report's or, once the file is read again whole as the repair reads it, the repair's own.
std::wstring LoaderListRewriteChange(const std::wstring& path, size_t entries);
std::wstring MistrustedLinesChange(const std::wstring& path, size_t lines);

// Takes out of plan every offer of the same kind and file as one withdrawn: a repair refused is not offered again
// until the next report.
void WithdrawOffers(RepairPlan& plan, const std::vector<RepairOffer>& withdrawn);
