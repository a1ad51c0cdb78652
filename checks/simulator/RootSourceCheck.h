#pragma once
#include "checks/common/SupportFacts.h"

// Where start-up found the simulator folder: a registry location, or the folder picker.
void DescribeRootSource(const SupportFacts& facts, SupportFindings& findings);
