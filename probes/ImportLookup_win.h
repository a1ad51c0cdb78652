#pragma once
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

// The files of the searched folders as the disk holds them: each (folder, name) is looked at once and
// its kind read from its PE header, a few kilobytes, whatever the file's size. Past kRememberedAnswers
// distinct lookups the answers are forgotten and asked again, so memory stays bounded.
class DiskImportLookup : public ImportFileLookup {
public:
    static constexpr size_t kRememberedAnswers = 16384;

    ImportFile Find(const std::wstring& folder, const std::wstring& dll) override;

private:
    std::unordered_map<std::wstring, ImportFile> m_answers; // by folder and name, case folded
    NetworkHosts m_hosts;
};
