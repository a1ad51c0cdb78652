#pragma once
#include <windows.h>

#include <string>

// The application's own name for box captions: the program file's name without its extension.
std::wstring GetApplicationTitle();

// A message box in the application's name, owned by the active window; with no icon flag it warns.
// Called on a worker thread, it is shown by the window that hosts its boxes (UiThreadBox.h).
int AppMessageBox(const std::wstring& text, UINT type = MB_OK);
