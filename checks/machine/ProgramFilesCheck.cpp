#include "checks/machine/ProgramFilesCheck.h"

#include "checks/common/CheckPaths.h"
#include "checks/common/ProblemSentences.h"
#include "core/TextFormat.h"

VirtualStoreFacts LocateVirtualStore(const std::wstring& simPath, const std::vector<std::wstring>& programFilesFolders,
                                     const std::wstring& localAppData)
{
    VirtualStoreFacts store;
    for (const std::wstring& folder : programFilesFolders) {
        if (!folder.empty() && IsUnderFolder(simPath, folder)) {
            store.underProgramFiles = true;
            store.programFilesFolder = folder;
            break;
        }
    }
    // Windows keeps the path below the drive: C:\Program Files\X becomes ...\VirtualStore\Program Files\X.
    if (store.underProgramFiles && !localAppData.empty() && simPath.size() > 3 && simPath[1] == L':') {
        std::wstring below = simPath.substr(3);
        while (!below.empty() && below.back() == L'\\')
            below.pop_back();
        store.storePath = localAppData + (localAppData.back() == L'\\' ? L"" : L"\\") + L"VirtualStore\\" + below;
    }
    return store;
}

void CheckProgramFiles(const SupportFacts& facts, SupportFindings& findings)
{
    const VirtualStoreFacts& store = facts.virtualStore;
    if (!store.underProgramFiles) {
        findings.details.push_back(L"Program Files: the simulator is not under Program Files");
        return;
    }
    findings.details.push_back(FormatText(L"Program Files: the simulator is under %s", {store.programFilesFolder}));
    if (!store.storeExists) {
        findings.details.push_back(FormatText(L"VirtualStore copy: none (%s)", {store.storePath}));
        return;
    }
    findings.details.push_back(
        FormatText(L"VirtualStore copy: %s, %d files", {store.storePath, static_cast<long long>(store.storeFiles)}));
    for (const std::wstring& entry : store.firstEntries)
        findings.details.push_back(FormatText(L"  %s", {QuotedValue(entry)}));
    // Windows redirects a write into Program Files only when it was denied to a program that runs
    // without a manifest; files in the copy are the evidence that this happened here.
    if (store.storeFiles > 0)
        findings.problems.Add(ProblemKind::UnderProgramFiles,
                              FormatText(ProblemPattern(ProblemSentence::UnderProgramFiles),
                                         {static_cast<long long>(store.storeFiles), facts.simPath, store.storePath}));
}
