#pragma once

#include "checks/common/SupportFacts.h"

// The remembered answer for every module of dll.xml and exe.xml, as each list's review judged them;
// a module told never to load is a problem.
void CheckTrust(const SupportFacts& facts, const LoaderListReviews& reviews, SupportFindings& findings);
