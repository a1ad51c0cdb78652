#include "repairs/TrustRepairs_win.h"

#include <windows.h>

#include "checks/trust/WinTrustCheck.h"
#include "core/TextFormat.h"
#include "platform/UniqueHandles.h"
#include "probes/MachineSettings_win.h"
#include "probes/SystemProbes.h"
#include "repairs/FileSwap_win.h"
#include "repairs/MistrustedLines.h"

namespace {
// A configuration file far larger than any simulator writes is not repaired.
constexpr size_t kLargestConfigBytes = 64u << 20;

bool ReadState(HKEY key, DWORD& state, LONG& status)
{
    DWORD type = 0, size = sizeof state;
    status = RegQueryValueExW(key, L"State", nullptr, &type, reinterpret_cast<BYTE*>(&state), &size);
    return status == ERROR_SUCCESS && type == REG_DWORD && size == sizeof state;
}

std::wstring RegistryFailure(LONG status)
{
    if (status == ERROR_ACCESS_DENIED)
        return L"Access to its registry key was denied.";
    return L"Its registry key could not be changed: " + FormatErrorText(static_cast<DWORD>(status)) + L".";
}
} // namespace

RepairResult RepairWinTrustState(const RepairOffer& offer, const std::function<void()>& afterWrite)
{
    RepairResult result;
    result.offer = offer;
    UniqueRegKey key;
    LONG status = RegOpenKeyExW(HKEY_CURRENT_USER, kWinTrustKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, key.Receive());
    if (status != ERROR_SUCCESS) {
        result.failure = RegistryFailure(status);
        return result;
    }
    DWORD state = 0;
    if (!ReadState(key.Get(), state, status) || state != offer.winTrustState) {
        result.failure = L"It has changed since the report was written; run the report again.";
        return result;
    }
    const DWORD cleared = state & ~kWinTrustOnlyPersonalTrust;
    status = RegSetValueExW(key.Get(), L"State", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&cleared), sizeof cleared);
    if (status != ERROR_SUCCESS) {
        result.failure = RegistryFailure(status);
        return result;
    }
    if (afterWrite)
        afterWrite();
    DWORD back = 0;
    if (!ReadState(key.Get(), back, status) || back != cleared) {
        RegSetValueExW(key.Get(), L"State", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&state), sizeof state);
        result.failure = L"The new value did not read back as it was written, so the old one was written again.";
        return result;
    }
    RegFlushKey(key.Get());
    result.done = true;
    result.newState = cleared;
    return result;
}

bool CountMistrustedLines(const std::wstring& path, size_t& lines, std::wstring& failure)
{
    std::string original;
    if (!ReadFileToRepair(path, kLargestConfigBytes, original, failure))
        return false;
    lines = RemoveMistrustedLines(original).removed;
    if (lines == 0)
        failure = L"It no longer holds a line that marks a module never to be loaded; run the report again.";
    return lines != 0;
}

RepairResult RepairMistrustedLines(const RepairOffer& offer, const std::wstring& stamp)
{
    RepairResult result;
    result.offer = offer;
    std::string original;
    if (!ReadFileToRepair(offer.path, kLargestConfigBytes, original, result.failure))
        return result;
    MistrustedLinesRemoval removal = RemoveMistrustedLines(original);
    if (removal.removed == 0) {
        result.failure = L"It no longer holds a line that marks a module never to be loaded; run the report again.";
        return result;
    }
    const FileSwapResult swap = SwapFileKeepingOriginal(offer.path, original, removal.bytes, stamp);
    result.done = swap.done;
    result.backupPath = swap.backupPath;
    result.failure = swap.failure;
    result.unchanged = swap.unchanged;
    result.removedLines = removal.removed;
    return result;
}
