#pragma once
#include <windows.h>

#include <string>

// The user's roaming application-data folder, created when missing; "No string found" on failure.
std::wstring GetAppDataFolder();

// The report section for a platform's dll.xml. A read failure is shown in a box owned by owner and
// its text becomes the section.
std::wstring CaptureLoaderList(int platform, HWND owner);
