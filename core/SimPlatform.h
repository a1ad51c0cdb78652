#pragma once
#include <string>

// The platform code chosen in the platform dialog. The numbers are part of the program's
// contract: 9 has its own folder layout, 10 to 12 form the FSX family.
enum SimPlatform : int {
    SimPlatformNone = 0,
    SimPlatformFS2004 = 9,
    SimPlatformFSX = 10,
    SimPlatformFSXSE = 11,
    SimPlatformPrepar3Dv2 = 12,
};

bool IsKnownSimPlatform(int code);

// The name the main window and the report show for a platform; empty for an unknown code.
std::wstring GetSimDisplayName(int code);
