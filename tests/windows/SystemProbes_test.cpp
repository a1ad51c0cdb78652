#include "WineFixture.h"
#include "app/RegistryHelpers.h"
#include "report/SystemProbes.h"

#include <gtest/gtest.h>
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

TEST(SystemProbes, AccountName)
{
    wchar_t name[256] = {};
    DWORD size = 256;
    ASSERT_TRUE(GetUserNameW(name, &size));
    EXPECT_EQ(GetWindowsAccountName(), name);
}

TEST(SystemProbes, RegistryPermissionsLeaveTheParentOnly)
{
    DeleteRegKey(L"Software\\Brenhollow");
    EXPECT_EQ(TestRegistryPermissions(), L"FULL PERMISSIONS");
    EXPECT_FALSE(RegKeyExists(L"Software\\Brenhollow\\Test"));
    EXPECT_TRUE(RegKeyExists(L"Software\\Brenhollow"));
    for (REGSAM view : testfix::kBothViews)
        EXPECT_FALSE(testfix::KeyExists(HKEY_CURRENT_USER, L"Software\\Brenhollow\\Test", view)) << view;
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
} // namespace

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
    // The system's text comes unchanged, its closing line break included.
    EXPECT_EQ(notFound.substr(notFound.size() - 2), L"\r\n");
    EXPECT_EQ(FormatErrorText(0x2000ABCD), L"Failed with error 536914893: ");
}
