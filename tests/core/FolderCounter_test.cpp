#include "probes/FolderCounter.h"

#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace {
// An in-memory tree. Folders have canonical paths; a sub-folder entry may lead to another canonical
// folder, as a link or a second path to the same folder does. Every listed folder yields "." and ".."
// first, as a Windows search does. A tree that identifies with the listing gives each sub-folder's
// file index on its entry, as a listing through the folder's handle does.
class TreeSearch : public DirectorySearch {
public:
    struct Child {
        std::wstring name;
        bool isDirectory;
        bool isLink;
        std::wstring target; // canonical folder a sub-folder leads to
    };
    std::map<std::wstring, std::vector<Child>> folders;
    std::map<std::wstring, std::wstring> canonicalOf; // every path the counter was given
    bool identifiesWithListing = false;
    int searches = 0;
    int identifications = 0;

    void AddFolder(const std::wstring& path) { folders[path]; }
    void AddFiles(const std::wstring& folder, int count)
    {
        for (int i = 0; i < count; ++i)
            folders[folder].push_back({L"f" + std::to_wstring(i) + L".dat", false, false, {}});
    }
    void AddSubFolder(const std::wstring& parent, const std::wstring& name)
    {
        folders[parent].push_back({name, true, false, parent + L"\\" + name});
        folders[parent + L"\\" + name];
    }
    // An entry of parent that leads to target; marked as a link or looking like a plain folder.
    void AddLink(const std::wstring& parent, const std::wstring& name, const std::wstring& target, bool marked = true)
    {
        folders[parent].push_back({name, true, marked, target});
    }

