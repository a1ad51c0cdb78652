#pragma once
#include <string>
#include <vector>

#include "sim/SimRootLocations.h"

// What start-up asks of the world; the program wires it to its dialogs, the registry and the files.
class StartupActions {
public:
    virtual ~StartupActions() = default;
    // The platform dialog: false when the user cancelled, else the chosen code.
    virtual bool ChoosePlatform(int& platform) = 0;
    // The folders that the platform's registry locations record, in the order they are tried.
    virtual std::vector<SimRootCandidate> LookUpSimRoots(int platform) = 0;
    // Counts the platform's core files under root; true when enough of them exist.
    virtual bool VerifyInstallation(int platform, const std::wstring& root, int& presentCount) = 0;
    // A Yes/No question; true for Yes.
    virtual bool AskYesNo(const std::wstring& text) = 0;
    virtual void ShowError(const std::wstring& text) = 0;
    // The folder picker; root changes only when the user picks a folder.
    virtual void BrowseForFolder(const std::wstring& title, std::wstring& root) = 0;
    virtual void AppendToReport(const std::wstring& text) = 0;
    virtual void RunMainWindow(int platform, const std::wstring& simName, const std::wstring& simPath,
                               const SimRootSource& source) = 0;
};

// The program's whole start: platform, root, verification, at most one browse, the note for an
// incomplete installation, and the main window. Returns true when the main window ran.
// The first recorded folder is taken unless it holds none of the core files; then the first later
// one that verifies is taken instead, and only when none does is the user asked to browse.
bool RunStartupSequence(StartupActions& actions);

extern const wchar_t* const kMissingFilesNote;
