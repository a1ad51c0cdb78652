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

std::vector<const wchar_t*> LoaderListFolders(int platform, bool boxedFsxRecorded)
{
    const wchar_t* own = LoaderListFolder(platform);
    if (!own)
        return {};
    // Prepar3D v2 keeps its lists in a folder of its own; the first Prepar3D's may still be left over.
    if (platform == SimPlatformPrepar3Dv2)
        return {L"Lockheed Martin\\Prepar3D v2", own};
    // The Steam Edition installed without a boxed FSX takes over FSX's folder.
    if (platform == SimPlatformFSXSE && !boxedFsxRecorded)
        return {own, L"Microsoft\\FSX"};
    return {own};
}
