#include "tests/windows/WineFixture.h"
#include "probes/RegistryHelpers.h"
#include "probes/SystemProbes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <regex>

TEST(SystemProbes, WindowsVersionNameOfThisMachine)
{
    const std::wstring name = GetWindowsVersionName();
    const std::wregex known(L"Windows (XP|Vista|7|8|8\\.1|10|11)/(32|64)");
    EXPECT_TRUE(std::regex_match(name, known)) << testfix::Narrow(name);
    // The test prefix is a 64-bit Windows: the 32-bit program sees it through WOW64 and says so.
    EXPECT_EQ(name.substr(name.size() - 3), L"/64");
}

TEST(SystemProbes, SystemDataHasThreeLines)
{
    const std::wstring text = GetSystemDataText();
    const std::wregex shape(L"Processor type: [^\n]*\nSystem RAM: [0-9]+\\.[0-9]{4} (MB|GB)\n"
                            L"Page File Size: [0-9]+\\.[0-9]{4} (MB|GB)\n");
    EXPECT_TRUE(std::regex_match(text, shape)) << testfix::Narrow(text);
}

// The processor's name as the machine records it, on the report's one line.
TEST(SystemProbes, ProcessorNameAsOneLine)
{
    const std::wstring processorKey = L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
    testfix::RegistryValueRestorer restore(HKEY_LOCAL_MACHINE, processorKey, L"ProcessorNameString");
    const struct {
        std::wstring stored;
        std::wstring line;
    } cases[] = {
        {L"  Intel(R) Core(TM) i7", L"  Intel(R) Core(TM) i7"},
        {L"Intel(R)\nCore\x1A(TM)\r", L"Intel(R) Core (TM) "},
        {std::wstring(255, L'a') + L"beyond", std::wstring(255, L'a')},
        {std::wstring(600, L'b'), std::wstring(255, L'b')},
    };
    for (const auto& c : cases) {
        testfix::SetRegistryText(HKEY_LOCAL_MACHINE, processorKey, L"ProcessorNameString", c.stored);
        const std::wstring text = GetSystemDataText();
        EXPECT_EQ(text.substr(0, text.find(L"\nSystem RAM: ")), L"Processor type: " + c.line)
            << testfix::Narrow(c.stored);
    }
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, processorKey.c_str(), L"ProcessorNameString");
    EXPECT_EQ(GetSystemDataText().rfind(L"Processor type: No string found\n", 0), 0u);
}

TEST(SystemProbes, AccountName)
{
    wchar_t name[256] = {};
    DWORD size = 256;
    ASSERT_TRUE(GetUserNameW(name, &size));
    EXPECT_EQ(GetWindowsAccountName(), name);
}

namespace {
// Makes "Software\Brenhollow\Test" a registry link to a key that cannot exist, so that the key can
// be neither opened nor created, as for a user whose rights stop there. Removed again on destruction.
class UnopenableTestKey {
public:
    UnopenableTestKey()
    {
        HKEY parent = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Brenhollow", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &parent,
                        nullptr);
        HKEY link = nullptr;
        RegCreateKeyExW(parent, L"Test", 0, nullptr, REG_OPTION_CREATE_LINK | REG_OPTION_VOLATILE,
                        KEY_ALL_ACCESS | KEY_CREATE_LINK, nullptr, &link, nullptr);
        const std::wstring target = L"\\Registry\\Nowhere\\Missing";
        RegSetValueExW(link, L"SymbolicLinkValue", 0, REG_LINK, reinterpret_cast<const BYTE*>(target.c_str()),
                       static_cast<DWORD>(target.size() * sizeof(wchar_t)));
        RegCloseKey(link);
        RegCloseKey(parent);
    }
    ~UnopenableTestKey()
    {
        HKEY link = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Brenhollow\\Test", REG_OPTION_OPEN_LINK,
                          DELETE | KEY_ALL_ACCESS, &link) != ERROR_SUCCESS)
            return;
        using NtDeleteKeyFunction = LONG(WINAPI*)(HANDLE);
        auto deleteKey = reinterpret_cast<NtDeleteKeyFunction>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll"), "NtDeleteKey")));
        if (deleteKey)
            deleteKey(link);
        RegCloseKey(link);
    }
    static bool StillThere()
    {
        HKEY link = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Brenhollow\\Test", REG_OPTION_OPEN_LINK, KEY_READ, &link) !=
            ERROR_SUCCESS)
            return false;
        RegCloseKey(link);
        return true;
    }
};

void SetValue(const std::wstring& keyPath, const wchar_t* name, DWORD type, const void* data, DWORD size)
{
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(key);
}

void MakeKey(const std::wstring& keyPath)
{
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    RegCloseKey(key);
}

