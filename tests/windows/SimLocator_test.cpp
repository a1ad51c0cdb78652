#include "tests/windows/WineFixture.h"
#include "probes/SimLocator.h"
#include "sim/SimRootLocations.h"

#include <gtest/gtest.h>

using testfix::ForgetSimulators;
using testfix::SetRegistryText;

namespace {
class SimLocatorTest : public testing::Test {
protected:
    void SetUp() override { ForgetSimulators(); }
    void TearDown() override { ForgetSimulators(); }
};
} // namespace

TEST_F(SimLocatorTest, EverySimulatorLocation)
{
    for (int platform : {9, 10, 11, 12}) {
        for (const SimRootLocation& location : GetSimRootLocations(platform)) {
            ForgetSimulators();
            const std::wstring root = std::wstring(L"X:\\") + location.valueName + L"\\" + std::to_wstring(platform);
            SetRegistryText(testfix::RootKeyOf(location.root), location.keyPath, location.valueName, root);
            EXPECT_EQ(LookUpSimRoot(platform), root) << testing::PrintToString(location.keyPath);
        }
    }
}

TEST_F(SimLocatorTest, FallbackOrder)
{
    const auto steam = GetSimRootLocations(11);
    SetRegistryText(testfix::RootKeyOf(steam[0].root), steam[0].keyPath, steam[0].valueName, L"E:\\First\\");
    SetRegistryText(testfix::RootKeyOf(steam[1].root), steam[1].keyPath, steam[1].valueName, L"E:\\Second");
    EXPECT_EQ(LookUpSimRoot(11), L"E:\\First\\");

    const auto p3d = GetSimRootLocations(12);
    SetRegistryText(testfix::RootKeyOf(p3d[2].root), p3d[2].keyPath, p3d[2].valueName, L"P:\\AppPath");
    EXPECT_EQ(LookUpSimRoot(12), L"P:\\AppPath");
    SetRegistryText(testfix::RootKeyOf(p3d[1].root), p3d[1].keyPath, p3d[1].valueName, L"P:\\SetupPath");
    EXPECT_EQ(LookUpSimRoot(12), L"P:\\SetupPath");
    SetRegistryText(testfix::RootKeyOf(p3d[0].root), p3d[0].keyPath, p3d[0].valueName, L"P:\\Machine");
    EXPECT_EQ(LookUpSimRoot(12), L"P:\\Machine");
}

// The simulators' installers are 32-bit programs: on 64-bit Windows their HKEY_LOCAL_MACHINE keys
// land in the 32-bit view, where Tarvik, itself 32-bit, reads them. A key that only a 64-bit program
// wrote is out of its sight, exactly as on Windows; HKEY_CURRENT_USER\Software is the same in both.
// (The 64-bit build of the same sources sees the other view.)
TEST_F(SimLocatorTest, RegistryViewOfTheInstallers)
{
    using testfix::kView32;
    using testfix::kView64;
    const struct {
        int platform;
        size_t location;
        REGSAM writtenIn;
        bool foundBy32Bit;
        bool foundBy64Bit;
    } cases[] = {
        {9, 0, kView32, true, false},  {9, 0, kView64, false, true},  {10, 0, kView32, true, false},
        {10, 0, kView64, false, true}, {11, 0, kView64, true, true},  {11, 0, kView32, true, true},
        {11, 1, kView32, true, false}, {11, 1, kView64, false, true}, {12, 0, kView32, true, false},
        {12, 0, kView64, false, true}, {12, 2, kView64, true, true},
    };
    constexpr bool kIs32Bit = sizeof(void*) == 4;
    for (const auto& c : cases) {
        ForgetSimulators();
        const SimRootLocation location = GetSimRootLocations(c.platform).at(c.location);
        const std::wstring root = L"D:\\Sims\\" + std::to_wstring(c.platform);
        SetRegistryText(testfix::RootKeyOf(location.root), location.keyPath, location.valueName, root, c.writtenIn);
        const bool found = kIs32Bit ? c.foundBy32Bit : c.foundBy64Bit;
        EXPECT_EQ(LookUpSimRoot(c.platform), found ? root : L"No string found")
            << testing::PrintToString(location.keyPath) << (c.writtenIn == kView32 ? " 32-bit" : " 64-bit");
    }
}

// Installers leave stale and empty values behind; the first location must not hide a good later one.
TEST_F(SimLocatorTest, StaleEmptyAndExpandableValues)
{
    using testfix::MakeInstallation;
    const std::wstring fsx = MakeInstallation(10, 10);
    const std::wstring stale = testfix::MakeScratchFolder(L"stale");
    const auto steam = GetSimRootLocations(11);
    const auto p3d = GetSimRootLocations(12);
    auto record = [](const SimRootLocation& location, const std::wstring& text, DWORD type = REG_SZ) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(testfix::RootKeyOf(location.root), location.keyPath, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, location.valueName, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    };

    // Steam Edition: a stale user path and a good DovetailGames path give both, in that order.
    record(steam[0], stale);
    record(steam[1], fsx);
    std::vector<SimRootCandidate> found = LookUpSimRoots(11);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].path, stale);
    EXPECT_EQ(found[1].path, fsx);
    EXPECT_STREQ(found[1].location.valueName, L"Install_Path");

    // Prepar3D: an empty SetupPath records nothing; AppPath is the first folder.
    ForgetSimulators();
    record(p3d[0], L"");
    record(p3d[2], fsx);
    found = LookUpSimRoots(12);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].path, fsx);
    EXPECT_EQ(LookUpSimRoot(12), fsx);

    // An expandable value is expanded; a plain one is taken as written.
    ForgetSimulators();
    wchar_t temp[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"TEMP", temp, MAX_PATH), 0u);
    record(GetSimRootLocations(10)[0], L"%TEMP%\\FSX", REG_EXPAND_SZ);
    EXPECT_EQ(LookUpSimRoot(10), std::wstring(temp) + L"\\FSX");
    record(GetSimRootLocations(10)[0], L"%TEMP%\\FSX", REG_SZ);
    EXPECT_EQ(LookUpSimRoot(10), L"%TEMP%\\FSX");

    // A root longer than the old 255-character read.
    const std::wstring longRoot = testfix::MakeFolderOfLength(testfix::MakeScratchFolder(L"longroot"), 300);
    record(GetSimRootLocations(10)[0], longRoot);
    EXPECT_EQ(LookUpSimRoot(10), longRoot);
}
