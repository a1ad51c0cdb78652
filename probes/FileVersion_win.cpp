#include "probes/FileVersion_win.h"

#include <windows.h>

#include <vector>

#include "core/TextFormat.h"
#include "probes/FileHelpers.h"

namespace {
using GetFileVersionInfoSizeWFunction = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
using GetFileVersionInfoWFunction = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);
using VerQueryValueWFunction = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);

// version.dll is loaded when the first report asks, so that start-up does not pay for it.
struct VersionLibrary {
    HMODULE module = LoadLibraryW(L"version.dll");
    GetFileVersionInfoSizeWFunction infoSize = Get<GetFileVersionInfoSizeWFunction>("GetFileVersionInfoSizeW");
    GetFileVersionInfoWFunction info = Get<GetFileVersionInfoWFunction>("GetFileVersionInfoW");
    VerQueryValueWFunction query = Get<VerQueryValueWFunction>("VerQueryValueW");

    template <typename Function> Function Get(const char* name) const
    {
        return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
    }
    bool Usable() const { return infoSize && info && query; }
};
} // namespace

std::wstring GetFileVersionText(const std::wstring& path)
{
    static const VersionLibrary library;
    if (!library.Usable())
        return {};
    const std::wstring longPath = LongPathForm(path);
    DWORD ignored = 0;
    DWORD size = library.infoSize(longPath.c_str(), &ignored);
    if (size == 0)
        return {};
    std::vector<BYTE> data(size);
    if (!library.info(longPath.c_str(), 0, size, data.data()))
        return {};
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!library.query(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || !fixed ||
        length < sizeof(VS_FIXEDFILEINFO) || fixed->dwSignature != 0xFEEF04BD)
        return {};
    return FormatText(L"%d.%d.%d.%d", {static_cast<int>(HIWORD(fixed->dwFileVersionMS)),
                                       static_cast<int>(LOWORD(fixed->dwFileVersionMS)),
                                       static_cast<int>(HIWORD(fixed->dwFileVersionLS)),
                                       static_cast<int>(LOWORD(fixed->dwFileVersionLS))});
}
