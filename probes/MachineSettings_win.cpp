#include "probes/MachineSettings_win.h"

#include <windows.h>

#include "core/TextFormat.h"
#include "platform/UniqueHandles.h"
#include "probes/SystemProbes.h"

const wchar_t* const kWinTrustKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\WinTrust\\Trust Providers\\Software Publishing";

namespace {
const wchar_t* const kNdp35Key = L"SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v3.5";
const wchar_t* const kNdp4Key = L"SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v4\\Full";

// A DWORD value: its number, absent (the key or the value is not there), or why it could not be read.
struct DwordValue {
    bool read = false;
    bool present = false;
    DWORD value = 0;
    std::wstring error;
};

DwordValue ReadDword(HKEY root, const wchar_t* keyPath, const wchar_t* valueName, REGSAM view)
{
    DwordValue result;
    UniqueRegKey key;
    LONG status = RegOpenKeyExW(root, keyPath, 0, KEY_QUERY_VALUE | view, key.Receive());
    if (status == ERROR_FILE_NOT_FOUND) {
        result.read = true;
        return result;
    }
    if (status != ERROR_SUCCESS) {
        result.error = FormatErrorText(static_cast<DWORD>(status));
        return result;
    }
    DWORD type = 0;
    DWORD size = sizeof result.value;
    status = RegQueryValueExW(key.Get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(&result.value), &size);
    if (status == ERROR_FILE_NOT_FOUND) {
        result.read = true;
        return result;
    }
    if (status == ERROR_MORE_DATA || (status == ERROR_SUCCESS && (type != REG_DWORD || size != sizeof(DWORD)))) {
        result.error = FormatText(L"%s is not a REG_DWORD value (type %d, %d bytes)",
                                  {valueName, static_cast<long long>(type), static_cast<long long>(size)});
        return result;
    }
    if (status != ERROR_SUCCESS) {
        result.error = FormatErrorText(static_cast<DWORD>(status));
        return result;
    }
    result.read = result.present = true;
    return result;
}

// Install = 1 in either view. The key is read when one view could be read.
bool ReadInstalled(const wchar_t* keyPath, bool& installed, std::wstring& error)
{
    bool read = false;
    installed = false;
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        const DwordValue install = ReadDword(HKEY_LOCAL_MACHINE, keyPath, L"Install", view);
        read = read || install.read;
        installed = installed || (install.present && install.value == 1);
        if (!install.read && error.empty())
            error = FormatText(L"HKEY_LOCAL_MACHINE\\%s: %s", {keyPath, install.error});
    }
    return read;
}
} // namespace

DotNetFacts ReadDotNetFacts()
{
    DotNetFacts facts;
    std::wstring error;
    const bool read35 = ReadInstalled(kNdp35Key, facts.v35Installed, error);
    const bool read4 = ReadInstalled(kNdp4Key, facts.v4Installed, error);
    facts.read = read35 && read4;
    if (!facts.read)
        facts.error = error;
    return facts;
}

WinTrustFacts ReadWinTrustFacts()
{
    const DwordValue state = ReadDword(HKEY_CURRENT_USER, kWinTrustKey, L"State", 0);
    WinTrustFacts facts;
    facts.read = state.read;
    facts.present = state.present;
    facts.state = state.present ? state.value : 0;
    facts.error = state.error;
    return facts;
}
