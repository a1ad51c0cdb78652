#include "app/StartupSequence.h"
#include "core/RegistrySentinel.h"

#include <gtest/gtest.h>
#include <map>

namespace {
// Scripted answers; every call is written to a log so a case states the whole conversation.
class ScriptedStartup : public StartupActions {
public:
    bool cancel = false;
    int platform = 10;
    std::vector<std::wstring> registryRoots;   // in the order of the platform's locations
    std::map<std::wstring, int> presentByRoot; // root -> core files present
    bool answerYes = false;
    std::wstring pickedFolder; // empty: the user cancels the picker
    std::vector<std::wstring> log;

    bool ChoosePlatform(int& code) override
    {
        log.push_back(L"platform dialog");
        code = platform;
        return !cancel;
    }
    std::vector<SimRootCandidate> LookUpSimRoots(int code) override
    {
        log.push_back(L"registry");
        std::vector<SimRootCandidate> candidates;
        const std::vector<SimRootLocation> locations = GetSimRootLocations(code);
        for (size_t i = 0; i < registryRoots.size() && i < locations.size(); ++i)
            candidates.push_back({registryRoots[i], locations[i]});
        return candidates;
    }
    bool VerifyInstallation(int code, const std::wstring& root, int& presentCount) override
    {
        log.push_back(L"verify " + root);
        presentCount = presentByRoot.count(root) ? presentByRoot[root] : 0;
        return presentCount >= (code == 9 ? 8 : 3);
    }
    bool AskYesNo(const std::wstring& text) override
    {
        log.push_back(L"ask: " + text);
        return answerYes;
    }
    void ShowError(const std::wstring& text) override { log.push_back(L"error: " + text); }
    void BrowseForFolder(const std::wstring& title, std::wstring& root) override
    {
        log.push_back(L"picker: " + title);
        if (!pickedFolder.empty())
            root = pickedFolder;
    }
    void AppendToReport(const std::wstring& text) override { log.push_back(L"note: " + text); }
    void RunMainWindow(int code, const std::wstring& name, const std::wstring& path,
                       const SimRootSource& source) override
    {
        std::wstring from = L"nowhere";
        if (source.kind == SimRootSource::Kind::FolderPicker)
            from = L"picker";
        else if (source.kind == SimRootSource::Kind::Registry)
            from = source.location.valueName;
        log.push_back(L"main window " + std::to_wstring(code) + L" " + name + L" | " + path + L" | " + from);
    }
};

const std::wstring kAskFsx = L"ask: Microsoft Flight Simulator X was not found in its recorded location in your "
                             L"system registry.\n\nWould you like to browse to that location?";
const std::wstring kNote = L"note: The simulator may be missing some files. Reinstallation is recommended.\n\n";
} // namespace

