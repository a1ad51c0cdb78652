#include "core/SimPlatform.h"

bool IsKnownSimPlatform(int code)
{
    return code >= SimPlatformFS2004 && code <= SimPlatformPrepar3Dv2;
}

std::wstring GetSimDisplayName(int code)
{
    switch (code) {
    case SimPlatformFS2004:
        return L"Microsoft Flight Simulator 2004";
    case SimPlatformFSX:
        return L"Microsoft Flight Simulator X";
    case SimPlatformFSXSE:
        return L"Microsoft Flight Simulator X Steam Edition";
    case SimPlatformPrepar3Dv2:
        return L"Lockheed Martin Prepar3D V2";
    default:
        return {};
    }
}
