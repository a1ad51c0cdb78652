#pragma once
#include <string>

#include "checks/ProblemList.h"
#include "checks/SupportFacts.h"

// One entry of a list: it points at a file that exists, not one an earlier entry already names, and
// (in dll.xml) at a 32-bit module the simulator can load.
void CheckLoaderEntry(const std::wstring& fileName, const LoaderEntryFacts& entry, bool listedBefore,
                      ProblemList& problems);

// dll.xml and exe.xml: present, well-formed, rooted in SimBase.Document, and what each list's review
// found in its entries; the details describe the first entries in full and count the rest.
void CheckLoaderLists(const SupportFacts& facts, const LoaderListReviews& reviews, SupportFindings& findings);

// Whether the simulator loads an entry: anything but "True" in Disabled leaves it enabled.
bool IsEntryEnabled(const LoaderEntryFacts& entry);

// How the report names a module kind.
const wchar_t* ModuleKindText(ModuleKind kind);
