#pragma once

#include "checks/common/SupportFacts.h"

// The crash history of the simulator's program as the section shows it: the owners are the loader-list
// entries that each review found naming a crashed module, then the title's gauge modules.
void CheckSimulatorCrashes(const SupportFacts& facts, const LoaderListReviews& reviews, SupportFindings& findings);
