#include "LoaderListCapture.h"

#include <shlobj.h>

#include <vector>

#include "app/FileHelpers.h"
#include "core/RegistrySentinel.h"
#include "platform/UniqueHandles.h"
#include "report/FileErrorText.h"
#include "report/LoaderListText.h"
#include "ui/TarvikDlg.h"

namespace {
constexpr DWORD kReadBlockBytes = 64 * 1024;

std::wstring ReadFailure(const std::wstring& path, FileErrorCause cause, HWND owner)
{
    std::wstring text = ComposeLoaderListError(path, FileErrorText(cause, path));
    MessageBoxW(owner, text.c_str(), L"File Input Output Error", MB_OK | MB_ICONERROR);
    return text;
}
} // namespace

std::wstring GetAppDataFolder()
{
    wchar_t folder[522] = {};
    if (!SHGetSpecialFolderPathW(nullptr, folder, CSIDL_APPDATA, TRUE))
        return kNoStringFound;
    return folder;
}

std::wstring CaptureLoaderList(int platform, HWND owner)
{
    const wchar_t* folder = LoaderListFolder(platform);
    if (!folder)
        return kLoaderListNotApplicable;

    const std::wstring path = WithTrailingBackslash(WithTrailingBackslash(GetAppDataFolder()) + folder) + L"dll.xml";
    if (!FileExists(path))
        return kLoaderListNotFound;

    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return ReadFailure(path, FileErrorCauseFromSystemError(GetLastError()), owner);

    LoaderListSection section(path);
    std::vector<char> block(kReadBlockBytes);
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file.Get(), block.data(), kReadBlockBytes, &read, nullptr))
            return ReadFailure(path, FileErrorCause::Generic, owner);
        if (read == 0)
            break;
        section.Feed(block.data(), read);
        if (section.ReachedEndMarker())
            break;
    }
    if (!CloseHandle(file.Release()))
        return ReadFailure(path, FileErrorCause::DiskFull, owner);
    return section.Finish();
}

std::wstring CTarvikDlg::GetDllXmlSection()
{
    return CaptureLoaderList(m_nPlatform, m_hWnd);
}