    std::wstring Canonical(const std::wstring& path) const
    {
        auto found = canonicalOf.find(path);
        return found == canonicalOf.end() ? path : found->second;
    }
    bool ForEachMatch(const std::wstring& pattern, const std::function<void(const DirectoryEntry&)>& visit) override
    {
        ++searches;
        const std::wstring folder = pattern.substr(0, pattern.size() - 4); // drop "\*.*"
        auto found = folders.find(Canonical(folder));
        if (found == folders.end())
            return false;
        visit({L".", true, false, folder + L"\\."});
        visit({L"..", true, false, folder + L"\\.."});
        for (const Child& child : found->second) {
            const std::wstring path = folder + L"\\" + child.name;
            DirectoryEntry entry{child.name, child.isDirectory, child.isLink, {}};
            if (child.isDirectory) {
                canonicalOf[path] = child.target;
                entry.fullPath = path;
                if (identifiesWithListing)
                    entry.fileIndex = IdentityOf(child.target)->index;
            }
            visit(entry);
        }
        return true;
    }
    std::optional<FolderIdentity> IdentifyFolder(const std::wstring& path) override
    {
        ++identifications;
        return IdentityOf(Canonical(path));
    }
    std::optional<FolderIdentity> IdentityOf(const std::wstring& canonical) const
    {
        auto found = folders.find(canonical);
        if (found == folders.end())
            return std::nullopt;
        return FolderIdentity{7, static_cast<uint64_t>(std::distance(folders.begin(), found))};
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
    uint64_t folders = 0;
    EXPECT_EQ(CountFolderTree(tree, a, folders), 7u);
    EXPECT_EQ(folders, 2u);

    TreeSearch tree2;
    tree2.AddSubFolder(a, L"abc");
    tree2.AddFiles(a + L"\\abc", 10);
    tree2.AddSubFolder(a, L"abcd");
    tree2.AddFiles(a + L"\\abcd", 1);
    folders = 0;
    EXPECT_EQ(CountFolderTree(tree2, a, folders), 11u);
    EXPECT_EQ(folders, 2u);

    TreeSearch tree3;
    tree3.AddSubFolder(a, L"model");
    tree3.AddSubFolder(a + L"\\model", L"texture");
    tree3.AddFiles(a + L"\\model\\texture", 4);
    folders = 0;
    EXPECT_EQ(CountFolderTree(tree3, a, folders), 4u);
    EXPECT_EQ(folders, 2u);
}

TEST(CountFolderTree, MissingFolderLeavesCounterAlone)
{
    TreeSearch tree;
    uint64_t folders = 5;
    EXPECT_EQ(CountFolderTree(tree, L"C:\\nowhere", folders), 0u);
    EXPECT_EQ(folders, 5u);
}

TEST(CountFolderTree, LongPathsAreSearched)
{
    // Nothing stops at the old 260-character limit: the system side uses the long form of paths.
    TreeSearch tree;
    const std::wstring parent = L"C:\\" + std::wstring(240, L'p');
    tree.AddSubFolder(parent, std::wstring(100, L's'));
    tree.AddFiles(parent + L"\\" + std::wstring(100, L's'), 3);
    uint64_t folders = 0;
    EXPECT_EQ(CountFolderTree(tree, parent, folders), 3u);
    EXPECT_EQ(folders, 1u);
}

TEST(CountFolderTree, LinksAndCyclesAreCountedOnce)
{
    // The real tree of every case: A holds a.dat and sub with 2 files; links are counted as folders.
    const std::wstring a = L"C:\\Sim\\A";
    struct Case {
        const char* name;
        void (*arrange)(TreeSearch&, const std::wstring& a);
        uint64_t files;
        uint64_t folders;
    };
    const Case cases[] = {
        {"no link", [](TreeSearch&, const std::wstring&) {}, 3, 1},
        {"one link to itself", [](TreeSearch& t, const std::wstring& a) { t.AddLink(a, L"self", a); }, 3, 2},
        {"two links to itself",
         [](TreeSearch& t, const std::wstring& a) {
             t.AddLink(a, L"self1", a);
             t.AddLink(a, L"self2", a);
         },
         3, 3},
        {"link to the parent", [](TreeSearch& t, const std::wstring& a) { t.AddLink(a + L"\\sub", L"up", a); }, 3, 2},
        {"link to an outside folder is not entered",
         [](TreeSearch& t, const std::wstring& a) {
             t.AddFiles(L"E:\\Big", 100);
             t.AddLink(a, L"moved", L"E:\\Big");
         },
         3, 2},
        {"chain of links",
         [](TreeSearch& t, const std::wstring& a) {
             t.AddLink(a, L"l1", a + L"\\sub");
             t.AddLink(a + L"\\sub", L"l2", a);
         },
         3, 3},
        {"unmarked second paths to itself and its parent",
         [](TreeSearch& t, const std::wstring& a) {
             t.AddLink(a, L"self1", a, false);
             t.AddLink(a, L"self2", a, false);
             t.AddLink(a + L"\\sub", L"up", a, false);
         },
         3, 4},
        {"unmarked path to a sibling tree is entered once",
         [](TreeSearch& t, const std::wstring& a) {
             t.AddSubFolder(a, L"other");
             t.AddFiles(a + L"\\other", 5);
             t.AddLink(a + L"\\sub", L"again", a + L"\\other", false);
         },
         8, 3},
    };
    for (const bool identifiesWithListing : {false, true}) {
        for (const Case& c : cases) {
            const std::string name = std::string(c.name) + (identifiesWithListing ? ", identities listed" : "");
            TreeSearch tree;
            tree.identifiesWithListing = identifiesWithListing;
            tree.AddFiles(a, 1);
            tree.AddSubFolder(a, L"sub");
            tree.AddFiles(a + L"\\sub", 2);
            c.arrange(tree, a);
            uint64_t folders = 0;
            EXPECT_EQ(CountFolderTree(tree, a, folders), c.files) << name;
            EXPECT_EQ(folders, c.folders) << name;
            EXPECT_LE(tree.searches, 10) << name;
            // With identities on the entries only the title folder itself is opened to learn its own.
            if (identifiesWithListing) {
                EXPECT_EQ(tree.identifications, 1) << name;
            }
        }
    }
}
