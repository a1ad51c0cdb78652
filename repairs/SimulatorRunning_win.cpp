#include "repairs/SimulatorRunning_win.h"

#include <windows.h>
#include <tlhelp32.h>

#include "core/Paths.h"
#include "platform/UniqueHandles.h"

namespace {
bool SameText(const std::wstring& a, const std::wstring& b)
{
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// The path as the system spells it in full, so that "C:\FSX\\fsx.exe" or an 8.3 form matches what a process shows.
std::wstring FullLongPath(const std::wstring& path)
{
    wchar_t full[MAX_PATH * 4];
    const DWORD fullLength = GetFullPathNameW(path.c_str(), MAX_PATH * 4, full, nullptr);
    if (fullLength == 0 || fullLength >= MAX_PATH * 4)
        return path;
    wchar_t longPath[MAX_PATH * 4];
    const DWORD longLength = GetLongPathNameW(full, longPath, MAX_PATH * 4);
    return longLength == 0 || longLength >= MAX_PATH * 4 ? std::wstring(full) : std::wstring(longPath);
}
} // namespace

bool IsProgramRunning(const std::wstring& programPath)
{
    if (programPath.empty())
        return false;
    const std::wstring program = FullLongPath(programPath);
    const std::wstring name = FileNameOf(program);
    UniqueFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot)
        return false;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry)) {
        if (!SameText(entry.szExeFile, name))
            continue;
        UniqueKernelObject process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
        wchar_t image[MAX_PATH * 4];
        DWORD length = MAX_PATH * 4;
        if (!process || !QueryFullProcessImageNameW(process.Get(), 0, image, &length))
            return true;
        if (SameText(FullLongPath(std::wstring(image, length)), program))
            return true;
    }
    return false;
}
