/*
 * Tests which per-user folders hold loader lists for each platform number. LoaderListFolder gives
 * the single folder for 10, 11 and 12, and null outside that range. LoaderListFolders gives every
 * folder to search, with the platform's own folder first.
 */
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

TEST(LoaderListFolders, OwnFolderFirstAndTheSteamEditionAlone)
{
    using Folders = std::vector<std::wstring>;
    auto folders = [](int platform, bool boxedFsx) {
        Folders names;
        for (const wchar_t* folder : LoaderListFolders(platform, boxedFsx))
            names.push_back(folder);
        return names;
    };
    for (bool boxedFsx : {false, true}) {
        EXPECT_EQ(folders(10, boxedFsx), Folders{L"Microsoft\\FSX"});
        EXPECT_EQ(folders(12, boxedFsx), (Folders{L"Lockheed Martin\\Prepar3D v2", L"Lockheed Martin\\Prepar3D"}));
        EXPECT_TRUE(folders(9, boxedFsx).empty());
    }
    EXPECT_EQ(folders(11, true), Folders{L"Microsoft\\FSX-SE"});
    // Only for 11 without a boxed FSX is the FSX folder searched as well; with boxedFsx true it is
    // left out.
    EXPECT_EQ(folders(11, false), (Folders{L"Microsoft\\FSX-SE", L"Microsoft\\FSX"}));
}
