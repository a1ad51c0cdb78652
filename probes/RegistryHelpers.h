#pragma once
#include <windows.h>

#include <string>

#include "core/RegistrySentinel.h"
#include "platform/UniqueHandles.h"

// Reads a text value (REG_SZ or REG_EXPAND_SZ, at most 255 characters) from an existing key.
// Answers kNoStringFound on any failure and never creates a key.
std::wstring ReadRegString(HKEY root, const std::wstring& keyPath, const std::wstring& valueName);
// The same for a text of any length.
std::wstring ReadRegStringAnyLength(HKEY root, const std::wstring& keyPath, const std::wstring& valueName);

// DWORD values under HKEY_CURRENT_USER; these open the key with create semantics.
DWORD ReadRegDword(const std::wstring& keyPath, const std::wstring& valueName); // 0xFFFFFFFF on failure
bool WriteRegDword(const std::wstring& keyPath, const std::wstring& valueName, DWORD value);

bool RegKeyExists(const std::wstring& keyPath);
// Deletes the key with everything below it; ERROR_SUCCESS also when it was not there.
LONG DeleteRegKey(const std::wstring& keyPath);

// Opens a key under HKEY_CURRENT_USER, creating it when missing; created tells whether this call made it.
LONG OpenOrCreateRegKey(const std::wstring& keyPath, REGSAM access, UniqueRegKey& key, bool& created);
// Deletes a key under HKEY_CURRENT_USER only when it holds neither values nor subkeys; true when it is gone.
bool DeleteRegKeyIfEmpty(const std::wstring& keyPath);
