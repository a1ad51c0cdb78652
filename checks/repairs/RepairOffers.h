#pragma once
#include "checks/common/RepairOffer.h"
#include "checks/common/SupportFacts.h"

// The repairs the report can offer: each only where one of the report's problems shows it is needed, and
// only where it can be made without losing anything the file or the setting holds.
// - a damaged loader list whose every character the lenient reading accounted for;
// - the WinTrust State, when it carries the flag that makes the simulator mark new modules "never";
// - the [Trusted] lines that answer "never", when a module the simulator is asked to load has one.
RepairPlan OfferRepairs(const SupportFacts& facts, const ProblemList& problems);
