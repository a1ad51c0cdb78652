#pragma once
#include "checks/SupportFacts.h"

// dll.xml and exe.xml: present, well-formed, rooted in SimBase.Document, and every entry pointing
// at a file that exists, once, and (in dll.xml) at a 32-bit module the simulator can load.
void CheckLoaderLists(const SupportFacts& facts, SupportFindings& findings);

// Whether the simulator loads an entry: anything but "True" in Disabled leaves it enabled.
bool IsEntryEnabled(const LoaderEntryFacts& entry);

// How the report names a module kind.
const wchar_t* ModuleKindText(ModuleKind kind);
