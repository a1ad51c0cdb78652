#pragma once

#include "checks/common/SupportFacts.h"

// The x86 Visual C++ runtimes present. A missing runtime is a problem only when a dll.xml module
// imports it, as each dll.xml review found.
void CheckRuntimes(const SupportFacts& facts, const LoaderListReviews& reviews, SupportFindings& findings);
