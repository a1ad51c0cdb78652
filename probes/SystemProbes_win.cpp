#include "probes/SystemProbes.h"

#include <aclapi.h>

#include <algorithm>
#include <vector>

#include "core/TextFormat.h"
#include "platform/UniqueHandles.h"
#include "probes/RegistryHelpers.h"
#include "probes/SystemFacts.h"

namespace {
const wchar_t* const kPermissionParentKey = L"Software\\Brenhollow";
const wchar_t* const kPermissionTestKey = L"Software\\Brenhollow\\Test";
const wchar_t* const kPermissionTestValue = L"DataTest";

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

// A key of the permission test under HKEY_CURRENT_USER, created when missing. One that this test
// created goes again on the way out, unless something else has been put in it meanwhile.
class PermissionTestKey {
public:
    PermissionTestKey(const wchar_t* keyPath, REGSAM access) : m_keyPath(keyPath)
    {
        OpenOrCreateRegKey(m_keyPath, access, m_key, m_created);
    }
    ~PermissionTestKey()
    {
        m_key.Reset();
        if (m_created)
            DeleteRegKeyIfEmpty(m_keyPath);
    }
    PermissionTestKey(const PermissionTestKey&) = delete;
    PermissionTestKey& operator=(const PermissionTestKey&) = delete;

    bool IsOpen() const { return m_key.IsValid(); }
    HKEY Get() const { return m_key.Get(); }

private:
    std::wstring m_keyPath;
    UniqueRegKey m_key;
    bool m_created = false;
};

// What a key held under one value name before the test wrote there: put back on the way out, or the
// test's value removed when there was none.
class SavedRegValue {
public:
    SavedRegValue(HKEY key, const wchar_t* valueName) : m_key(key), m_valueName(valueName), m_data(64)
    {
        LONG result = ERROR_MORE_DATA;
        while (result == ERROR_MORE_DATA) {
            DWORD size = static_cast<DWORD>(m_data.size());
            result = RegQueryValueExW(m_key, m_valueName, nullptr, &m_type, m_data.data(), &size);
            if (result == ERROR_SUCCESS)
                m_data.resize(size);
            else if (result == ERROR_MORE_DATA)
                m_data.resize(std::max<size_t>(size, m_data.size() * 2));
        }
        m_existed = result == ERROR_SUCCESS;
        m_saved = m_existed || result == ERROR_FILE_NOT_FOUND;
    }
    ~SavedRegValue()
    {
        if (!m_saved)
            return;
        if (m_existed)
            RegSetValueExW(m_key, m_valueName, 0, m_type, m_data.data(), static_cast<DWORD>(m_data.size()));
        else
            RegDeleteValueW(m_key, m_valueName);
    }
    SavedRegValue(const SavedRegValue&) = delete;
    SavedRegValue& operator=(const SavedRegValue&) = delete;

    // False when the earlier value could not be read, and so could not be put back.
    bool IsSaved() const { return m_saved; }

private:
    HKEY m_key;
    const wchar_t* m_valueName;
    DWORD m_type = REG_NONE;
    std::vector<BYTE> m_data;
    bool m_existed = false;
    bool m_saved = false;
};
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
    std::wstring processor = ReadRegStringAnyLength(
        HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", L"ProcessorNameString");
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
    constexpr DWORD kTestDatum = 121;
    const wchar_t* const restricted = L"RESTRICTED PERMISSIONS";
    // The customer's registry is left as it was found, whatever the outcome: the objects below undo
    // what the test did, innermost first.
    PermissionTestKey parent(kPermissionParentKey, KEY_QUERY_VALUE);
    PermissionTestKey test(kPermissionTestKey, KEY_ALL_ACCESS);
    if (!test.IsOpen())
        return restricted;
    SavedRegValue earlier(test.Get(), kPermissionTestValue);
    if (!earlier.IsSaved())
        return restricted;
    WriteRegDword(kPermissionTestKey, kPermissionTestValue, kTestDatum);
    if (ReadRegDword(kPermissionTestKey, kPermissionTestValue) != kTestDatum)
        return restricted;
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
    std::wstring_view text = length ? std::wstring_view(message, length) : std::wstring_view();
    // System texts end in a line break of their own; the report puts its own line ends.
    return FormatText(L"Failed with error %d: %s", {static_cast<int>(errorCode), TrimTrailingLineEnds(text)});
}

std::wstring GetWindowsDirectoryText()
{
    wchar_t buffer[MAX_PATH] = {};
    UINT length = GetWindowsDirectoryW(buffer, MAX_PATH);
    return length < MAX_PATH ? std::wstring(buffer, length) : std::wstring();
}
