#include "RegistryHelpers.h"

#include <shlwapi.h>

#include "platform/UniqueHandles.h"

namespace {
constexpr DWORD kTextBufferChars = 256;
constexpr DWORD kDwordFailure = 0xFFFFFFFF;

LONG OpenOrCreateUserKey(const std::wstring& keyPath, UniqueRegKey& key)
{
    return RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                           nullptr, key.Receive(), nullptr);
}
} // namespace

std::wstring ReadRegString(HKEY root, const std::wstring& keyPath, const std::wstring& valueName)
{
    UniqueRegKey key;
    if (RegOpenKeyExW(root, keyPath.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS)
        return kNoStringFound;

    wchar_t buffer[kTextBufferChars] = {};
    DWORD type = 0;
    DWORD size = sizeof buffer;
    if (RegQueryValueExW(key.Get(), valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
        ERROR_SUCCESS)
        return kNoStringFound;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return kNoStringFound;
    // Stored text need not carry its terminator: read no further than the data itself.
    size_t chars = size / sizeof(wchar_t);
    std::wstring text(buffer, chars);
    size_t nul = text.find(L'\0');
    if (nul != std::wstring::npos)
        text.resize(nul);
    return text;
}

DWORD ReadRegDword(const std::wstring& keyPath, const std::wstring& valueName)
{
    UniqueRegKey key;
    if (OpenOrCreateUserKey(keyPath, key) != ERROR_SUCCESS)
        return kDwordFailure;
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegQueryValueExW(key.Get(), valueName.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) !=
        ERROR_SUCCESS)
        return kDwordFailure;
    return value;
}

bool WriteRegDword(const std::wstring& keyPath, const std::wstring& valueName, DWORD value)
{
    UniqueRegKey key;
    if (OpenOrCreateUserKey(keyPath, key) != ERROR_SUCCESS)
        return false;
    return RegSetValueExW(key.Get(), valueName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof value) == ERROR_SUCCESS;
}

bool RegKeyExists(const std::wstring& keyPath)
{
    UniqueRegKey key;
    return RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, key.Receive()) == ERROR_SUCCESS;
}

LONG DeleteRegKey(const std::wstring& keyPath)
{
    if (!RegKeyExists(keyPath))
        return ERROR_SUCCESS;
    return static_cast<LONG>(SHDeleteKeyW(HKEY_CURRENT_USER, keyPath.c_str()));
}
