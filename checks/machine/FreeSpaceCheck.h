#pragma once
#include <cstdint>
#include <string>

#include "checks/common/SupportFacts.h"

// Below this the simulator cannot write its caches and the report may not fit.
constexpr uint64_t kLowFreeSpaceBytes = 1ull << 30;

// "12.3 GB" or "512 MB".
std::wstring FormatFreeSpace(uint64_t bytes);

// Free space on the simulator's drive and on the report's; less than 1 GB on either is a problem.
void CheckFreeSpace(const SupportFacts& facts, SupportFindings& findings);
