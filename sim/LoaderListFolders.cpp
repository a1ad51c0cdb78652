#include "sim/LoaderListFolders.h"

#include "core/SimPlatform.h"

const wchar_t* LoaderListFolder(int platform)
{
    switch (platform) {
    case SimPlatformFSX:
        return L"Microsoft\\FSX";
    case SimPlatformFSXSE:
        return L"Microsoft\\FSX-SE";
    case SimPlatformPrepar3Dv2:
        return L"Lockheed Martin\\Prepar3D";
    default:
        return nullptr;
    }
}

std::vector<const wchar_t*> LoaderListFolders(int platform)
{
    const wchar_t* first = LoaderListFolder(platform);
    if (!first)
        return {};
    if (platform == SimPlatformPrepar3Dv2)
        return {first, L"Lockheed Martin\\Prepar3D v2"};
    return {first};
}
