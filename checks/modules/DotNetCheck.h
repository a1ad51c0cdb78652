#pragma once
#include <string>

#include "checks/common/ProblemList.h"
#include "checks/common/SupportFacts.h"

// The framework that runs a .NET module, by the runtime version its metadata names: 3.5 for the runtimes
// of 1.x and 2.0 ("v2.0.50727"), 4.x for "v4.0.30319"; Unknown for any other text.
enum class DotNetFramework { Unknown, V35, V4 };
DotNetFramework FrameworkForRuntime(const std::wstring& runtimeVersion);

// The details line: ".NET Framework: 3.5 installed, 4.x not installed", or why it could not be told.
std::wstring DotNetDetail(const DotNetFacts& dotNet);

// A .NET module (named in the sentence as moduleLabel) built for runtimeVersion whose framework is not
// installed. Nothing is decided when the registry could not be read or the runtime is not one we know.
void CheckDotNetNeeds(const std::wstring& moduleLabel, const std::wstring& runtimeVersion, const DotNetFacts& dotNet,
                      ProblemList& problems);