TEST(RunStartupSequence, Flows)
{
    struct Case {
        const char* name;
        void (*arrange)(ScriptedStartup&);
        bool mainWindowRan;
        std::vector<std::wstring> log;
    };
    const Case cases[] = {
        {"cancel ends before any registry access",
         [](ScriptedStartup& s) { s.cancel = true; },
         false,
         {L"platform dialog"}},
        {"unknown code ends", [](ScriptedStartup& s) { s.platform = 0; }, false, {L"platform dialog"}},
        {"enough files",
         [](ScriptedStartup& s) {
             s.registryRoots = {L"C:\\FSX"};
             s.presentByRoot[L"C:\\FSX"] = 3;
         },
         true,
         {L"platform dialog", L"registry", L"verify C:\\FSX",
          L"main window 10 Microsoft Flight Simulator X | C:\\FSX | SetupPath"}},
        {"too few files adds the note",
         [](ScriptedStartup& s) {
             s.registryRoots = {L"C:\\FSX"};
             s.presentByRoot[L"C:\\FSX"] = 2;
         },
         true,
         {L"platform dialog", L"registry", L"verify C:\\FSX", kNote,
          L"main window 10 Microsoft Flight Simulator X | C:\\FSX | SetupPath"}},
        {"FS2004 seven modules",
         [](ScriptedStartup& s) {
             s.platform = 9;
             s.registryRoots = {L"C:\\FS9"};
             s.presentByRoot[L"C:\\FS9"] = 7;
         },
         true,
         {L"platform dialog", L"registry", L"verify C:\\FS9", kNote,
          L"main window 9 Microsoft Flight Simulator 2004 | C:\\FS9 | EXE Path"}},
        {"nothing found, No",
         [](ScriptedStartup&) {},
         false,
         {L"platform dialog", L"registry", L"verify No string found", kAskFsx,
          L"error: You have elected not to browse to Microsoft Flight Simulator X.\n\nThis program will now close."}},
        {"nothing found, Yes, picker cancelled",
         [](ScriptedStartup& s) { s.answerYes = true; },
         false,
         {L"platform dialog", L"registry", L"verify No string found", kAskFsx, L"picker: Find root simulator directory",
          L"verify No string found",
          L"error: A working version of Microsoft Flight Simulator X was either not found, or is corrupt.\n\nThis "
          L"program will now close."}},
        {"nothing found, Yes, full folder picked",
         [](ScriptedStartup& s) {
             s.answerYes = true;
             s.pickedFolder = L"D:\\Sims\\FSX";
             s.presentByRoot[L"D:\\Sims\\FSX"] = 10;
         },
         true,
         {L"platform dialog", L"registry", L"verify No string found", kAskFsx, L"picker: Find root simulator directory",
          L"verify D:\\Sims\\FSX", L"main window 10 Microsoft Flight Simulator X | D:\\Sims\\FSX | picker"}},
        {"picked folder with too few files",
         [](ScriptedStartup& s) {
             s.answerYes = true;
             s.pickedFolder = L"D:\\Half";
             s.presentByRoot[L"D:\\Half"] = 1;
         },
         true,
         {L"platform dialog", L"registry", L"verify No string found", kAskFsx, L"picker: Find root simulator directory",
          L"verify D:\\Half", kNote, L"main window 10 Microsoft Flight Simulator X | D:\\Half | picker"}},
        {"no recorded folder browses",
         [](ScriptedStartup& s) { s.platform = 12; },
         false,
         {L"platform dialog", L"registry", L"verify No string found",
          L"ask: Lockheed Martin Prepar3D V2 was not found in its recorded location in your system "
          L"registry.\n\nWould you like to browse to that location?",
          L"error: You have elected not to browse to Lockheed Martin Prepar3D V2.\n\nThis program will now close."}},
        {"stale first location, later one verifies",
         [](ScriptedStartup& s) {
             s.platform = 11;
             s.registryRoots = {L"C:\\Old", L"D:\\Steam\\FSX"};
             s.presentByRoot[L"D:\\Steam\\FSX"] = 10;
         },
         true,
         {L"platform dialog", L"registry", L"verify C:\\Old", L"verify D:\\Steam\\FSX",
          L"main window 11 Microsoft Flight Simulator X Steam Edition | D:\\Steam\\FSX | Install_Path"}},
        {"stale first, second too few, third verifies",
         [](ScriptedStartup& s) {
             s.platform = 12;
             s.registryRoots = {L"P:\\1", L"P:\\2", L"P:\\3"};
             s.presentByRoot[L"P:\\2"] = 2;
             s.presentByRoot[L"P:\\3"] = 3;
         },
         true,
         {L"platform dialog", L"registry", L"verify P:\\1", L"verify P:\\2", L"verify P:\\3",
          L"main window 12 Lockheed Martin Prepar3D V2 | P:\\3 | AppPath"}},
        {"first location with some files is kept with the note",
         [](ScriptedStartup& s) {
             s.platform = 11;
             s.registryRoots = {L"C:\\Part", L"D:\\Full"};
             s.presentByRoot[L"C:\\Part"] = 1;
             s.presentByRoot[L"D:\\Full"] = 10;
         },
         true,
         {L"platform dialog", L"registry", L"verify C:\\Part", kNote,
          L"main window 11 Microsoft Flight Simulator X Steam Edition | C:\\Part | SetupPath"}},
        {"every location stale asks about the first",
         [](ScriptedStartup& s) {
             s.platform = 11;
             s.registryRoots = {L"C:\\Old", L"D:\\Gone"};
         },
         false,
         {L"platform dialog", L"registry", L"verify C:\\Old", L"verify D:\\Gone",
          L"ask: Microsoft Flight Simulator X Steam Edition was not found in its recorded location in your system "
          L"registry.\n\nWould you like to browse to that location?",
          L"error: You have elected not to browse to Microsoft Flight Simulator X Steam Edition.\n\nThis program "
          L"will now close."}},
    };
    for (const Case& c : cases) {
        ScriptedStartup startup;
        c.arrange(startup);
        EXPECT_EQ(RunStartupSequence(startup), c.mainWindowRan) << c.name;
        EXPECT_EQ(startup.log, c.log) << c.name;
    }
}
