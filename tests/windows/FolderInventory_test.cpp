#include "tests/windows/WineFixture.h"
#include "probes/FileHelpers.h"
#include "probes/Win32DirectorySearch.h"
#include "ui/TarvikDlg.h"

#include <gtest/gtest.h>
#include <map>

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
        uint64_t files;
        uint64_t folders;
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
        uint64_t folders = 0;
        EXPECT_EQ(dialog.CountFiles(folder, folders), c.files) << c.name;
        EXPECT_EQ(folders, c.folders) << c.name;
    }

    uint64_t folders = 3;
    EXPECT_EQ(dialog.CountFiles(testfix::MakeScratchFolder(L"count") + L"\\missing", folders), 0u);
    EXPECT_EQ(folders, 3u);
}

TEST(CountFiles, RelativeFolderIsResolvedAgainstTheCurrentFolder)
{
    const std::wstring root = testfix::MakeScratchFolder(L"relative");
    AddFiles(root + L"\\sim\\title\\sub", 2);
    testfix::CurrentFolder inside(root);
    CTarvikDlg dialog;
    uint64_t folders = 0;
    EXPECT_EQ(dialog.CountFiles(L"sim\\title", folders), 2u);
    EXPECT_EQ(folders, 1u);
}

// Roots as long as people's nested download and library folders make them: 247 characters used to
// report no files and no gauges, 250 and more to lose the whole installation.
TEST(CountFiles, LongRootsAreCountedAndChecked)
{
    for (size_t length : {247u, 255u, 300u}) {
        const std::wstring root = testfix::MakeFolderOfLength(testfix::MakeScratchFolder(L"long"), length);
        ASSERT_EQ(root.size(), length);
        const std::wstring title = root + L"\\SimObjects\\Airplanes\\Mesorin";
        AddFiles(title, 2);
        AddFiles(title + L"\\panel", 3);
        testfix::WriteBytes(root + L"\\Gauges\\Mesorin.dll", "x");
        CTarvikDlg dialog;
        uint64_t folders = 0;
        EXPECT_EQ(dialog.CountFiles(title, folders), 5u) << length;
        EXPECT_EQ(folders, 1u) << length;
        EXPECT_TRUE(FileExists(root + L"\\Gauges\\Mesorin.dll")) << length;
        EXPECT_FALSE(FileExists(root + L"\\Gauges\\KV-30.dll")) << length;
    }
}

// Links in a title folder, laid from the Linux side (tests/windows/lay-link-trees.sh) as Unix
// symbolic links, which Wine shows as reparse points. Each tree holds a.dat and sub with two files.
TEST(CountFiles, LinksAreCountedButNotEntered)
{
    const struct {
        const wchar_t* tree;
        uint64_t folders;
    } cases[] = {
        {L"plain", 1}, {L"one-link", 2}, {L"two-links", 3}, {L"link-to-parent", 2}, {L"chain", 3},
    };
    CTarvikDlg dialog;
    for (const auto& c : cases) {
        const std::wstring title = std::wstring(L"C:\\tarvik-links\\") + c.tree + L"\\title";
        ASSERT_TRUE(testfix::PathExists(title)) << "the link trees were not laid: " << testfix::Narrow(title);
        uint64_t folders = 0;
        EXPECT_EQ(dialog.CountFiles(title, folders), 3u) << testfix::Narrow(c.tree);
        EXPECT_EQ(folders, c.folders) << testfix::Narrow(c.tree);
    }
}

// The counter trusts the file indexes a folder listing gives, on the listed folder's volume, to skip
// folders entered before: they must name what opening the folder names, and the listing must hold
// what the search finds.
TEST(Win32DirectorySearch, ListingAgreesWithTheSearchAndItsIdentities)
{
    const std::wstring folder = LongPathForm(testfix::MakeScratchFolder(L"listing") + L"\\title");
    AddFiles(folder, 3);
    AddFiles(folder + L"\\panel", 2);
    testfix::MakeFolders(folder + L"\\effects\\deep");
    testfix::MakeFolders(folder + L"\\" + std::wstring(L"caf\u00e9 ") + std::wstring(200, L'n'));

    Win32DirectorySearch search;
    const std::optional<FolderIdentity> listedFolder = search.IdentifyFolder(folder);
    ASSERT_TRUE(listedFolder);
    std::map<std::wstring, bool> listed; // name -> is a folder
    ASSERT_TRUE(search.ForEachEntry(folder, [&](const DirectoryEntry& entry) {
        listed[entry.name] = entry.isDirectory;
        if (entry.name == L"." || entry.name == L"..")
            return; // never entered, and the long form does not resolve them
        if (!entry.isDirectory) {
            EXPECT_FALSE(entry.fileIndex) << testfix::Narrow(entry.name);
            return;
        }
        EXPECT_EQ(entry.fullPath, folder + L"\\" + entry.name);
        ASSERT_TRUE(entry.fileIndex) << testfix::Narrow(entry.name);
        const std::optional<FolderIdentity> opened = search.IdentifyFolder(entry.fullPath);
        ASSERT_TRUE(opened) << testfix::Narrow(entry.name);
        EXPECT_EQ(*entry.fileIndex, opened->index) << testfix::Narrow(entry.name);
        EXPECT_EQ(opened->volume, listedFolder->volume) << testfix::Narrow(entry.name);
    }));
    std::map<std::wstring, bool> found;
    search.ForEachMatch(folder + L"\\*.*", [&](const DirectoryEntry& entry) { found[entry.name] = entry.isDirectory; });
    EXPECT_EQ(listed, found);
    EXPECT_EQ(listed.size(), 8u); // ".", "..", three files and three folders

    EXPECT_FALSE(search.ForEachEntry(folder + L"\\missing", [](const DirectoryEntry&) { ADD_FAILURE(); }));
}

TEST(GaugeCheck, PresenceTest)
{
    const std::wstring root = testfix::MakeScratchFolder(L"gauges");
    testfix::WriteBytes(root + L"\\Gauges\\Mesorin.dll", "x");
    testfix::MakeFolders(root + L"\\Gauges\\Folder.dll");
    const std::wstring stem = root + L"\\Gauges\\";
    const std::wstring longName = stem + std::wstring(260 - stem.size(), L'g');
    testfix::WriteBytes(longName, "x");
    ASSERT_TRUE(testfix::PathExists(longName));
    EXPECT_TRUE(FileExists(root + L"\\Gauges\\Mesorin.dll"));
    EXPECT_TRUE(FileExists(root + L"\\gauges\\MESORIN.DLL"));
    EXPECT_TRUE(FileExists(root + L"\\Gauges\\Folder.dll"));
    EXPECT_FALSE(FileExists(root + L"\\Gauges\\KV-30.dll"));
    EXPECT_TRUE(FileExists(longName));
}
