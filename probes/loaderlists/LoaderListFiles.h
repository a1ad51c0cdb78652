#pragma once
#include <string>

// The user's roaming application-data folder, never created; "No string found" when it is missing or
// cannot be told.
std::wstring GetAppDataFolder();

// The folder of the platform's loader lists under the roaming application-data folder: the first of
// its folders that holds a dll.xml, else the first; empty when the platform keeps none or there is no
// application-data folder. Whether a boxed FSX is recorded is asked of the registry.
std::wstring LoaderListFolderPath(int platform);

// The simulator's configuration file, where it keeps its trust answers: beside the lists for the
// Steam Edition that took over FSX's folder, else the platform's own; empty for FS2004.
std::wstring SimConfigPath(int platform);
