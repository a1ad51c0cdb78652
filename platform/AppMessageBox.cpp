#include "platform/AppMessageBox.h"

#include "platform/UiThreadBox.h"

std::wstring GetApplicationTitle()
{
    wchar_t path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name(path, length < MAX_PATH ? length : 0);
    size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos)
        name.erase(0, slash + 1);
    size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos)
        name.erase(dot);
    return name;
}

int AppMessageBox(const std::wstring& text, UINT type)
{
    if ((type & MB_ICONMASK) == 0)
        type |= MB_ICONEXCLAMATION;
    // On a worker thread there is no active window: the box then goes to the window's own thread.
    return UiThreadMessageBox(GetActiveWindow(), text, GetApplicationTitle(), type);
}
