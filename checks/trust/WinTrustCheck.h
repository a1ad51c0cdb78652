#pragma once
#include <cstdint>
#include <string>

#include "checks/common/SupportFacts.h"

// WTPF_ALLOWONLYPERTRUST: only items of the personal trust database are allowed. With it the simulators of
// the FSX family no longer ask whether to trust a new or updated module and mark it not to be loaded.
inline constexpr uint32_t kWinTrustOnlyPersonalTrust = 0x40000;

// "0x23c00": lower case, as Windows' registry editor and the add-on makers' notes write it.
std::wstring WinTrustHex(uint32_t value);

// "WinTrust Software Publishing State: 0x23c00", "... not set", or why it could not be read.
std::wstring WinTrustDetail(const WinTrustFacts& winTrust);

// The details line on every platform, and a problem on the simulators that keep a [Trusted] section when
// the State carries kWinTrustOnlyPersonalTrust.
void CheckWinTrust(int platform, const WinTrustFacts& winTrust, SupportFindings& findings);
