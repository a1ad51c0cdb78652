#include "WineFixture.h"
#include "sim/SimLocator.h"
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
TEST_F(SimLocatorTest, RegistryViewOfTheInstallers)
{
    using testfix::kView32;
    using testfix::kView64;
    const struct {
        int platform;
        size_t location;
        REGSAM writtenIn;
        bool found;
    } cases[] = {
        {9, 0, kView32, true},  {9, 0, kView64, false},  {10, 0, kView32, true}, {10, 0, kView64, false},
        {11, 0, kView64, true}, {11, 0, kView32, true},  {11, 1, kView32, true}, {11, 1, kView64, false},
        {12, 0, kView32, true}, {12, 0, kView64, false}, {12, 2, kView64, true},
    };
    for (const auto& c : cases) {
        ForgetSimulators();
        const SimRootLocation location = GetSimRootLocations(c.platform).at(c.location);
        const std::wstring root = L"D:\\Sims\\" + std::to_wstring(c.platform);
        SetRegistryText(testfix::RootKeyOf(location.root), location.keyPath, location.valueName, root, c.writtenIn);
        EXPECT_EQ(LookUpSimRoot(c.platform), c.found ? root : L"No string found")
            << testing::PrintToString(location.keyPath) << (c.writtenIn == kView32 ? " 32-bit" : " 64-bit");
    }
}
