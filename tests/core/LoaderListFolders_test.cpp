#include "sim/LoaderListFolders.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(LoaderListFolder, PerPlatform)
{
    EXPECT_STREQ(LoaderListFolder(10), L"Microsoft\\FSX");
    EXPECT_STREQ(LoaderListFolder(11), L"Microsoft\\FSX-SE");
    EXPECT_STREQ(LoaderListFolder(12), L"Lockheed Martin\\Prepar3D");
    EXPECT_EQ(LoaderListFolder(9), nullptr);
    EXPECT_EQ(LoaderListFolder(0), nullptr);
    EXPECT_EQ(LoaderListFolder(13), nullptr);
}

TEST(LoaderListFolders, Prepar3DV2HasItsOwnFolderAfterTheFirst)
{
    using Folders = std::vector<std::wstring>;
    auto folders = [](int platform) {
        Folders names;
        for (const wchar_t* folder : LoaderListFolders(platform))
            names.push_back(folder);
        return names;
    };
    EXPECT_EQ(folders(10), Folders{L"Microsoft\\FSX"});
    EXPECT_EQ(folders(11), Folders{L"Microsoft\\FSX-SE"});
    EXPECT_EQ(folders(12), (Folders{L"Lockheed Martin\\Prepar3D", L"Lockheed Martin\\Prepar3D v2"}));
    EXPECT_TRUE(folders(9).empty());
}
