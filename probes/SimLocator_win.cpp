#include "probes/SimLocator.h"

#include <windows.h>
#include <shlobj.h>

#include "core/RegistrySentinel.h"
#include "platform/ShellFunctions.h"
#include "platform/UniqueHandles.h"
#include "sim/SimRootLocations.h"

namespace {
std::wstring ExpandEnvironmentText(const std::wstring& text)
{
    DWORD needed = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    if (needed == 0)
        return text;
    std::wstring expanded(needed, L'\0');
    DWORD length = ExpandEnvironmentStringsW(text.c_str(), expanded.data(), needed);
    if (length == 0 || length > needed)
        return text;
    expanded.resize(length - 1);
    return expanded;
}

// One location's folder at any length, with environment variables of an expandable value expanded;
// the sentinel when the value is missing or not text. The key is opened, never created.
std::wstring ReadLocationText(const SimRootLocation& location)
{
    HKEY root = location.root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    // A 32-bit program reads HKEY_LOCAL_MACHINE\Software through Wow6432Node unless it names the 64-bit view.
    const REGSAM view = location.view == RegistryView::Bits64 ? KEY_WOW64_64KEY : 0;
    UniqueRegKey key;
    if (RegOpenKeyExW(root, location.keyPath, 0, KEY_QUERY_VALUE | view, key.Receive()) != ERROR_SUCCESS)
        return kNoStringFound;
    // The value may grow between asking its size and reading it: then ask again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD type = 0;
        DWORD size = 0;
        if (RegQueryValueExW(key.Get(), location.valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            return kNoStringFound;
        if (type != REG_SZ && type != REG_EXPAND_SZ)
            return kNoStringFound;
        std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
        size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
        LONG result = RegQueryValueExW(key.Get(), location.valueName, nullptr, &type,
                                       reinterpret_cast<BYTE*>(text.data()), &size);
        if (result == ERROR_MORE_DATA)
            continue;
        if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
            return kNoStringFound;
        // Stored text need not carry its terminator, and may carry more than one.
        text.resize(size / sizeof(wchar_t));
        size_t nul = text.find(L'\0');
        if (nul != std::wstring::npos)
            text.resize(nul);
        return type == REG_EXPAND_SZ ? ExpandEnvironmentText(text) : text;
    }
    return kNoStringFound;
}
} // namespace

std::wstring ReadSimRootLocation(const SimRootLocation& location)
{
    return ReadLocationText(location);
}

std::vector<SimRootCandidate> LookUpSimRoots(int platform)
{
    return FindSimRootCandidates(platform, ReadLocationText);
}

std::wstring LookUpSimRoot(int platform)
{
    return LookUpSimRootWith(platform, ReadLocationText);
}

bool BrowseForFolder(const std::wstring& title, std::wstring& root)
{
    late::ComInitialization com;
    IMalloc* allocator = nullptr;
    if (FAILED(late::SHGetMalloc(&allocator)))
        return false;

    BROWSEINFOW info = {};
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE | BIF_NONEWFOLDERBUTTON;
    PIDLIST_ABSOLUTE item = late::SHBrowseForFolderW(&info);
    if (item) {
        wchar_t path[MAX_PATH] = {};
        // An item without a file-system path leaves the root as it was.
        if (late::SHGetPathFromIDListW(item, path))
            root = path;
        allocator->Free(item);
    }
    allocator->Release();
    return false;
}
