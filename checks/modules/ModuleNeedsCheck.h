#pragma once

#include "checks/common/SupportFacts.h"

// The loader-list modules' needs as each review found them, the title's gauge modules' needs, and the
// ".NET Framework:" details line.
void CheckModuleNeeds(const SupportFacts& facts, const LoaderListReviews& reviews, SupportFindings& findings);
