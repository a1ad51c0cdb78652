#pragma once

#include "checks/common/SupportFacts.h"

// The SimConnect versions installed side by side. None on FSX or its Steam Edition is a problem, and
// so are the modules each dll.xml review found needing a version that is not installed.
void CheckSimConnect(const SupportFacts& facts, const LoaderListReviews& reviews, SupportFindings& findings);
