#include "StartupSequence.h"

#include "../core/SimPlatform.h"
#include "../core/TextFormat.h"

const wchar_t* const kMissingFilesNote = L"The simulator may be missing some files. Reinstallation is recommended.\n\n";

bool RunStartupSequence(StartupActions& actions)
{
    int platform = SimPlatformNone;
    if (!actions.ChoosePlatform(platform) || !IsKnownSimPlatform(platform))
        return false;

    std::wstring simPath = actions.LookUpSimRoot(platform);
    const std::wstring simName = GetSimDisplayName(platform);

    int presentCount = 0;
    bool verified = actions.VerifyInstallation(platform, simPath, presentCount);
    if (!verified && presentCount == 0) {
        if (!actions.AskYesNo(FormatText(L"%s was not found in its recorded location in your system "
                                         L"registry.\n\nWould you like to browse to that location?",
                                         {simName}))) {
            actions.ShowError(
                FormatText(L"You have elected not to browse to %s.\n\nThis program will now close.", {simName}));
            return false;
        }
        actions.BrowseForFolder(L"Find root simulator directory", simPath);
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

    actions.RunMainWindow(platform, simName, simPath);
    return true;
}
