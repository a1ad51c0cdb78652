#pragma once
#include <string>

// The user's roaming application-data folder, created when missing; "No string found" on failure.
std::wstring GetAppDataFolder();

// The folder of the platform's loader lists under the roaming application-data folder: the first of
// its folders that holds a dll.xml, else the first; empty when the platform keeps none or there is no
// application-data folder.
std::wstring LoaderListFolderPath(int platform);
