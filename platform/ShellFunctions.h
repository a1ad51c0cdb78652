#pragma once
#include <windows.h>
#include <objidl.h>
#include <shlobj.h>
#include <wtsapi32.h>

// The few functions of shell32, shlwapi, ole32, version and wtsapi32 that Tarvik uses, resolved when first called: only
// the folder picker, the viewer, the loader-list check, the application-data folder, file
// versions and the session's user need them, so
// start-up maps none of those libraries. Each fails as the real one would when its DLL or function is
// missing (FALSE, null, E_NOTIMPL or ERROR_PROC_NOT_FOUND).
namespace late {

BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int folder, BOOL create);
HRESULT SHGetMalloc(IMalloc** allocator);
PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW info);
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE item, LPWSTR path);
HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder, INT show);
IStream* SHCreateMemStream(const BYTE* bytes, UINT count);
LSTATUS SHDeleteKeyW(HKEY key, LPCWSTR subKey);
DWORD GetFileVersionInfoSizeW(LPCWSTR file, LPDWORD handle);
BOOL GetFileVersionInfoW(LPCWSTR file, DWORD handle, DWORD size, LPVOID data);
BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, PUINT length);
BOOL WTSQuerySessionInformationW(HANDLE server, DWORD session, WTS_INFO_CLASS what, LPWSTR* buffer, DWORD* bytes);
void WTSFreeMemory(PVOID memory);
HRESULT CoCreateInstance(REFCLSID type, LPUNKNOWN outer, DWORD context, REFIID interfaceId, LPVOID* object);

// COM for the current thread, for as long as the object lives.
class ComInitialization {
public:
    ComInitialization();
    ~ComInitialization();
    ComInitialization(const ComInitialization&) = delete;
    ComInitialization& operator=(const ComInitialization&) = delete;

private:
    HRESULT m_result;
};

} // namespace late
