#include "tests/windows/WineFixture.h"
#include "probes/MachineSettings_win.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <tuple>
#include <vector>

namespace {
const wchar_t* const kNdpKey = L"SOFTWARE\\Microsoft\\NET Framework Setup\\NDP";

void SetValue(HKEY root, const std::wstring& keyPath, const wchar_t* name, DWORD type, const void* data, DWORD bytes,
              REGSAM view = 0)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), bytes);
    RegCloseKey(key);
}

void SetDword(HKEY root, const std::wstring& keyPath, const wchar_t* name, DWORD value, REGSAM view = 0)
{
    SetValue(root, keyPath, name, REG_DWORD, &value, sizeof value, view);
}

// The framework keys as a test lays them, in both registry views; the prefix is this test run's own.
class DotNetFactsTest : public testing::Test {
protected:
    void SetUp() override { TearDown(); }
    void TearDown() override
    {
        for (REGSAM view : testfix::kBothViews)
            testfix::DeleteKeyTree(HKEY_LOCAL_MACHINE, kNdpKey, view);
    }
};

// The Software Publishing key as a test lays it; the prefix is this test run's own.
class WinTrustFactsTest : public testing::Test {
protected:
    void SetUp() override { TearDown(); }
    void TearDown() override { testfix::DeleteKeyTree(HKEY_CURRENT_USER, kWinTrustKey, 0); }
};
} // namespace

TEST_F(DotNetFactsTest, InstallIsReadInEitherView)
{
    const struct {
        const char* what;
        std::vector<std::tuple<const wchar_t*, DWORD, REGSAM>> installs; // subkey of NDP, Install, view
        bool v35;
        bool v4;
    } cases[] = {
        {"no framework", {}, false, false},
        {"4 in the 64-bit view", {{L"v4\\Full", 1, testfix::kView64}}, false, true},
        {"3.5 in the 32-bit view", {{L"v3.5", 1, testfix::kView32}}, true, false},
        {"both, one in each view", {{L"v3.5", 1, testfix::kView64}, {L"v4\\Full", 1, testfix::kView32}}, true, true},
        {"Install 0", {{L"v3.5", 0, testfix::kView64}, {L"v4\\Full", 0, testfix::kView32}}, false, false},
        // The client profile alone is not the full framework.
        {"4 client profile only", {{L"v4\\Client", 1, testfix::kView64}}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        for (const auto& [subkey, install, view] : c.installs)
            SetDword(HKEY_LOCAL_MACHINE, std::wstring(kNdpKey) + L"\\" + subkey, L"Install", install, view);
        const DotNetFacts facts = ReadDotNetFacts();
        EXPECT_TRUE(facts.read) << testfix::Narrow(facts.error);
        EXPECT_EQ(facts.v35Installed, c.v35);
        EXPECT_EQ(facts.v4Installed, c.v4);
    }
}

TEST_F(WinTrustFactsTest, TheSoftwarePublishingState)
{
    const struct {
        const char* what;
        DWORD type; // REG_NONE: no value (the key holds only another one)
        DWORD number;
        const wchar_t* text;
        bool read;
        bool present;
        uint32_t state;
        const wchar_t* errorHas;
    } cases[] = {
        {"never asks", REG_DWORD, 0x63C00, L"", true, true, 0x63C00, L""},
        {"Windows' default", REG_DWORD, 0x23C00, L"", true, true, 0x23C00, L""},
        {"no value", REG_NONE, 0, L"", true, false, 0, L""},
        {"text", REG_SZ, 0, L"0x63c00", false, false, 0, L"State is not a REG_DWORD value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        if (c.type == REG_DWORD)
            SetDword(HKEY_CURRENT_USER, kWinTrustKey, L"State", c.number);
        else if (c.type == REG_SZ)
            SetValue(HKEY_CURRENT_USER, kWinTrustKey, L"State", REG_SZ, c.text,
                     static_cast<DWORD>((wcslen(c.text) + 1) * sizeof(wchar_t)));
        else
            SetDword(HKEY_CURRENT_USER, kWinTrustKey, L"Policy", 1);
        const WinTrustFacts facts = ReadWinTrustFacts();
        EXPECT_EQ(facts.read, c.read);
        EXPECT_EQ(facts.present, c.present);
        EXPECT_EQ(facts.state, c.state);
        EXPECT_NE(facts.error.find(c.errorHas), std::wstring::npos) << testfix::Narrow(facts.error);
    }
}

// Reading the State never makes its key: a machine where it is missing stays so.
TEST_F(WinTrustFactsTest, AMissingKeyIsNotSetAndNotMade)
{
    const WinTrustFacts facts = ReadWinTrustFacts();
    EXPECT_TRUE(facts.read);
    EXPECT_FALSE(facts.present);
    EXPECT_FALSE(testfix::KeyExists(HKEY_CURRENT_USER, kWinTrustKey));
}
