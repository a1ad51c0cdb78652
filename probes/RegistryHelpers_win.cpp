#include "probes/RegistryHelpers.h"

#include <shlwapi.h>

#include <vector>

#include "platform/ShellFunctions.h"

namespace {
constexpr DWORD kTextBufferChars = 256;
constexpr DWORD kDwordFailure = 0xFFFFFFFF;

LONG OpenOrCreateUserKey(const std::wstring& keyPath, UniqueRegKey& key)
{
    return RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                           nullptr, key.Receive(), nullptr);
}

// The text of a value's data. Stored text need not carry its terminator: read no further than the data itself.
std::wstring TextOfValueData(const wchar_t* data, DWORD bytes)
{
    std::wstring text(data, bytes / sizeof(wchar_t));
    size_t nul = text.find(L'\0');
    if (nul != std::wstring::npos)
        text.resize(nul);
    return text;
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
    return TextOfValueData(buffer, size);
}

std::wstring ReadRegStringAnyLength(HKEY root, const std::wstring& keyPath, const std::wstring& valueName)
{
    UniqueRegKey key;
    if (RegOpenKeyExW(root, keyPath.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS)
        return kNoStringFound;

    std::vector<wchar_t> buffer(kTextBufferChars);
    DWORD type = 0;
    LONG result = ERROR_MORE_DATA;
    DWORD size = 0;
    // The value may grow between asking for its size and reading it: ask again until it fits.
    while (result == ERROR_MORE_DATA) {
        size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        result = RegQueryValueExW(key.Get(), valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                                  &size);
        if (result == ERROR_MORE_DATA)
            buffer.resize(size / sizeof(wchar_t) + 1);
    }
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return kNoStringFound;
    return TextOfValueData(buffer.data(), size);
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
    return static_cast<LONG>(late::SHDeleteKeyW(HKEY_CURRENT_USER, keyPath.c_str()));
}

LONG OpenOrCreateRegKey(const std::wstring& keyPath, REGSAM access, UniqueRegKey& key, bool& created)
{
    DWORD disposition = 0;
    LONG result = RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                                  nullptr, key.Receive(), &disposition);
    created = result == ERROR_SUCCESS && disposition == REG_CREATED_NEW_KEY;
    return result;
}

bool DeleteRegKeyIfEmpty(const std::wstring& keyPath)
{
    {
        UniqueRegKey key;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS)
            return false;
        DWORD subkeys = 0;
        DWORD values = 0;
        if (RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                             nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
            subkeys != 0 || values != 0)
            return false;
    }
    return RegDeleteKeyW(HKEY_CURRENT_USER, keyPath.c_str()) == ERROR_SUCCESS;
}
