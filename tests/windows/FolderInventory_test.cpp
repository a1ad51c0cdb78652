#include "WineFixture.h"
#include "app/FileHelpers.h"
#include "ui/TarvikDlg.h"

#include <gtest/gtest.h>

namespace {
void AddFiles(const std::wstring& folder, int count, const char* stem = "file")
{
    for (int i = 0; i < count; ++i)
        testfix::WriteBytes(folder + L"\\" + std::wstring(stem, stem + strlen(stem)) + std::to_wstring(i) + L".dat",
                            "x");
    if (count == 0)
        testfix::MakeFolders(folder);
}
} // namespace

TEST(CountFiles, RealFolders)
{
    CTarvikDlg dialog;
    struct Case {
        const char* name;
        void (*arrange)(const std::wstring& folder);
        int files;
        int folders;
    };
    const Case cases[] = {
        {"two files, panel with 3, fx with 2",
         [](const std::wstring& f) {
             testfix::WriteBytes(f + L"\\a.cfg", "x");
             testfix::WriteBytes(f + L"\\b.dll", "x");
             AddFiles(f + L"\\panel", 3);
             AddFiles(f + L"\\fx", 2);
         },
         7, 2},
        {"abc with 10, abcd with 1",
         [](const std::wstring& f) {
             AddFiles(f + L"\\abc", 10);
             AddFiles(f + L"\\abcd", 1);
         },
         11, 2},
        {"model/texture with 4", [](const std::wstring& f) { AddFiles(f + L"\\model\\texture", 4); }, 4, 2},
        {"hidden and system files count",
         [](const std::wstring& f) {
             testfix::WriteBytes(f + L"\\hidden.dat", "x");
             testfix::WriteBytes(f + L"\\system", "");
             SetFileAttributesW((f + L"\\hidden.dat").c_str(), FILE_ATTRIBUTE_HIDDEN);
             SetFileAttributesW((f + L"\\system").c_str(), FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN);
         },
         2, 0},
        {"empty folder", [](const std::wstring& f) { testfix::MakeFolders(f); }, 0, 0},
        {"empty sub-folders", [](const std::wstring& f) { testfix::MakeFolders(f + L"\\x\\y\\z"); }, 0, 3},
    };
    for (const Case& c : cases) {
        const std::wstring folder = testfix::MakeScratchFolder(L"count") + L"\\title";
        c.arrange(folder);
        int folders = 0;
        EXPECT_EQ(dialog.CountFiles(folder, folders), c.files) << c.name;
        EXPECT_EQ(folders, c.folders) << c.name;
    }

    int folders = 3;
    EXPECT_EQ(dialog.CountFiles(testfix::MakeScratchFolder(L"count") + L"\\missing", folders), 0);
    EXPECT_EQ(folders, 3);
}

TEST(CountFiles, RelativeFolderIsResolvedAgainstTheCurrentFolder)
{
    const std::wstring root = testfix::MakeScratchFolder(L"relative");
    AddFiles(root + L"\\sim\\title\\sub", 2);
    testfix::CurrentFolder inside(root);
    CTarvikDlg dialog;
    int folders = 0;
    EXPECT_EQ(dialog.CountFiles(L"sim\\title", folders), 2);
    EXPECT_EQ(folders, 1);
}

TEST(CountFiles, PathLimit)
{
    const std::wstring root = testfix::MakeScratchFolder(L"limit");
    // A sub-folder whose pattern ("\*.*" added) reaches 260 characters is counted but not searched.
    const std::wstring stem = root + L"\\";
    const std::wstring deep = stem + std::wstring(260 - 4 - stem.size(), L'd');
    ASSERT_EQ((deep + L"\\*.*").size(), 260u);
    AddFiles(deep, 2, "f");
    ASSERT_TRUE(testfix::PathExists(deep));
    CTarvikDlg dialog;
    int folders = 0;
    EXPECT_EQ(dialog.CountFiles(root, folders), 0);
    EXPECT_EQ(folders, 1);

    const std::wstring shorter = stem + std::wstring(259 - 4 - stem.size(), L's');
    AddFiles(shorter, 2, "f");
    folders = 0;
    EXPECT_EQ(dialog.CountFiles(root, folders), 2);
    EXPECT_EQ(folders, 2);
}

TEST(GaugeCheck, PresenceTest)
{
    const std::wstring root = testfix::MakeScratchFolder(L"gauges");
    testfix::WriteBytes(root + L"\\Gauges\\Mesorin.dll", "x");
    testfix::MakeFolders(root + L"\\Gauges\\Folder.dll");
    const std::wstring stem = root + L"\\Gauges\\";
    const std::wstring longName = stem + std::wstring(260 - stem.size(), L'g');
    testfix::WriteBytes(longName, "x");
    EXPECT_TRUE(FileExists(root + L"\\Gauges\\Mesorin.dll"));
    EXPECT_TRUE(FileExists(root + L"\\gauges\\MESORIN.DLL"));
    EXPECT_TRUE(FileExists(root + L"\\Gauges\\Folder.dll"));
    EXPECT_FALSE(FileExists(root + L"\\Gauges\\KV-30.dll"));
    EXPECT_FALSE(FileExists(longName));
}
