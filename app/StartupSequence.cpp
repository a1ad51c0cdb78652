#include "app/StartupSequence.h"

#include "core/RegistrySentinel.h"
#include "core/SimPlatform.h"
#include "core/TextFormat.h"

const wchar_t* const kMissingFilesNote = L"The simulator may be missing some files. Reinstallation is recommended.\n\n";

bool RunStartupSequence(StartupActions& actions)
{
    int platform = SimPlatformNone;
    if (!actions.ChoosePlatform(platform) || !IsKnownSimPlatform(platform))
        return false;

    const std::vector<SimRootCandidate> candidates = actions.LookUpSimRoots(platform);
    const std::wstring simName = GetSimDisplayName(platform);

    std::wstring simPath = kNoStringFound;
    SimRootSource source;
    if (!candidates.empty()) {
        simPath = candidates.front().path;
        source = {SimRootSource::Kind::Registry, candidates.front().location};
    }
    int presentCount = 0;
    bool verified = actions.VerifyInstallation(platform, simPath, presentCount);
    // A stale first entry (a moved or removed installation) must not hide a good later one.
    for (size_t i = 1; i < candidates.size() && !verified && presentCount == 0; ++i) {
        int laterCount = 0;
        if (actions.VerifyInstallation(platform, candidates[i].path, laterCount)) {
            simPath = candidates[i].path;
            source = {SimRootSource::Kind::Registry, candidates[i].location};
            presentCount = laterCount;
            verified = true;
        }
    }
    if (!verified && presentCount == 0) {
        if (!actions.AskYesNo(FormatText(L"%s was not found in its recorded location in your system "
                                         L"registry.\n\nWould you like to browse to that location?",
                                         {simName}))) {
            actions.ShowError(
                FormatText(L"You have elected not to browse to %s.\n\nThis program will now close.", {simName}));
            return false;
        }
        const std::wstring before = simPath;
        actions.BrowseForFolder(L"Find root simulator directory", simPath);
        if (simPath != before)
            source = {SimRootSource::Kind::FolderPicker, {}};
        // The user is asked once: a second miss ends the program.
        verified = actions.VerifyInstallation(platform, simPath, presentCount);
        if (!verified && presentCount == 0) {
            actions.ShowError(FormatText(
                L"A working version of %s was either not found, or is corrupt.\n\nThis program will now close.",
                {simName}));
            return false;
        }
    }
    if (!verified)
        actions.AppendToReport(kMissingFilesNote);

    actions.RunMainWindow(platform, simName, simPath, source);
    return true;
}
