#include "platform/ScreenScaling.h"

namespace {
template <typename Function> Function User32Function(const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

// A drop-down list's window is the closed box; its height in a layout is that of the list dropped.
RECT LaidOutRect(HWND control)
{
    RECT rect = {};
    GetWindowRect(control, &rect);
    wchar_t className[16] = {};
    GetClassNameW(control, className, 16);
    RECT dropped = {};
    if (lstrcmpiW(className, L"ComboBox") == 0 &&
        SendMessageW(control, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped)) &&
        dropped.bottom > rect.bottom)
        rect.bottom = dropped.bottom;
    return rect;
}
} // namespace

UINT GetWindowDpi(HWND window)
{
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
    if (getDpiForWindow && window) {
        if (const UINT dpi = getDpiForWindow(window))
            return dpi;
    }
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : kDefaultDpi;
}

void TakeOverDialogRescaling(HWND dialog)
{
    using SetBehaviorFunction = BOOL(WINAPI*)(HWND, DIALOG_DPI_CHANGE_BEHAVIORS, DIALOG_DPI_CHANGE_BEHAVIORS);
    static const auto setBehavior = User32Function<SetBehaviorFunction>("SetDialogDpiChangeBehavior");
    if (setBehavior)
        setBehavior(dialog, DDC_DISABLE_ALL, DDC_DISABLE_ALL);
}

void RescaleDialog(HWND dialog, UINT fromDpi, UINT toDpi, HFONT font, const RECT& suggested)
{
    const auto scale = [&](LONG length) {
        return static_cast<int>(MulDiv(length, static_cast<int>(toDpi), static_cast<int>(fromDpi)));
    };
    // The edges are scaled rather than the sizes, so that controls side by side stay as far apart.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT rect = LaidOutRect(child);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
        if (font)
            SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        const int left = scale(rect.left), top = scale(rect.top);
        SetWindowPos(child, nullptr, left, top, scale(rect.right) - left, scale(rect.bottom) - top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (font)
        SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SetWindowPos(dialog, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(dialog, nullptr, TRUE);
}

HFONT ScaleFont(HFONT font, UINT fromDpi, UINT toDpi)
{
    LOGFONTW description = {};
    if (!font || !GetObjectW(font, sizeof description, &description))
        return nullptr;
    description.lfHeight = MulDiv(description.lfHeight, static_cast<int>(toDpi), static_cast<int>(fromDpi));
    description.lfWidth = MulDiv(description.lfWidth, static_cast<int>(toDpi), static_cast<int>(fromDpi));
    return CreateFontIndirectW(&description);
}

bool IsHighContrastOn()
{
    // Wine keeps no high-contrast setting (SPI_SETHIGHCONTRAST fails there), so the tests that look at the
    // theme's colours on screen ask for them by this variable; Windows' own answer stands everywhere else.
    wchar_t asked[2] = {};
    if (GetEnvironmentVariableW(L"TARVIK_TEST_HIGH_CONTRAST", asked, 2) == 1 && asked[0] == L'1')
        return true;
    HIGHCONTRASTW contrast = {};
    contrast.cbSize = sizeof contrast;
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}
