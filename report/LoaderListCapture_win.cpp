#include "LoaderListCapture.h"

#include <shlobj.h>

#include <vector>

#include "app/FileHelpers.h"
#include "core/RegistrySentinel.h"
#include "platform/ShellFunctions.h"
#include "platform/UniqueHandles.h"
#include "report/FileErrorText.h"
#include "report/LoaderListText.h"
#include "ui/TarvikDlg.h"

namespace {
constexpr DWORD kReadBlockBytes = 64 * 1024;

std::wstring ReadFailure(const std::wstring& path, FileErrorCause cause, HWND owner)
{
    std::wstring text = ComposeLoaderListError(path, FileErrorText(cause, path));
    UiThreadMessageBox(owner, text, L"File Input Output Error", MB_OK | MB_ICONERROR);
    return text;
}
} // namespace

std::wstring GetAppDataFolder()
{
    wchar_t folder[522] = {};
    if (!late::SHGetSpecialFolderPathW(nullptr, folder, CSIDL_APPDATA, TRUE))
        return kNoStringFound;
    return folder;
}

std::wstring LoaderListFolderPath(int platform)
{
    const std::vector<const wchar_t*> folders = LoaderListFolders(platform);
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

std::wstring CaptureLoaderList(int platform, HWND owner)
{
    if (!LoaderListFolder(platform))
        return kLoaderListNotApplicable;

    const std::wstring folder = LoaderListFolderPath(platform);
    if (folder.empty())
        return kLoaderListNotFound;
    const std::wstring path = WithTrailingBackslash(folder) + L"dll.xml";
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
