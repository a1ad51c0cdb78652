#pragma once
#include <windows.h>

#include <string>

// Facts about the machine for the report. Each answers a text in every case; a failure becomes
// part of that text.
std::wstring GetWindowsVersionName();
std::wstring GetSystemDataText();
std::wstring GetWindowsAccountName();
std::wstring TestRegistryPermissions();
std::wstring GetFileOwnerName(const std::wstring& path);
// "Failed with error %d: %s" with the system's own text for the code.
std::wstring FormatErrorText(DWORD errorCode);
std::wstring GetWindowsDirectoryText();
