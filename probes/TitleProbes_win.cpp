#include "probes/TitleProbes_win.h"

#include <windows.h>

#include <cstring>

#include "catalogue/TitleCatalogue.h"
#include "checks/common/CheckPaths.h"
#include "checks/simulator/SimulatorsOnMachineCheck.h"
#include "checks/title/TitleCheck.h"
#include "core/Paths.h"
#include "core/SimPlatform.h"
#include "platform/UniqueHandles.h"
#include "probes/FileHelpers.h"
#include "probes/InstallVerifier_win.h"
#include "probes/PeFile_win.h"
#include "probes/SystemProbes.h"

namespace {
TitleFolderFacts LookAtTitleFolder(const std::wstring& simPath, const std::wstring& folder)
{
    TitleFolderFacts facts;
    facts.folder = folder;
    const std::wstring path = JoinedPath(simPath, folder);
    if (!IsFolder(path))
        return facts;
    facts.exists = true;
    WIN32_FIND_DATAW found;
    UniqueFind search(FindFirstFileW(LongPathForm(JoinedPath(path, L"*")).c_str(), &found));
    if (!search) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_NO_MORE_FILES)
            facts.error = FormatErrorText(error);
        return facts;
    }
    do {
        if (wcscmp(found.cFileName, L".") == 0 || wcscmp(found.cFileName, L"..") == 0)
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ++facts.folders;
        else
            ++facts.files;
    } while (FindNextFileW(search.Get(), &found));
    return facts;
}

void ReadCabinetSignature(const std::wstring& path, GaugeFileFacts& gauge)
{
    UniqueFile file(CreateFileW(LongPathForm(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    char signature[4] = {};
    DWORD read = 0;
    if (!file || !ReadFile(file.Get(), signature, sizeof signature, &read, nullptr)) {
        gauge.readError = FormatErrorText(GetLastError());
        return;
    }
    gauge.cabinetSignature = read == sizeof signature && memcmp(signature, "MSCF", 4) == 0;
}
} // namespace

std::vector<TitleFolderFacts> LookAtTitleFolders(const std::wstring& simPath, const std::vector<std::wstring>& folders)
{
    std::vector<TitleFolderFacts> facts;
    for (const std::wstring& folder : folders)
        facts.push_back(LookAtTitleFolder(simPath, folder));
    return facts;
}

void ReadGaugeContents(const std::wstring& path, ModuleInspector& inspector, GaugeFileFacts& gauge)
{
    if (IsGaugeModule(gauge.file)) {
        gauge.contents = inspector.Read(path);
        gauge.module = gauge.contents.kind;
    } else if (IsGaugeCabinet(gauge.file)) {
        ReadCabinetSignature(path, gauge);
    }
}

namespace {
// The platform dialog's simulators count by their core files too, as start-up verifies them.
bool HoldsItsFiles(const SimulatorFacts& simulator)
{
    if (HoldsSimulator(simulator))
        return true;
    if (simulator.platform == 0 || !simulator.folderExists)
        return false;
    int present = 0;
    return simulator.platform == SimPlatformFS2004 ? VerifyFS2004Files(simulator.folder, &present)
                                                   : VerifyFSXFiles(simulator.folder, &present);
}

// The title's folders looked for in one place, each as the catalogue names it or, in a Community folder
// where add-ons sit at the top, by its last name alone.
size_t FoldersFoundIn(const std::wstring& place, const std::vector<std::wstring>& folders, bool alsoByLastName)
{
    size_t found = 0;
    for (const std::wstring& folder : folders) {
        bool there = IsFolder(JoinedPath(place, folder));
        if (!there && alsoByLastName)
            there = IsFolder(JoinedPath(place, FileNameOf(folder)));
        found += there ? 1 : 0;
    }
    return found;
}
} // namespace

std::vector<TitleElsewhereFacts> FindTitleElsewhere(int title, const std::wstring& simPath,
                                                    const std::vector<SimulatorFacts>& simulators)
{
    std::vector<TitleElsewhereFacts> found;
    std::vector<const std::wstring*> looked{&simPath};
    const std::vector<std::wstring> foldersElsewhere = GetTitleFoldersElsewhere(title);
    for (const SimulatorFacts& simulator : simulators) {
        if (!HoldsItsFiles(simulator))
            continue;
        // A folder a handful of simulators may share, so a plain scan.
        bool seen = false;
        for (const std::wstring* folder : looked)
            seen = seen || SameFolder(*folder, simulator.folder);
        if (seen)
            continue;
        looked.push_back(&simulator.folder);
        std::vector<std::wstring> folders = foldersElsewhere;
        if (simulator.platform != 0) {
            std::vector<std::wstring> files;
            std::wstring refusal;
            // The dialog's simulators that the title does not support are not asked about, as before.
            if (GetTitleEntry(title, simulator.platform, folders, files, refusal) != TitleAccepted)
                continue;
        }
        if (folders.empty())
            continue;
        const std::vector<std::wstring> places =
            simulator.userCfg.empty() ? std::vector<std::wstring>{simulator.folder} : simulator.communityFolders;
        for (const std::wstring& place : places) {
            TitleElsewhereFacts there{simulator.platform, place, 0, folders.size(), simulator.name, simulator.gauges};
            there.foldersFound = FoldersFoundIn(place, folders, !simulator.userCfg.empty());
            if (there.foldersFound > 0)
                found.push_back(std::move(there));
        }
    }
    return found;
}
