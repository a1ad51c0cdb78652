#pragma once
#include <windows.h>

#include <string>

// The application's own name for box captions: the program file's name without its extension.
std::wstring GetApplicationTitle();

// A message box in the application's name, owned by the active window; with no icon flag it warns.
int AppMessageBox(const std::wstring& text, UINT type = MB_OK);
