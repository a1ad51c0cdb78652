#pragma once
#include <string>

#include "checks/common/SupportFacts.h"

// Where each simulator is recorded in the registry, and what each recorded folder holds. Add-on
// installers find the simulator there: a location of the chosen simulator that records a folder
// without it, while the simulator runs from another, sends them into a dead folder.
void CheckRecordedRoots(const SupportFacts& facts, SupportFindings& findings);

// "HKEY_LOCAL_MACHINE\{key}, value {name}", with " (64-bit view)" for a value a 32-bit program must ask
// that view for.
std::wstring RegistryLocationText(const SimRootLocation& location);
