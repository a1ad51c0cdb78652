#pragma once
#include <string>

#include "checks/common/ProblemList.h"
#include "checks/common/SupportFacts.h"
#include "checks/loaderlists/LoaderEntryContext.h"

// What a module the simulator loads needs beyond itself: every DLL it imports, found where the loader
// looks, and a .NET module's framework. label names the module in the problem sentences.
void CheckNeedsOfModule(const std::wstring& label, const ModuleFacts& module, const DotNetFacts& dotNet,
                        bool simConnectJudged, ProblemList& problems);

// A dll.xml module's needs, judged as its review reads the entry.
void CheckLoaderModuleNeeds(const LoaderEntryFacts& entry, const LoaderEntryContext& context, ProblemList& problems);
