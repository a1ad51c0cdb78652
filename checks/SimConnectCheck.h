#pragma once
#include "checks/SupportFacts.h"

extern const wchar_t* const kSimConnectAssemblyPrefix;

// The release a SimConnect assembly version belongs to; empty when it is not one we know for certain.
const wchar_t* SimConnectRelease(const std::wstring& version);

// The SimConnect versions installed side by side. None on FSX or its Steam Edition is a problem, and
// so is a dll.xml module whose manifest asks for a version that is not installed.
void CheckSimConnect(const SupportFacts& facts, SupportFindings& findings);
