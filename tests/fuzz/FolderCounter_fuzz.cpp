// Folder counting walks trees that users shape with links and junctions, including links back into
// the tree itself; it must always end, enter each folder once, and count what is really there.
//
// Input: a tree of up to 16 folders, folder 0 the title folder. Byte 0 is one less than the number of
// folders (modulo 16); then for each folder a byte of file count (low nibble) and sub-folder count
// (high nibble, modulo 5), then for each sub-folder a byte: low nibble the folder it leads to, bit 4
// set when it is marked as a link. An unmarked entry leading to a folder met before is a second path
// to that folder, as a link may look under some systems. Bit 4 of byte 0 set: the search gives each
// sub-folder's file index with its entry, as a listing through the folder's handle does.
#include "probes/FolderCounter.h"

#include "tests/fuzz/FuzzSupport.h"

#include <set>
#include <vector>

namespace {
struct Folder {
    int files = 0;
    struct Sub {
        int target;
        bool isLink;
    };
    std::vector<Sub> subs;
};

class FuzzTree : public DirectorySearch {
public:
    std::vector<Folder> folders;
    bool identifiesWithListing = false;
    int searches = 0;

    // Paths are "R" followed by one letter per step, each naming the sub-folder taken.
    int Resolve(const std::wstring& path) const
    {
        int folder = 0;
        for (size_t i = 1; i < path.size(); ++i) {
            if (path[i] == L'\\')
                continue;
            const size_t sub = static_cast<size_t>(path[i] - L'a');
            if (sub >= folders[static_cast<size_t>(folder)].subs.size())
                return -1;
            folder = folders[static_cast<size_t>(folder)].subs[sub].target;
        }
        return folder;
    }
    bool ForEachMatch(const std::wstring& pattern, const std::function<void(const DirectoryEntry&)>& visit) override
    {
        ++searches;
        const std::wstring folderPath = pattern.substr(0, pattern.size() - 4);
        const int folder = Resolve(folderPath);
        if (folder < 0)
            return false;
        visit({L".", true, false, folderPath + L"\\."});
        visit({L"..", true, false, folderPath + L"\\.."});
        const Folder& f = folders[static_cast<size_t>(folder)];
        for (int i = 0; i < f.files; ++i)
            visit({L"f", false, false, std::wstring()});
        for (size_t i = 0; i < f.subs.size(); ++i) {
            const std::wstring name(1, static_cast<wchar_t>(L'a' + i));
            DirectoryEntry entry{name, true, f.subs[i].isLink, folderPath + L"\\" + name};
            if (identifiesWithListing)
                entry.fileIndex = static_cast<uint64_t>(f.subs[i].target);
            visit(entry);
        }
        return true;
    }
    std::optional<FolderIdentity> IdentifyFolder(const std::wstring& path) override
    {
        const int folder = Resolve(path);
        if (folder < 0)
            return std::nullopt;
        return FolderIdentity{1, static_cast<uint64_t>(folder)};
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    size_t at = 0;
    const size_t count = 1 + data[at++] % 16;
    FuzzTree tree;
    tree.identifiesWithListing = (data[0] & 0x10) != 0;
    tree.folders.resize(count);
    for (Folder& folder : tree.folders) {
        if (at >= size)
            break;
        const uint8_t shape = data[at++];
        folder.files = shape & 0x0F;
        const int subs = (shape >> 4) % 5;
        for (int i = 0; i < subs && at < size; ++i) {
            const uint8_t sub = data[at++];
            folder.subs.push_back({static_cast<int>((sub & 0x0F) % count), (sub & 0x10) != 0});
        }
    }

    uint64_t folderCount = 0;
    const uint64_t fileCount = CountFolderTree(tree, L"R", folderCount);

    // What a walk that enters each folder once through plain sub-folders finds.
    std::set<int> entered;
    std::vector<int> pending{0};
    uint64_t files = 0;
    uint64_t folders = 0;
    while (!pending.empty()) {
        const int folder = pending.back();
        pending.pop_back();
        if (!entered.insert(folder).second)
            continue;
        const Folder& f = tree.folders[static_cast<size_t>(folder)];
        files += static_cast<uint64_t>(f.files);
        folders += f.subs.size();
        for (const Folder::Sub& sub : f.subs)
            if (!sub.isLink)
                pending.push_back(sub.target);
    }
    FUZZ_CHECK(tree.searches == static_cast<int>(entered.size()));
    FUZZ_CHECK(fileCount == files);
    FUZZ_CHECK(folderCount == folders);
    return 0;
}
