#include "probes/FileVersion_win.h"

#include <windows.h>

#include <vector>

#include "core/TextFormat.h"
#include "platform/ShellFunctions.h"
#include "probes/FileHelpers.h"

std::wstring GetFileVersionText(const std::wstring& path)
{
    // version.dll comes from the system folder, loaded when the first report asks (the program runs
    // elevated, and a DLL of that name beside it must never be taken).
    const std::wstring longPath = LongPathForm(path);
    DWORD ignored = 0;
    DWORD size = late::GetFileVersionInfoSizeW(longPath.c_str(), &ignored);
    if (size == 0)
        return {};
    std::vector<BYTE> data(size);
    if (!late::GetFileVersionInfoW(longPath.c_str(), 0, size, data.data()))
        return {};
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!late::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || !fixed ||
        length < sizeof(VS_FIXEDFILEINFO) || fixed->dwSignature != 0xFEEF04BD)
        return {};
    return FormatText(L"%d.%d.%d.%d", {static_cast<int>(HIWORD(fixed->dwFileVersionMS)),
                                       static_cast<int>(LOWORD(fixed->dwFileVersionMS)),
                                       static_cast<int>(HIWORD(fixed->dwFileVersionLS)),
                                       static_cast<int>(LOWORD(fixed->dwFileVersionLS))});
}
