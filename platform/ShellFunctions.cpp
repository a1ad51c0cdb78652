#include "platform/ShellFunctions.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <string>

namespace {
// Loaded from the system folder only, never from the working folder, where a download could plant a
// DLL of the same name. The library then stays for the life of the process, as an import would.
HMODULE SystemLibrary(const wchar_t* name)
{
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return nullptr;
    const std::wstring path = std::wstring(folder, length) + L"\\" + name;
    return LoadLibraryW(path.c_str());
}

template <typename Function> Function* Resolve(const wchar_t* library, const char* name)
{
    HMODULE module = SystemLibrary(library);
    return module ? reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// Each function is looked up once, on its first call.
#define TARVIK_LATE_FUNCTION(library, function)                                                                        \
    static auto* const resolved = Resolve<decltype(::function)>(library, #function)

constexpr const wchar_t* kShell32 = L"shell32.dll";
constexpr const wchar_t* kShlwapi = L"shlwapi.dll";
constexpr const wchar_t* kOle32 = L"ole32.dll";
constexpr const wchar_t* kVersion = L"version.dll";
constexpr const wchar_t* kWtsApi = L"wtsapi32.dll";
} // namespace

namespace late {

DWORD GetFileVersionInfoSizeW(LPCWSTR file, LPDWORD handle)
{
    TARVIK_LATE_FUNCTION(kVersion, GetFileVersionInfoSizeW);
    if (!resolved)
        SetLastError(ERROR_PROC_NOT_FOUND);
    return resolved ? resolved(file, handle) : 0;
}

BOOL GetFileVersionInfoW(LPCWSTR file, DWORD handle, DWORD size, LPVOID data)
{
    TARVIK_LATE_FUNCTION(kVersion, GetFileVersionInfoW);
    return resolved ? resolved(file, handle, size, data) : FALSE;
}

BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, PUINT length)
{
    TARVIK_LATE_FUNCTION(kVersion, VerQueryValueW);
    return resolved ? resolved(block, subBlock, buffer, length) : FALSE;
}

BOOL WTSQuerySessionInformationW(HANDLE server, DWORD session, WTS_INFO_CLASS what, LPWSTR* buffer, DWORD* bytes)
{
    TARVIK_LATE_FUNCTION(kWtsApi, WTSQuerySessionInformationW);
    if (!resolved)
        SetLastError(ERROR_PROC_NOT_FOUND);
    return resolved ? resolved(server, session, what, buffer, bytes) : FALSE;
}

void WTSFreeMemory(PVOID memory)
{
    TARVIK_LATE_FUNCTION(kWtsApi, WTSFreeMemory);
    if (resolved)
        resolved(memory);
}

BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int folder, BOOL create)
{
    TARVIK_LATE_FUNCTION(kShell32, SHGetSpecialFolderPathW);
    return resolved ? resolved(owner, path, folder, create) : FALSE;
}

HRESULT SHGetMalloc(IMalloc** allocator)
{
    TARVIK_LATE_FUNCTION(kShell32, SHGetMalloc);
    return resolved ? resolved(allocator) : E_NOTIMPL;
}

PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW info)
{
    TARVIK_LATE_FUNCTION(kShell32, SHBrowseForFolderW);
    return resolved ? resolved(info) : nullptr;
}

BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE item, LPWSTR path)
{
    TARVIK_LATE_FUNCTION(kShell32, SHGetPathFromIDListW);
    return resolved ? resolved(item, path) : FALSE;
}

HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder, INT show)
{
    TARVIK_LATE_FUNCTION(kShell32, ShellExecuteW);
    // As ShellExecuteW reports failure: a value not above 32.
    return resolved ? resolved(owner, verb, file, parameters, folder, show)
                    : reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(SE_ERR_DLLNOTFOUND));
}

IStream* SHCreateMemStream(const BYTE* bytes, UINT count)
{
    // Windows XP exports it by ordinal only.
    static auto* const resolved = [] {
        auto* byName = Resolve<decltype(::SHCreateMemStream)>(kShlwapi, "SHCreateMemStream");
        return byName ? byName : Resolve<decltype(::SHCreateMemStream)>(kShlwapi, MAKEINTRESOURCEA(12));
    }();
    return resolved ? resolved(bytes, count) : nullptr;
}

LSTATUS SHDeleteKeyW(HKEY key, LPCWSTR subKey)
{
    TARVIK_LATE_FUNCTION(kShlwapi, SHDeleteKeyW);
    return resolved ? resolved(key, subKey) : ERROR_PROC_NOT_FOUND;
}

HRESULT CoCreateInstance(REFCLSID type, LPUNKNOWN outer, DWORD context, REFIID interfaceId, LPVOID* object)
{
    TARVIK_LATE_FUNCTION(kOle32, CoCreateInstance);
    return resolved ? resolved(type, outer, context, interfaceId, object) : E_NOTIMPL;
}

ComInitialization::ComInitialization()
{
    TARVIK_LATE_FUNCTION(kOle32, CoInitialize);
    m_result = resolved ? resolved(nullptr) : E_NOTIMPL;
}

ComInitialization::~ComInitialization()
{
    TARVIK_LATE_FUNCTION(kOle32, CoUninitialize);
    if (SUCCEEDED(m_result) && resolved)
        resolved();
}

} // namespace late
