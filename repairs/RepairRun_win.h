#pragma once
#include <atomic>
#include <string>
#include <vector>

#include "repairs/RepairOutcome.h"

// "YYYYMMDD-HHMMSS" of the local time: the stamp of the copies a repair keeps.
std::wstring RepairStamp();

// Makes the repairs chosen from plan, one after another, on the calling thread (the window's worker), and
// tells how each went. None is begun while the simulator runs from plan.simulatorProgram. A stop asked
// through stop is taken between two repairs, never inside one: a file is either swapped whole or untouched.
std::vector<RepairResult> RunRepairs(const RepairPlan& plan, const std::vector<RepairOffer>& chosen,
                                     const std::wstring& stamp, const std::atomic<bool>& stop);

// Reads each file offered for repair again, whole, as its repair will, writing nothing: the offers come back with
// the counts the repairs will find, and an offer its repair would refuse (the list put right or no longer
// rewritable meanwhile, no line left to take out) goes to refused with the reason, before any work.
RepairPlan ReviewRepairOffers(const RepairPlan& plan, std::vector<RepairResult>& refused);
