#include "report/FolderCounter.h"

#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace {
// An in-memory tree keyed by absolute folder path; every listed folder yields "." and ".." first,
// as a Windows search does.
class TreeSearch : public DirectorySearch {
public:
    std::map<std::wstring, std::vector<DirectoryEntry>> folders;
    int searches = 0;

    void AddFolder(const std::wstring& path) { folders[path]; }
    void AddFiles(const std::wstring& folder, int count)
    {
        for (int i = 0; i < count; ++i)
            folders[folder].push_back({L"f" + std::to_wstring(i) + L".dat", false, folder + L"\\f.dat"});
    }
    void AddSubFolder(const std::wstring& parent, const std::wstring& name)
    {
        folders[parent].push_back({name, true, parent + L"\\" + name});
        folders[parent + L"\\" + name];
    }

    bool ForEachMatch(const std::wstring& pattern, const std::function<void(const DirectoryEntry&)>& visit) override
    {
        ++searches;
        const std::wstring folder = pattern.substr(0, pattern.size() - 4); // drop "\*.*"
        auto found = folders.find(folder);
        if (found == folders.end())
            return false;
        visit({L".", true, folder + L"\\."});
        visit({L"..", true, folder + L"\\.."});
        for (const DirectoryEntry& entry : found->second)
            visit(entry);
        return true;
    }
};
} // namespace

TEST(CountFolderTree, CountsEveryLevel)
{
    // Two files, panel with 3 and fx with 2: short names count like any other.
    TreeSearch tree;
    const std::wstring a = L"C:\\Sim\\A";
    tree.AddFiles(a, 2);
    tree.AddSubFolder(a, L"panel");
    tree.AddFiles(a + L"\\panel", 3);
    tree.AddSubFolder(a, L"fx");
    tree.AddFiles(a + L"\\fx", 2);
    int folders = 0;
    EXPECT_EQ(CountFolderTree(tree, a, folders), 7);
    EXPECT_EQ(folders, 2);

    TreeSearch tree2;
    tree2.AddSubFolder(a, L"abc");
    tree2.AddFiles(a + L"\\abc", 10);
    tree2.AddSubFolder(a, L"abcd");
    tree2.AddFiles(a + L"\\abcd", 1);
    folders = 0;
    EXPECT_EQ(CountFolderTree(tree2, a, folders), 11);
    EXPECT_EQ(folders, 2);

    TreeSearch tree3;
    tree3.AddSubFolder(a, L"model");
    tree3.AddSubFolder(a + L"\\model", L"texture");
    tree3.AddFiles(a + L"\\model\\texture", 4);
    folders = 0;
    EXPECT_EQ(CountFolderTree(tree3, a, folders), 4);
    EXPECT_EQ(folders, 2);
}

TEST(CountFolderTree, MissingFolderLeavesCounterAlone)
{
    TreeSearch tree;
    int folders = 5;
    EXPECT_EQ(CountFolderTree(tree, L"C:\\nowhere", folders), 0);
    EXPECT_EQ(folders, 5);
}

TEST(CountFolderTree, PatternAtPathLimitIsNotSearched)
{
    TreeSearch tree;
    // "C:\" + name + "\*.*": a 252-character name gives a 259-character pattern, 253 reaches 260.
    const std::wstring fits = L"C:\\" + std::wstring(252, L'a');
    const std::wstring tooLong = L"C:\\" + std::wstring(253, L'a');
    tree.AddFiles(fits, 1);
    tree.AddFiles(tooLong, 1);
    int folders = 0;
    EXPECT_EQ(CountFolderTree(tree, fits, folders), 1);
    EXPECT_EQ(CountFolderTree(tree, tooLong, folders), 0);

    // A sub-folder at the limit still counts as a folder of its parent, with nothing inside counted.
    TreeSearch nested;
    const std::wstring parent = L"C:\\" + std::wstring(240, L'p');
    nested.AddSubFolder(parent, std::wstring(20, L's'));
    nested.AddFiles(parent + L"\\" + std::wstring(20, L's'), 3);
    folders = 0;
    EXPECT_EQ(CountFolderTree(nested, parent, folders), 0);
    EXPECT_EQ(folders, 1);
}

TEST(CountFolderTree, LinkLoopEndsAtPathLimit)
{
    // A folder that contains a link to itself: every level is searched once until the limit.
    class LoopSearch : public DirectorySearch {
    public:
        int searches = 0;
        bool ForEachMatch(const std::wstring& pattern, const std::function<void(const DirectoryEntry&)>& visit) override
        {
            ++searches;
            const std::wstring folder = pattern.substr(0, pattern.size() - 4);
            visit({L"loop", true, folder + L"\\loop"});
            visit({L"x.dat", false, folder + L"\\x.dat"});
            return true;
        }
    } loop;
    int folders = 0;
    int files = CountFolderTree(loop, L"C:\\L", folders);
    EXPECT_GT(loop.searches, 10);
    EXPECT_EQ(files, loop.searches);
    EXPECT_EQ(folders, loop.searches);
}
