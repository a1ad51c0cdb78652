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
