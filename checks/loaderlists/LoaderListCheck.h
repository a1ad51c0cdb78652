#pragma once
#include <string>

#include "checks/common/ProblemList.h"
#include "checks/common/SupportFacts.h"

// dll.xml and exe.xml: present, well-formed, rooted in SimBase.Document, and what each list's review
// found in its entries; the details describe the first entries in full and count the rest.
void CheckLoaderLists(const SupportFacts& facts, const LoaderListReviews& reviews, SupportFindings& findings);

// How the report names a module kind.
const wchar_t* ModuleKindText(ModuleKind kind);
