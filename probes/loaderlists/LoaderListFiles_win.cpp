#include "probes/loaderlists/LoaderListFiles.h"

#include <windows.h>

#include <shlobj.h>

#include <vector>

#include "checks/trust/TrustIndex.h"
#include "core/Paths.h"
#include "core/RegistrySentinel.h"
#include "core/SimPlatform.h"
#include "platform/ShellFunctions.h"
#include "probes/FileHelpers.h"
#include "probes/SimLocator.h"
#include "sim/LoaderListFolders.h"

std::wstring GetAppDataFolder()
{
    wchar_t folder[522] = {};
    // Asked without creating it: a report looks at the machine and leaves it as it was.
    if (!late::SHGetSpecialFolderPathW(nullptr, folder, CSIDL_APPDATA, FALSE))
        return kNoStringFound;
    return folder;
}

std::wstring LoaderListFolderPath(int platform)
{
    const bool boxedFsxRecorded = platform == SimPlatformFSXSE && LookUpSimRoot(SimPlatformFSX) != kNoStringFound;
    const std::vector<const wchar_t*> folders = LoaderListFolders(platform, boxedFsxRecorded);
    // Without the user's application-data folder there is no place where the lists could be.
    const std::wstring appData = GetAppDataFolder();
    if (folders.empty() || appData == kNoStringFound)
        return {};
    for (const wchar_t* folder : folders) {
        const std::wstring path = WithTrailingBackslash(appData) + folder;
        if (FileExists(WithTrailingBackslash(path) + L"dll.xml"))
            return path;
    }
    return WithTrailingBackslash(appData) + folders.front();
}

std::wstring SimConfigPath(int platform)
{
    const wchar_t* own = SimConfigFile(platform);
    const std::wstring appData = GetAppDataFolder();
    if (!own || appData == kNoStringFound)
        return own ? own : L"";
    if (platform == SimPlatformFSXSE) {
        const std::wstring lists = LoaderListFolderPath(platform);
        const std::wstring fsx = WithTrailingBackslash(appData) + L"Microsoft\\FSX";
        if (CompareStringOrdinal(lists.c_str(), -1, fsx.c_str(), -1, TRUE) == CSTR_EQUAL)
            return fsx + L"\\fsx.cfg";
    }
    return WithTrailingBackslash(appData) + own;
}
