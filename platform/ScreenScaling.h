#pragma once
#include <windows.h>

// How finely the screen under a window is drawn, in dots per inch: 96 at 100 %, 144 at 150 %, 192 at 200 %.
// The functions that answer it per monitor came with Windows 10 and are looked up when first used; older
// systems answer for the whole screen.
constexpr UINT kDefaultDpi = USER_DEFAULT_SCREEN_DPI;

UINT GetWindowDpi(HWND window);

// Windows 10 rescales a dialog moved to a monitor of another scale by itself, but knows nothing of the
// pictures a dialog draws at its scale: the dialog does all of it instead, on WM_DPICHANGED.
void TakeOverDialogRescaling(HWND dialog);

// Moves and resizes every child of a dialog from one scale to another, sets font on each, and places the
// dialog at the window rectangle Windows suggested.
void RescaleDialog(HWND dialog, UINT fromDpi, UINT toDpi, HFONT font, const RECT& suggested);

// A copy of font for a scale: its height in proportion.
HFONT ScaleFont(HFONT font, UINT fromDpi, UINT toDpi);

// True while the user has chosen a high-contrast theme: windows then draw in the system's colours.
bool IsHighContrastOn();
