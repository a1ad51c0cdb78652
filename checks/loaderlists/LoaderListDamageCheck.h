#pragma once
#include "checks/common/ProblemList.h"
#include "checks/common/SupportFacts.h"

// A list that is not well-formed, explained piece by piece from what its lenient reading found: which entry,
// on which line, what is missing or extra, and the change that mends it, each with the strict reading's line
// and column. False, and nothing added, when the lenient reading named no damage (or never ran): the strict
// reading's fault is then all there is to say.
bool CheckLoaderListDamage(const LoaderListFacts& list, ProblemList& problems);
