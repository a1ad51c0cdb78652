#pragma once
#include <string>

#include "repairs/RepairOutcome.h"

// Rewrites a damaged loader list (offer.path) as a well-formed one that holds every entry and every field the
// lenient reading recovered, in the file's own encoding, byte-order mark, line ends and XML declaration. It is
// read afresh and made only when the recovery is still certain, and its text decodes and encodes back to the
// very bytes it had; the new file must read as well-formed with the same entries before it takes the
// original's place, which is kept beside it first (stamp "YYYYMMDD-HHMMSS").
RepairResult RepairLoaderList(const RepairOffer& offer, const std::wstring& stamp);
