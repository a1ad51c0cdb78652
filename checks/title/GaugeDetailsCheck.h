#pragma once
#include "checks/common/SupportFacts.h"

// Size, last change and version of each of the title's gauge files that exists.
void DescribeGauges(const SupportFacts& facts, SupportFindings& findings);
