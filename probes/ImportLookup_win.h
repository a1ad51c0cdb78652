#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

#include "checks/modules/ImportResolution.h"
#include "probes/NetworkHosts_win.h"

// Where the loader of the 32-bit simulator searches for an add-on module's imports on this machine:
// programFolder (the folder of the simulator's program), the 32-bit system folder, the Windows folder,
// the absolute folders of this process's PATH (the simulator's is the same user environment) and the
// KnownDLLs names. What cannot be read is left out, and then searched no further.
ImportSearch ReadImportSearch(const std::wstring& programFolder);

// PATH is read for this many folders at most, and KnownDLLs for this many values.
inline constexpr size_t kMaxPathFolders = 64;
inline constexpr size_t kMaxKnownDlls = 1024;

// The files of the searched folders as the disk holds them. Each folder is listed once, its names kept
// in a hash table, so that a name costs a lookup however many modules import it; a file's kind is read
// from its PE header (a few kilobytes) the first time an import finds it. Memory stays bounded: a folder
// of more than kListedNames entries (listedNames), or one that cannot be listed, is asked name by name (the last
// kRememberedAnswers answers kept), and past kRememberedNames names or kRememberedFolders folders the
// folders used longest ago are forgotten, to be listed again if asked.
class DiskImportLookup : public ImportFileLookup {
public:
    static constexpr size_t kListedNames = 32768;
    static constexpr size_t kRememberedNames = 131072;
    static constexpr size_t kRememberedFolders = 4096;
    static constexpr size_t kRememberedAnswers = 16384;

    explicit DiskImportLookup(size_t listedNames = kListedNames) : m_listedNames(listedNames) {}
    ImportFile Find(const std::wstring& folder, const std::wstring& dll) override;

private:
    // An entry of a listed folder: a sub-folder, a file whose kind is not read yet, or a file's kind.
    enum class Entry : uint8_t { Folder, File, File32, File64, FileOther };
    struct Listing {
        enum class State : uint8_t { Listed, Unknowable, AskEachName } state = State::Listed;
        std::unordered_map<std::wstring, Entry> names; // folded
        uint64_t lastUse = 0;
    };

    Listing& ListingOf(const std::wstring& folder);
    void ForgetOldest();
    ImportFile AskDisk(const std::wstring& folder, const std::wstring& dll);

    size_t m_listedNames;
    std::unordered_map<std::wstring, Listing> m_folders;      // by folded folder
    std::unordered_map<std::wstring, std::wstring> m_folderKeys; // folded folder by folder as asked
    std::wstring m_name;                                        // the name last asked, folded
    std::wstring m_foldedName;
    bool m_nameIsDevice = false;
    size_t m_names = 0;                                   // names kept in all listings
    uint64_t m_uses = 0;
    std::unordered_map<std::wstring, ImportFile> m_answers; // by folder and name, case folded
    NetworkHosts m_hosts;
};
