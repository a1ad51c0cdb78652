#pragma once
#include <windows.h>

#include <string>

// Facts about the machine for the report. Each answers a text in every case; a failure becomes
// part of that text.
std::wstring GetWindowsVersionName();
std::wstring GetSystemDataText();
std::wstring GetWindowsAccountName();
// "FULL PERMISSIONS" when a DWORD written under HKEY_CURRENT_USER\Software\Brenhollow\Test reads back
// unchanged, else "RESTRICTED PERMISSIONS". Leaves the registry as it found it: keys it made go again when
// empty, and an earlier value of its name is put back.
std::wstring TestRegistryPermissions();
std::wstring GetFileOwnerName(const std::wstring& path);
// "Failed with error %d: %s" with the system's own text for the code, without its closing line break.
std::wstring FormatErrorText(DWORD errorCode);
std::wstring GetWindowsDirectoryText();
