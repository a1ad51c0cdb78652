#pragma once
#include <windows.h>

#include <string>

// The user's roaming application-data folder, created when missing; "No string found" on failure.
std::wstring GetAppDataFolder();

// The folder of the platform's loader lists under the roaming application-data folder: the first of
// its folders that holds a dll.xml, else the first; empty when the platform keeps none or there is no
// application-data folder.
std::wstring LoaderListFolderPath(int platform);

// The report section for a platform's dll.xml. A read failure is shown in a box owned by owner and
// its text becomes the section.
std::wstring CaptureLoaderList(int platform, HWND owner);
