#include "SystemProbes.h"

#include <aclapi.h>

#include <vector>

#include "app/RegistryHelpers.h"
#include "core/TextFormat.h"
#include "platform/UniqueHandles.h"
#include "report/SystemFacts.h"

namespace {
const wchar_t* const kPermissionTestKey = L"Software\\Brenhollow\\Test";

struct TrueVersion {
    unsigned major = 0;
    unsigned minor = 0;
    unsigned build = 0;
};

// The manifest makes GetVersion stop at 6.3, so the true version comes from ntdll when it is there.
TrueVersion ReadTrueVersion()
{
    using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
    TrueVersion version;
    if (HMODULE ntdll = GetModuleHandleW(L"ntdll")) {
        auto rtlGetVersion =
            reinterpret_cast<RtlGetVersionFunction>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
        OSVERSIONINFOW info = {};
        info.dwOSVersionInfoSize = sizeof info;
        if (rtlGetVersion && rtlGetVersion(&info) == 0) {
            version.major = info.dwMajorVersion;
            version.minor = info.dwMinorVersion;
            version.build = info.dwBuildNumber;
            return version;
        }
    }
    DWORD packed = GetVersion();
    version.major = LOBYTE(LOWORD(packed));
    version.minor = HIBYTE(LOWORD(packed));
    return version;
}

// True when this process runs on 64-bit Windows: a 64-bit build always does, a 32-bit one under WOW64.
bool IsOn64BitWindows()
{
#ifdef _WIN64
    return true;
#else
    using IsWow64ProcessFunction = BOOL(WINAPI*)(HANDLE, PBOOL);
    HMODULE kernel32 = GetModuleHandleW(L"kernel32");
    auto isWow64Process = kernel32 ? reinterpret_cast<IsWow64ProcessFunction>(
                                         reinterpret_cast<void*>(GetProcAddress(kernel32, "IsWow64Process")))
                                   : nullptr;
    BOOL isWow64 = FALSE;
    return isWow64Process && isWow64Process(GetCurrentProcess(), &isWow64) && isWow64;
#endif
}
} // namespace

std::wstring GetWindowsVersionName()
{
    TrueVersion version = ReadTrueVersion();
    return WindowsVersionName(version.major, version.minor, version.build, IsOn64BitWindows());
}

std::wstring GetSystemDataText()
{
    MEMORYSTATUSEX memory = {};
    memory.dwLength = sizeof memory;
    GlobalMemoryStatusEx(&memory);
    std::wstring processor = ReadRegString(HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0",
                                           L"ProcessorNameString");
    return ComposeSystemDataText(processor, memory.ullTotalPhys, memory.ullTotalPageFile);
}

std::wstring GetWindowsAccountName()
{
    std::vector<wchar_t> name(32767);
    DWORD size = static_cast<DWORD>(name.size());
    if (!GetUserNameW(name.data(), &size))
        return FormatErrorText(GetLastError());
    return name.data();
}

std::wstring TestRegistryPermissions()
{
    constexpr DWORD kTestValue = 121;
    WriteRegDword(kPermissionTestKey, L"DataTest", kTestValue);
    if (ReadRegDword(kPermissionTestKey, L"DataTest") != kTestValue)
        return L"RESTRICTED PERMISSIONS";
    DeleteRegKey(kPermissionTestKey);
    return L"FULL PERMISSIONS";
}

std::wstring GetFileOwnerName(const std::wstring& path)
{
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return FormatErrorText(GetLastError());

    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    DWORD result = GetSecurityInfo(file.Get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                                   nullptr, &descriptor);
    UniqueLocalMemory descriptorMemory(descriptor);
    if (result != ERROR_SUCCESS)
        return FormatErrorText(result);

    DWORD nameChars = 1;
    DWORD domainChars = 1;
    SID_NAME_USE use = SidTypeUnknown;
    LookupAccountSidW(nullptr, owner, nullptr, &nameChars, nullptr, &domainChars, &use);
    // One more character than asked for: some systems leave the terminator out of the lengths.
    std::vector<wchar_t> name(nameChars + 1);
    std::vector<wchar_t> domain(domainChars + 1);
    nameChars = static_cast<DWORD>(name.size());
    domainChars = static_cast<DWORD>(domain.size());
    if (!LookupAccountSidW(nullptr, owner, name.data(), &nameChars, domain.data(), &domainChars, &use))
        return FormatErrorText(GetLastError());
    return name.data();
}

std::wstring FormatErrorText(DWORD errorCode)
{
    wchar_t* message = nullptr;
    DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, errorCode, LANG_USER_DEFAULT, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    UniqueLocalMemory messageMemory(message);
    std::wstring text = length ? std::wstring(message, length) : std::wstring();
    return FormatText(L"Failed with error %d: %s", {static_cast<int>(errorCode), text});
}

std::wstring GetWindowsDirectoryText()
{
    wchar_t buffer[MAX_PATH] = {};
    UINT length = GetWindowsDirectoryW(buffer, MAX_PATH);
    return length < MAX_PATH ? std::wstring(buffer, length) : std::wstring();
}