void SetText(const std::wstring& keyPath, const wchar_t* name, const std::wstring& text)
{
    SetValue(keyPath, name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

void SetDword(const std::wstring& keyPath, const wchar_t* name, DWORD value)
{
    SetValue(keyPath, name, REG_DWORD, &value, sizeof value);
}

// The lines of one snapshot that the other lacks, marked "-" (gone) and "+" (new).
std::string SnapshotChanges(const std::wstring& before, const std::wstring& after)
{
    auto lines = [](const std::wstring& text) {
        std::vector<std::wstring> list;
        for (size_t start = 0, end; start < text.size(); start = end + 1) {
            end = text.find(L'\n', start);
            list.push_back(text.substr(start, end - start));
        }
        std::sort(list.begin(), list.end());
        return list;
    };
    const std::vector<std::wstring> old = lines(before), now = lines(after);
    std::vector<std::wstring> gone, added;
    std::set_difference(old.begin(), old.end(), now.begin(), now.end(), std::back_inserter(gone));
    std::set_difference(now.begin(), now.end(), old.begin(), old.end(), std::back_inserter(added));
    std::string changes;
    for (const std::wstring& line : gone)
        changes += "- " + testfix::Narrow(line) + "\n";
    for (const std::wstring& line : added)
        changes += "+ " + testfix::Narrow(line) + "\n";
    return changes;
}

const std::wstring kVendorKey = L"Software\\Brenhollow";
const std::wstring kTestKey = L"Software\\Brenhollow\\Test";
} // namespace

// Whatever the customer's registry holds where the test writes, and whatever the outcome, it is the same
// afterwards: keys the test made go again, keys it found stay with all they hold.
TEST(SystemProbes, RegistryPermissionsLeaveTheRegistryAsFound)
{
    const struct {
        const char* name;
        void (*prepare)();
        bool outOfReach;
        const wchar_t* expected;
    } cases[] = {
        {"nothing there", [] {}, false, L"FULL PERMISSIONS"},
        {"empty vendor key", [] { MakeKey(kVendorKey); }, false, L"FULL PERMISSIONS"},
        {"vendor key with other content",
         [] {
             SetText(kVendorKey, L"Installed", L"C:\\Brenhollow");
             SetDword(kVendorKey + L"\\Fennick", L"Version", 3);
         },
         false, L"FULL PERMISSIONS"},
        {"empty Test key", [] { MakeKey(kTestKey); }, false, L"FULL PERMISSIONS"},
        {"Test key with values and subkeys",
         [] {
             SetText(kTestKey, L"Owner", L"someone else");
             SetDword(kTestKey, L"Count", 5);
             SetText(kTestKey + L"\\Inner\\Deeper", L"", L"default");
         },
         false, L"FULL PERMISSIONS"},
        {"DataTest there as a number",
         [] {
             SetDword(kTestKey, L"DataTest", 7);
             SetText(kTestKey, L"Other", L"x");
         },
         false, L"FULL PERMISSIONS"},
        {"DataTest there as a text",
         [] {
             SetText(kTestKey, L"DataTest",
                     L"not a number, and longer than 64 bytes "
                     L"so that it is read in two goes");
         },
         false, L"FULL PERMISSIONS"},
        {"Test key out of reach", [] {}, true, L"RESTRICTED PERMISSIONS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteRegKey(kVendorKey);
        c.prepare();
        std::optional<UnopenableTestKey> outOfReach;
        if (c.outOfReach)
            outOfReach.emplace();
        const std::wstring before = testfix::RegistrySnapshot(HKEY_CURRENT_USER, L"");
        EXPECT_EQ(TestRegistryPermissions(), c.expected);
        const std::wstring after = testfix::RegistrySnapshot(HKEY_CURRENT_USER, L"");
        EXPECT_EQ(SnapshotChanges(before, after), "");
        EXPECT_NE(before.find(L"\\Software\\Wine]"), std::wstring::npos) << "the snapshot reaches the whole hive";
    }
    DeleteRegKey(kVendorKey);
}

TEST(SystemProbes, RegistryPermissionsRestrictedWhenTheKeyIsOutOfReach)
{
    DeleteRegKey(L"Software\\Brenhollow");
    {
        UnopenableTestKey outOfReach;
        EXPECT_EQ(TestRegistryPermissions(), L"RESTRICTED PERMISSIONS");
        EXPECT_TRUE(UnopenableTestKey::StillThere()) << "nothing is deleted";
    }
    EXPECT_EQ(TestRegistryPermissions(), L"FULL PERMISSIONS");
}

TEST(SystemProbes, OwnerOfFiles)
{
    const std::wstring folder = testfix::MakeScratchFolder(L"owner");
    testfix::WriteBytes(folder + L"\\Display.cfg", "[Display]\r\n");
    const std::wstring owner = GetFileOwnerName(folder + L"\\Display.cfg");
    EXPECT_FALSE(owner.empty());
    EXPECT_EQ(owner.find(L'\\'), std::wstring::npos) << "no domain: " << testfix::Narrow(owner);
    EXPECT_EQ(owner.rfind(L"Failed with error", 0), std::wstring::npos) << testfix::Narrow(owner);

    const std::wstring missing = GetFileOwnerName(folder + L"\\missing\\Display.cfg");
    EXPECT_EQ(missing, FormatErrorText(ERROR_PATH_NOT_FOUND));
    const std::wstring missingFile = GetFileOwnerName(folder + L"\\Nothing.cfg");
    EXPECT_EQ(missingFile, FormatErrorText(ERROR_FILE_NOT_FOUND));
}

TEST(SystemProbes, FormatErrorText)
{
    const std::wstring notFound = FormatErrorText(2);
    EXPECT_EQ(notFound.rfind(L"Failed with error 2: ", 0), 0u) << testfix::Narrow(notFound);
    EXPECT_GT(notFound.size(), std::wstring(L"Failed with error 2: ").size());
    // The system's text ends in a line break, which the report does not want.
    EXPECT_EQ(notFound.find_first_of(L"\r\n"), std::wstring::npos) << testfix::Narrow(notFound);
    EXPECT_NE(notFound.back(), L' ');
    EXPECT_EQ(FormatErrorText(0x2000ABCD), L"Failed with error 536914893: ");
}
