#include "probes/TitleProbes_win.h"

#include <windows.h>

#include <cstring>

#include "catalogue/TitleCatalogue.h"
#include "checks/common/CheckPaths.h"
#include "checks/title/TitleCheck.h"
#include "core/Paths.h"
#include "platform/UniqueHandles.h"
#include "probes/FileHelpers.h"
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

std::vector<TitleElsewhereFacts> FindTitleElsewhere(int title, const std::wstring& simPath,
                                                    const std::vector<RecordedRootFacts>& roots)
{
    std::vector<TitleElsewhereFacts> found;
    std::vector<const std::wstring*> looked{&simPath};
    for (const RecordedRootFacts& root : roots) {
        if (root.state != RecordedRootFacts::State::HoldsSimulator)
            continue;
        // Several locations record the same folder; a handful of locations, so a plain scan.
        bool seen = false;
        for (const std::wstring* folder : looked)
            seen = seen || SamePath(*folder, root.folder);
        if (seen)
            continue;
        looked.push_back(&root.folder);
        std::vector<std::wstring> folders, files;
        std::wstring refusal;
        if (GetTitleEntry(title, root.platform, folders, files, refusal) != TitleAccepted || folders.empty())
            continue;
        TitleElsewhereFacts there{root.platform, root.folder, 0, folders.size()};
        for (const std::wstring& folder : folders)
            there.foldersFound += IsFolder(JoinedPath(root.folder, folder)) ? 1 : 0;
        if (there.foldersFound > 0)
            found.push_back(std::move(there));
    }
    return found;
}
