#include "SimLocator.h"

#include <windows.h>
#include <shlobj.h>

#include "app/RegistryHelpers.h"
#include "platform/UniqueHandles.h"
#include "sim/SimRootLocations.h"

std::wstring LookUpSimRoot(int platform)
{
    return LookUpSimRootWith(platform, [](const SimRootLocation& location) {
        HKEY root = location.root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
        return ReadRegString(root, location.keyPath, location.valueName);
    });
}

bool BrowseForFolder(const std::wstring& title, std::wstring& root)
{
    ComInitialization com;
    IMalloc* allocator = nullptr;
    if (FAILED(SHGetMalloc(&allocator)))
        return false;

    BROWSEINFOW info = {};
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE | BIF_NONEWFOLDERBUTTON;
    PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info);
    if (item) {
        wchar_t path[MAX_PATH] = {};
        // An item without a file-system path leaves the root as it was.
        if (SHGetPathFromIDListW(item, path))
            root = path;
        allocator->Free(item);
    }
    allocator->Release();
    return false;
}
