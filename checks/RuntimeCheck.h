#pragma once
#include "checks/SupportFacts.h"

// The system files a 32-bit Visual C++ runtime of 2010 and later installs.
extern const wchar_t* const kSystemRuntimeFiles[];
extern const size_t kSystemRuntimeFileCount;
// The side-by-side assemblies of the 2005 and 2008 runtimes.
extern const wchar_t* const kRuntimeAssemblyPrefixes[];
extern const size_t kRuntimeAssemblyPrefixCount;

// The x86 Visual C++ runtimes present. A missing runtime is a problem only when a dll.xml module
// imports it.
void CheckRuntimes(const SupportFacts& facts, SupportFindings& findings);
