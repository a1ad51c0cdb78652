// The support checks seen as a customer's report shows them: one installation with several things
// wrong at once, and a healthy one that must not raise a single problem. Both are held to the
// problem sentences of docs/report-format.md.
#include "tests/e2e/TarvikFlow.h"
#include "probes/loaderlists/LoaderListFiles.h"
#include "probes/loaderlists/LoaderListXml_win.h"
#include "probes/MachineSettings_win.h"
#include "res/Version.h"
#include "tests/DocumentedProblems.h"
#include "tests/ImportingModule.h"

#include <shlobj.h>

#include <algorithm>
#include <optional>

namespace {
const wchar_t* const kPrompt =
    L"Press \"Start\" to begin data test.\r\n\r\nThe file DataReport.txt will be created in this folder.";

// The problem lines of the one support-checks section of a report, after "Problems found: N".
std::vector<std::wstring> ProblemLines(const std::string& report, int& count)
{
    const std::vector<std::string> sections = testfix::SupportCheckSections(report);
    count = -1;
    std::vector<std::wstring> problems;
    if (sections.size() != 1)
        return problems;
    std::istringstream lines(sections[0]);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.starts_with("Problems found: "))
            count = std::stoi(line.substr(16));
        else if (line.starts_with("- "))
            problems.push_back(testfix::WidenReportBytes(line.substr(2)));
    }
    return problems;
}

class SupportChecksFlow : public TarvikFlow {
protected:
    void SetUp() override
    {
        TarvikFlow::SetUp();
        m_lists = GetAppDataFolder() + L"\\Microsoft\\FSX\\";
        m_simConnect = testfix::WindowsFolder() +
                       L"\\WinSxS\\x86_microsoft.flightsimulator.simconnect_67c7c14424d61b5b_"
                       L"10.0.61259.0_x-ww_5d3b8a9c";
        CleanUp();
    }
    void TearDown() override
    {
        CleanUp();
        TarvikFlow::TearDown();
    }
    void CleanUp()
    {
        for (int i = 0; !m_crashes.empty() && i < 2; ++i) {
            DeleteFileW((m_crashes + std::to_wstring(i) + L"\\Report.wer").c_str());
            RemoveDirectoryW((m_crashes + std::to_wstring(i)).c_str());
        }
        for (const wchar_t* file : {L"dll.xml", L"exe.xml", L"fsx.cfg"})
            DeleteFileW((m_lists + file).c_str());
        for (const std::wstring& copy : Copies())
            DeleteFileW((m_lists + copy).c_str());
        RemoveDirectoryW(m_simConnect.c_str());
    }

    // Runs title 7's report on the FSX installation at root and answers the report's bytes.
    std::string ReportOn(const std::wstring& root)
    {
        testfix::RecordSimulatorRoot(10, root);
        ChoosePlatform(10);
        HWND main = WaitForMainWindow();
        EXPECT_TRUE(main);
        if (!main)
            return {};
        RunTitleSeven(main);
        m_repairOffered = UiDriver::IsItemVisible(main, IDC_REPAIR);
        UiDriver::Click(main, IDOK);
        EXPECT_TRUE(program.WaitForExit());
        return testfix::ReadBytes(ReportPath());
    }

    // Chooses title 7 in the open window and writes its report.
    void RunTitleSeven(HWND main)
    {
        UiDriver::SelectListEntry(main, IDC_TITLE_LIST, 7);
        EXPECT_EQ(UiDriver::WaitForItemText(main, IDC_START_TEXT, kPrompt), kPrompt);
        UiDriver::Click(main, IDC_START);
        const std::wstring success = L"Software Data report for the Morvane Z-14 Serrin successfully created.";
        EXPECT_EQ(UiDriver::WaitForItemText(main, IDC_START_TEXT, success), success);
        // The viewer the program opens must not outlive the flow, or it shows in the next one.
        if (HWND viewer = program.WaitForViewer())
            EndProcessOf(viewer);
        else
            ADD_FAILURE() << "the report was not opened in the viewer";
    }

    // Title 7 laid in the FSX installation at root: the first folderCount of its three folders, each with
    // a file, and its five gauges whole (cabinets that start as cabinets do, 32-bit modules).
    static void LayTitleSeven(const std::wstring& root, int folderCount)
    {
        const wchar_t* const folders[] = {L"Harrowmere Z14A", L"Harrowmere Z14B", L"Harrowmere Z14C"};
        for (int i = 0; i < folderCount; ++i)
            testfix::WriteBytes(root + L"\\SimObjects\\Airplanes\\" + folders[i] + L"\\aircraft.cfg", "[fltsim.0]\r\n");
        for (const wchar_t* cabinet : {L"HMRadioSet.CAB", L"HarrowZ14.CAB", L"HMNavset.CAB"})
            testfix::WriteBytes(root + L"\\Gauges\\" + cabinet, "MSCF and the rest of a cabinet");
        for (const wchar_t* module : {L"Z14Panel.dll", L"Mesorin.dll"})
            EXPECT_TRUE(CopyFileW(testfix::SystemFilePath(L"version.dll").c_str(),
                                  (root + L"\\Gauges\\" + module).c_str(), FALSE));
    }

    static const std::vector<std::wregex>& Documented()
    {
        static const std::vector<std::wregex> patterns = DocumentedProblems(TARVIK_DOCS_DIR "/report-format.md");
        return patterns;
    }

    // An installation with three things a repair puts right: a dll.xml whose first entry lost its end tag in a
    // hand edit, a [Trusted] line that marks its module never to be loaded, and the WinTrust flag behind it.
    void LayRepairable(const std::wstring& root, std::string& list, std::string& config)
    {
        ASSERT_TRUE(CopyFileW(testfix::ShippedProgramPath().c_str(), (root + L"\\fsx.exe").c_str(), FALSE));
        testfix::MakeFolders(m_simConnect);
        LayTitleSeven(root, 3);
        testfix::MakeFolders(root + L"\\Modules");
        for (const wchar_t* module : {L"Radar.dll", L"M\u00e9t\u00e9o.dll"})
            ASSERT_TRUE(CopyFileW(testfix::SystemFilePath(L"version.dll").c_str(),
                                  (root + L"\\Modules\\" + module).c_str(), FALSE));
        // The first entry lost its end tag in a hand edit.
        list = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "<SimBase.Document Type=\"Launch\" version=\"1,0\">\r\n"
               "  <Launch.Addon>\r\n    <Name>Radar</Name>\r\n    <Path>Modules\\Radar.dll</Path>\r\n"
               "  <Launch.Addon>\r\n    <Name>M\xC3\xA9t\xC3\xA9o</Name>\r\n"
               "    <Path>Modules\\M\xC3\xA9t\xC3\xA9o.dll</Path>\r\n  </Launch.Addon>\r\n"
               "</SimBase.Document>\r\n";
        testfix::WriteBytes(m_lists + L"dll.xml", list);
        config = "[Main]\r\nUser Objects=Airplane\r\n[Trusted]\r\n" + testfix::Narrow(root) +
                 "\\Modules\\Radar.dll.rvmnkqzbolnlohhwkqhlwzuicluilktchwtnibct=-1\r\n";
        testfix::WriteBytes(m_lists + L"fsx.cfg", config);
        ASSERT_NO_FATAL_FAILURE(SetNeverAskingWinTrust());
    }

    // The WinTrust State under which the simulator never asks to trust a module, put back after the flow.
    void SetNeverAskingWinTrust()
    {
        m_state.emplace(HKEY_CURRENT_USER, kWinTrustKey, L"State");
        HKEY key = nullptr;
        ASSERT_EQ(
            RegCreateKeyExW(HKEY_CURRENT_USER, kWinTrustKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        const DWORD neverAsk = 0x63c00;
        RegSetValueExW(key, L"State", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&neverAsk), sizeof neverAsk);
        RegCloseKey(key);
    }

    // Writes title 7's report on the FSX installation at root and opens "Repair..." on it; main is the window.
    HWND OpenRepairDialog(const std::wstring& root, HWND& main)
    {
        testfix::RecordSimulatorRoot(10, root);
        ChoosePlatform(10);
        main = WaitForMainWindow();
        if (!main)
            return nullptr;
        RunTitleSeven(main);
        if (!UiDriver::IsItemVisible(main, IDC_REPAIR))
            return nullptr;
        UiDriver::Click(main, IDC_REPAIR);
        return program.WaitForDialog(L"Repair");
    }

    // Lays an installation with three things to repair and opens the Repair dialog on its report.
    void OpenRepairable(std::string& list, std::string& config, HWND& main, HWND& dialog)
    {
        const std::wstring root = testfix::MakeInstallation(10, 10);
        ASSERT_NO_FATAL_FAILURE(LayRepairable(root, list, config));
        dialog = OpenRepairDialog(root, main);
        ASSERT_TRUE(main && dialog);
    }

    // An FSX installation, and the working folder the report goes to, on a drive with the free space a customer's
    // has, so that a healthy installation raises no problem about the disk running the tests.
    std::wstring MakeRoomyInstallation()
    {
        m_disk.emplace();
        const std::wstring root = m_disk->Path() + L"\\FSX";
        testfix::MakeInstallationAt(root, 10, 10);
        work = m_disk->Path() + L"\\work";
        testfix::MakeFolders(work);
        return root;
    }

    // The copies that repairs kept beside the lists and the configuration.
    std::vector<std::wstring> Copies() const { return testfix::NamesIn(m_lists, L"*.bak"); }

    std::optional<testfix::RoomyDiskFolder> m_disk;
    std::optional<testfix::RegistryValueRestorer> m_state;
    bool m_repairOffered = false; // the last report's window showed "Repair..."
    std::wstring m_lists;
    std::wstring m_simConnect;
    std::wstring m_crashes; // the report folders a test laid, without their number
};
} // namespace

TEST_F(SupportChecksFlow, SeveralProblemsAtOnce)
{
    const std::wstring root = testfix::MakeInstallation(10, 10);
    testfix::MakeFolders(root + L"\\Modules");
    ASSERT_TRUE(
        CopyFileW(testfix::SystemFilePath(L"version.dll").c_str(), (root + L"\\Modules\\Kept.dll").c_str(), FALSE));
    testfix::WriteBytes(m_lists + L"dll.xml",
                        "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\r\n<SimBase.Document Type=\"Launch\">\r\n"
                        "  <Launch.Addon><Name>Kept</Name><Path>Modules\\Kept.dll</Path></Launch.Addon>\r\n"
                        "  <Launch.Addon><Name>M\xE9t\xE9o</Name><Path>Modules\\Gone.dll</Path></Launch.Addon>\r\n"
                        "</SimBase.Document>\r\n");
    testfix::WriteBytes(m_lists + L"exe.xml", "<?xml version=\"1.0\"?>\r\n<SimBase.Document>\r\n  <Launch.Addon");
    LayTitleSeven(root, 2);

    int count = 0;
    const std::vector<std::wstring> problems = ProblemLines(ReportOn(root), count);
    ASSERT_EQ(count, static_cast<int>(problems.size()));
    const std::wstring expected[] = {
        L"dll.xml loads \"M\u00e9t\u00e9o\" from " + root + L"\\Modules\\Gone.dll, but that file does not exist",
        L"exe.xml is not well-formed (line 3",
        L"No SimConnect is installed",
        L"The simulator's program file fsx.exe is missing from " + root,
        L"The Morvane Z-14 Serrin is only partly installed in " + root +
            L": SimObjects\\Airplanes\\Harrowmere Z14C is missing",
    };
    ASSERT_EQ(problems.size(), std::size(expected)) << testfix::Narrow(problems.empty() ? L"" : problems[0]);
    for (const std::wstring& start : expected) {
        bool found = false;
        for (const std::wstring& problem : problems)
            found = found || problem.starts_with(start);
        EXPECT_TRUE(found) << testfix::Narrow(start);
    }
    for (const std::wstring& problem : problems)
        EXPECT_GE(DocumentedRow(Documented(), problem), 0) << testfix::Narrow(problem);
}

TEST_F(SupportChecksFlow, HealthyInstallationRaisesNone)
{
    const std::wstring root = MakeRoomyInstallation();
    ASSERT_TRUE(CopyFileW(testfix::ShippedProgramPath().c_str(), (root + L"\\fsx.exe").c_str(), FALSE));
    testfix::MakeFolders(root + L"\\Modules");
    ASSERT_TRUE(CopyFileW(testfix::SystemFilePath(L"version.dll").c_str(),
                          (root + L"\\Modules\\M\u00e9t\u00e9o.dll").c_str(), FALSE));
    testfix::WriteBytes(m_lists + L"dll.xml",
                        "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\r\n<SimBase.Document Type=\"Launch\">\r\n"
                        "  <Launch.Addon>\r\n    <Name>M\xE9t\xE9o fran\xE7"
                        "aise</Name>\r\n"
                        "    <Disabled>False</Disabled>\r\n    <ManualLoad>False</ManualLoad>\r\n"
                        "    <Path>Modules\\M\xE9t\xE9o.dll</Path>\r\n  </Launch.Addon>\r\n</SimBase.Document>\r\n");
    testfix::WriteBytes(m_lists + L"exe.xml",
                        "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\r\n<SimBase.Document Type=\"Launch\">\r\n"
                        "</SimBase.Document>\r\n");
    testfix::MakeFolders(m_simConnect);
    LayTitleSeven(root, 3);

    int count = -1;
    const std::string report = ReportOn(root);
    const std::vector<std::wstring> problems = ProblemLines(report, count);
    EXPECT_EQ(count, 0) << testfix::Narrow(problems.empty() ? L"" : problems[0]);
    if (m_disk->Ready()) {
        EXPECT_NE(report.find("Free space on the simulator drive (" + testfix::Narrow(root) + "): 8.0 GB\r\n"),
                  std::string::npos)
            << "the drive of its own is the one read";
    }
    EXPECT_FALSE(m_repairOffered) << "nothing to repair, so no button offers it";
    EXPECT_NE(report.find("  Entry: M\xC3\xA9t\xC3\xA9o fran\xC3\xA7"
                          "aise\r\n"),
              std::string::npos);
    EXPECT_NE(report.find("    Module: 32-bit DLL\r\n"), std::string::npos);
    EXPECT_NE(report.find("\r\nWritten by Tarvik " TARVIK_VERSION_NUMBERS "\r\n"), std::string::npos)
        << "the section names the program's version";
    EXPECT_NE(report.find("SimConnect installed: 10.0.61259.0 (FSX SP2 / Acceleration)\r\n"), std::string::npos);
    // The newer checks show what they looked at, and still find nothing wrong.
    EXPECT_NE(report.find("    Imports: "), std::string::npos);
    EXPECT_NE(report.find("\r\nCrashes and hangs of fsx.exe in the last 90 days, times in UTC:\r\n"),
              std::string::npos);
    EXPECT_NE(report.find("\r\nWinTrust Software Publishing State: "), std::string::npos);
}

// The three causes of a simulator that crashes or shows a blank panel, in one report: an add-on
// module the simulator crashed in, a DirectX DLL that module needs and no machine has, and the
// WinTrust setting under which the simulator never asks.
TEST_F(SupportChecksFlow, CrashMissingDllAndTrustSettingTogether)
{
    const std::wstring root = testfix::MakeInstallation(10, 10);
    ASSERT_TRUE(CopyFileW(testfix::ShippedProgramPath().c_str(), (root + L"\\fsx.exe").c_str(), FALSE));
    testfix::MakeFolders(m_simConnect);
    LayTitleSeven(root, 3);
    testfix::MakeFolders(root + L"\\Modules");
    // Built to import d3dx9_99.dll, a name of the DirectX family that no Windows carries.
    ASSERT_TRUE(CopyFileW(testfix::PeTestModule(L"ImportClient32.dll").c_str(),
                          (root + L"\\Modules\\Radar.dll").c_str(), FALSE));
    testfix::WriteBytes(m_lists + L"dll.xml",
                        "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\r\n<SimBase.Document Type=\"Launch\">\r\n"
                        "  <Launch.Addon><Name>Radar</Name><Path>Modules\\Radar.dll</Path></Launch.Addon>\r\n"
                        "</SimBase.Document>\r\n");
    wchar_t programData[MAX_PATH] = {};
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, programData, CSIDL_COMMON_APPDATA, FALSE));
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    const uint64_t yesterday =
        ((static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime) - 864'000'000'000;
    m_crashes = std::wstring(programData) + L"\\Microsoft\\Windows\\WER\\ReportArchive\\AppCrash_fsx.exe_5347a24b_";
    for (int i = 0; i < 2; ++i)
        testfix::WriteBytes(
            m_crashes + std::to_wstring(i) + L"\\Report.wer",
            testfix::WerFileBytes(testfix::WerCrashLines(L"fsx.exe", yesterday - i * 600'000'000ull, L"Radar.dll",
                                                         root + L"\\Modules\\Radar.dll")));
    ASSERT_NO_FATAL_FAILURE(SetNeverAskingWinTrust());

    int count = -1;
    const std::vector<std::wstring> problems = ProblemLines(ReportOn(root), count);
    const std::wstring expected[] = {
        L"The WinTrust Software Publishing State is 0x63c00: the simulator marks every new or updated module not to "
        L"be loaded without asking; reset it to 0x23c00, then delete the module's line in [Trusted].",
        L"fsx.exe crashed 2 times in Radar.dll (from the dll.xml entry \"Radar\"): update or remove it.",
        root + L"\\Modules\\Radar.dll (dll.xml entry \"Radar\") needs d3dx9_99.dll, which is not on this machine: "
               L"install the DirectX End-User Runtime (June 2010).",
    };
    ASSERT_EQ(count, static_cast<int>(std::size(expected)));
    for (const std::wstring& sentence : expected)
        EXPECT_NE(std::find(problems.begin(), problems.end(), sentence), problems.end()) << testfix::Narrow(sentence);
    for (const std::wstring& problem : problems)
        EXPECT_GE(DocumentedRow(Documented(), problem), 0) << testfix::Narrow(problem);
}

// The title chosen in the window is looked for in the other simulators recorded on the machine when
// the chosen one lacks it: a customer with two simulators often installed into the other.
TEST_F(SupportChecksFlow, TitleFoundInAnotherSimulator)
{
    const std::wstring root = testfix::MakeInstallation(10, 10);
    ASSERT_TRUE(CopyFileW(testfix::ShippedProgramPath().c_str(), (root + L"\\fsx.exe").c_str(), FALSE));
    testfix::MakeFolders(m_simConnect);
    const std::wstring other = testfix::MakeInstallation(12, 10);
    LayTitleSeven(other, 3);
    testfix::RecordSimulatorRoot(12, other);

    int count = -1;
    const std::vector<std::wstring> problems = ProblemLines(ReportOn(root), count);
    ASSERT_EQ(count, 1) << testfix::Narrow(problems.empty() ? L"" : problems[0]);
    EXPECT_EQ(problems[0], L"The Morvane Z-14 Serrin is not installed in " + root +
                               L", but it is in Lockheed Martin Prepar3D V2 at " + other +
                               L": choose that simulator, or install the title into this one.");
}

// A customer's folders and add-ons may be named in any script: an installation under a folder that no
// 8-bit code page can write, with loader-list entries named in Polish and Japanese, reads right in the
// report's sentences. A name read from the list that holds a line break stays on its problem's line.
TEST_F(SupportChecksFlow, NamesInAnyScript)
{
    const std::wstring root =
        testfix::MakeInstallation(10, 10, L"\u0421\u0438\u043c\u0443\u043b\u044f\u0442\u043e\u0440 \u65e5\u672c");
    ASSERT_TRUE(CopyFileW(testfix::ShippedProgramPath().c_str(), (root + L"\\fsx.exe").c_str(), FALSE));
    testfix::MakeFolders(m_simConnect);
    LayTitleSeven(root, 2);
    testfix::WriteBytes(
        m_lists + L"dll.xml",
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<SimBase.Document Type=\"Launch\">\r\n"
        "  <Launch.Addon><Name>\xC5\x81\xC3\xB3"
        "d\xC5\xBA \xE6\x97\xA5\xE6\x9C\xAC</Name>"
        "<Path>Modules\\\xD0\x94\xD0\xBE\xD0\xBC.dll</Path></Launch.Addon>\r\n"
        "  <Launch.Addon><Name>Gone&#13;&#10;- Injected problem line&#x2028;&#x85;end</Name>"
        "<Path>Modules\\Gone.dll</Path></Launch.Addon>\r\n"
        "</SimBase.Document>\r\n");

    int count = -1;
    const std::string report = ReportOn(root);
    ASSERT_TRUE(report.starts_with(testfix::kReportByteOrderMark));
    EXPECT_NE(report.find("\r\nSimulator Directory:\r\n" + testfix::ReportBytes(root) + "\r\n"), std::string::npos);
    const std::vector<std::wstring> problems = ProblemLines(report, count);
    const std::wstring expected[] = {
        L"dll.xml loads \"\u0141\u00f3d\u017a \u65e5\u672c\" from " + root +
            L"\\Modules\\\u0414\u043e\u043c.dll, but that file does not exist: reinstall the add-on or remove its "
            L"entry.",
        L"The Morvane Z-14 Serrin is only partly installed in " + root +
            L": SimObjects\\Airplanes\\Harrowmere Z14C is missing: reinstall it.",
    };
    // The reader may hand the line break on or make it spaces, as XML allows; either way it stays on its line.
    const std::wstring injectedEnd = L"- Injected problem line<U+2028><U+0085>end\" from " + root +
                                     L"\\Modules\\Gone.dll, but that file does not exist: reinstall the add-on or "
                                     L"remove its entry.";
    const auto injected = std::find_if(problems.begin(), problems.end(), [&](const std::wstring& problem) {
        return problem.starts_with(L"dll.xml loads \"Gone") && problem.ends_with(injectedEnd);
    });
    ASSERT_NE(injected, problems.end()) << testing::PrintToString(problems);
    const std::wstring breakShown = injected->substr(19, injected->size() - 19 - injectedEnd.size());
    EXPECT_TRUE(breakShown == L"<U+000D><U+000A>" || breakShown == L"  ") << testing::PrintToString(breakShown);
    ASSERT_EQ(count, static_cast<int>(std::size(expected)) + 1) << testing::PrintToString(problems);
    ASSERT_EQ(problems.size(), std::size(expected) + 1);
    for (const std::wstring& sentence : expected)
        EXPECT_NE(std::find(problems.begin(), problems.end(), sentence), problems.end())
            << testfix::Narrow(sentence) << "\n"
            << testing::PrintToString(problems);
    for (const std::wstring& problem : problems)
        EXPECT_GE(DocumentedRow(Documented(), problem), 0) << testfix::Narrow(problem);
}

// Closing the window while the support checks read a dll.xml module of 5,000 imports (the reader takes the first
// 4,096) and look for each of them, or do the same for two gauges of 5,000 imports each, ends the program there:
// nothing of the support checks is written and no viewer opens. The close is taken once the dll.xml section is
// written, when the support checks' facts are being gathered, so that it always comes during the run.
TEST_F(SupportChecksFlow, ClosedWhileModulesOfThousandsOfImportsAreRead)
{
    const std::string module = ImportingModule32(UniqueDllNames("gone", 5000));
    for (const bool gauges : {false, true}) {
        SCOPED_TRACE(gauges ? "two gauges" : "a dll.xml module");
        const std::wstring root = testfix::MakeInstallation(10, 10);
        ASSERT_TRUE(CopyFileW(testfix::ShippedProgramPath().c_str(), (root + L"\\fsx.exe").c_str(), FALSE));
        LayTitleSeven(root, 3);
        if (gauges) {
            for (const wchar_t* gauge : {L"Z14Panel.dll", L"Mesorin.dll"})
                testfix::WriteBytes(root + L"\\Gauges\\" + gauge, module);
        } else {
            testfix::WriteBytes(root + L"\\Modules\\Many.dll", module);
            testfix::WriteBytes(m_lists + L"dll.xml",
                                "<?xml version=\"1.0\"?>\r\n<SimBase.Document Type=\"Launch\">\r\n"
                                "  <Launch.Addon><Name>Many</Name><Path>Modules\\Many.dll</Path></Launch.Addon>\r\n"
                                "</SimBase.Document>\r\n");
        }
        DeleteFileW(ReportPath().c_str());
        testfix::RecordSimulatorRoot(10, root);
        UiDriver run;
        ASSERT_TRUE(StartAndChoose(run, work, 10));
        HWND main = run.WaitForDialog(L"Tarvik Data Test");
        ASSERT_TRUE(main);
        UiDriver::SelectListEntry(main, IDC_TITLE_LIST, 7);
        ASSERT_EQ(UiDriver::WaitForItemText(main, IDC_START_TEXT, kPrompt), kPrompt);
        UiDriver::Click(main, IDC_START);
        // The bar's last step but one: every block before the support checks is written.
        int position = 0, last = 0;
        const DWORD start = GetTickCount();
        do {
            Sleep(20);
            UiDriver::ProgressOf(main, IDC_PROGRESS, position, last);
        } while ((last == 0 || position < last - 1) && GetTickCount() - start < UiDriver::kPatientMs);
        ASSERT_EQ(position, last - 1) << "the run never reached its support checks, or ended before the close";
        ASSERT_TRUE(UiDriver::CloseAndWaitUntilTaken(main));

        ASSERT_TRUE(run.WaitForExit(100000));
        EXPECT_EQ(run.ExitCode(), 0u) << "ended normally";
        EXPECT_TRUE(run.StartedProcesses().empty()) << "a closed window opens no viewer";
        const std::string report = testfix::ReadBytes(ReportPath());
        EXPECT_TRUE(testfix::SupportCheckSections(report).empty()) << "the run stopped before its support checks";
        EXPECT_NE(report.find("END CONTENTS OF DLL.XML"), std::string::npos) << "the blocks before it are kept";
    }
}

// What support would walk the customer through by hand, done from the window: a damaged dll.xml, a module
// marked never to be loaded, and the WinTrust flag behind it. Each original is kept, the report says what
// changed, and the count and a second report find nothing left.
TEST_F(SupportChecksFlow, RepairsFromTheWindowKeepEveryOriginal)
{
    const std::wstring root = MakeRoomyInstallation();
    std::string list, config;
    ASSERT_NO_FATAL_FAILURE(LayRepairable(root, list, config));
    HWND main = nullptr;
    HWND dialog = OpenRepairDialog(root, main);
    ASSERT_TRUE(main);
    // The window still shows the report's count and the button behind the dialog.
    EXPECT_NE(UiDriver::ItemText(main, IDC_PROBLEM_COUNT), L"Problems found: 0");
    EXPECT_EQ(UiDriver::ItemText(main, IDC_REPAIR), L"Repair...");
    ASSERT_TRUE(dialog) << "\"Repair...\" shown and opening the dialog";
    const std::wstring expected[] = {
        L"Rewrite " + m_lists +
            L"dll.xml as a well-formed list that keeps all of its 2 entries. The original is kept "
            L"beside it as " +
            m_lists + L"dll.xml.",
        L"Clear the flag 0x40000 of the WinTrust Software Publishing State: 0x63c00 becomes 0x23c00. Its old value "
        L"is written to DataReport.txt.",
        L"Delete the 1 line of [Trusted] in " + m_lists +
            L"fsx.cfg that marks a module never to be loaded, so that "
            L"the simulator asks again. The original is kept beside it "
            L"as " +
            m_lists + L"fsx.cfg.",
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(UiDriver::IsItemVisible(dialog, IDC_REPAIR_CHOICE_FIRST + i)) << i;
        EXPECT_EQ(UiDriver::GetCheck(dialog, IDC_REPAIR_CHOICE_FIRST + i), BST_CHECKED) << i;
        EXPECT_TRUE(UiDriver::ItemText(dialog, IDC_REPAIR_CHOICE_FIRST + i).starts_with(expected[i]))
            << testfix::Narrow(UiDriver::ItemText(dialog, IDC_REPAIR_CHOICE_FIRST + i));
    }
    EXPECT_FALSE(UiDriver::IsItemVisible(dialog, IDC_REPAIR_CHOICE_FIRST + 3));
    EXPECT_EQ(UiDriver::ItemText(dialog, IDOK), L"Repair");
    EXPECT_EQ(UiDriver::ItemText(dialog, IDCANCEL), L"Cancel");
    UiDriver::Click(dialog, IDOK);

    const std::wstring done = Answer(L"Data Test");
    const std::vector<std::wstring> copies = Copies();
    ASSERT_EQ(copies.size(), 2u) << testfix::Narrow(done);
    EXPECT_TRUE(copies[0].starts_with(L"dll.xml.") && copies[1].starts_with(L"fsx.cfg."));
    EXPECT_EQ(testfix::ReadBytes(m_lists + copies[0]), list);
    EXPECT_EQ(testfix::ReadBytes(m_lists + copies[1]), config);
    EXPECT_EQ(done, L"Rewrote " + m_lists +
                        L"dll.xml as a well-formed list of its 2 entries; the original is kept as " + m_lists +
                        copies[0] +
                        L".\n\nCleared the flag 0x40000 of the WinTrust Software Publishing State: it was 0x63c00 "
                        L"and is now 0x23c00.\n\nDeleted 1 line of [Trusted] in " +
                        m_lists + L"fsx.cfg that marked a module never to be loaded; the original is kept as " +
                        m_lists + copies[1] + L".");
    EXPECT_EQ(UiDriver::WaitForItemText(main, IDC_PROBLEM_COUNT, L"Problems found: 0"), L"Problems found: 0");
    EXPECT_FALSE(UiDriver::IsItemVisible(main, IDC_REPAIR));
    DWORD value = 0, size = sizeof value;
    RegGetValueW(HKEY_CURRENT_USER, kWinTrustKey, L"State", RRF_RT_REG_DWORD, nullptr, &value, &size);
    EXPECT_EQ(value, 0x23c00u);
    EXPECT_EQ(testfix::ReadBytes(m_lists + L"fsx.cfg"), "[Main]\r\nUser Objects=Airplane\r\n[Trusted]\r\n");
    EXPECT_TRUE(testfix::ReadBytes(m_lists + L"dll.xml")
                    .starts_with("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));

    // Support sees what changed below the report; a second report finds nothing left.
    RunTitleSeven(main);
    UiDriver::Click(main, IDOK);
    EXPECT_TRUE(program.WaitForExit());
    const std::string report = testfix::ReadBytes(ReportPath());
    const size_t repairs = report.find("\r\n------------------------\r\n\r\nREPAIRS on ");
    ASSERT_NE(repairs, std::string::npos);
    EXPECT_NE(
        report.find("\r\n- Rewrote " + testfix::Narrow(m_lists) + "dll.xml as a well-formed list of its 2 entries",
                    repairs),
        std::string::npos);
    EXPECT_NE(report.find("\r\nProblems found after the repairs: 0\r\n", repairs), std::string::npos);
    const std::vector<std::string> sections = testfix::SupportCheckSections(report);
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_NE(sections[1].find("Problems found: 0\r\n"), std::string::npos) << sections[1].substr(0, 400);
}

// A '<' typed into a path is the customer's text: the window offers the rewrite, and the new list, read by XmlLite
// from its bytes, holds the path exactly as written.
TEST_F(SupportChecksFlow, RepairKeepsTextThatLooksLikeMarkup)
{
    const std::wstring root = testfix::MakeInstallation(10, 10);
    std::string list, config;
    ASSERT_NO_FATAL_FAILURE(LayRepairable(root, list, config));
    testfix::WriteBytes(m_lists + L"dll.xml",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<SimBase.Document Type=\"Launch\" "
                        "version=\"1,0\">\r\n  <Launch.Addon>\r\n    <Name>Fenix</Name>\r\n"
                        "    <Path>Modules\\deps<\\Radar.dll</Path>\r\n  </Launch.Addon>\r\n</SimBase.Document>\r\n");
    HWND main = nullptr;
    HWND dialog = OpenRepairDialog(root, main);
    ASSERT_TRUE(main && dialog);
    EXPECT_TRUE(UiDriver::ItemText(dialog, IDC_REPAIR_CHOICE_FIRST)
                    .starts_with(L"Rewrite " + m_lists + L"dll.xml as a well-formed list that keeps its 1 entry"));
    UiDriver::Click(dialog, IDOK);
    const std::wstring done = Answer(L"Data Test");
    std::vector<XmlLiteField> fields;
    size_t entries = 0;
    std::wstring error;
    ASSERT_TRUE(ReadLoaderListFields(testfix::ReadBytes(m_lists + L"dll.xml"), fields, entries, error))
        << testfix::Narrow(error) << " / " << testfix::Narrow(done);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[1].text, L"Modules\\deps<\\Radar.dll");
    UiDriver::Click(main, IDOK);
    EXPECT_TRUE(program.WaitForExit());
}

// A list put right between the report and "Repair..." is read again first: it is not offered, the others are.
TEST_F(SupportChecksFlow, ListPutRightBeforeTheRepairIsNotOffered)
{
    const std::wstring root = testfix::MakeInstallation(10, 10);
    std::string list, config;
    ASSERT_NO_FATAL_FAILURE(LayRepairable(root, list, config));
    testfix::RecordSimulatorRoot(10, root);
    ChoosePlatform(10);
    HWND main = WaitForMainWindow();
    ASSERT_TRUE(main);
    RunTitleSeven(main);
    ASSERT_TRUE(UiDriver::IsItemVisible(main, IDC_REPAIR));
    const std::string mended = "<SimBase.Document Type=\"Launch\" version=\"1,0\"><Launch.Addon><Name>Radar</Name>"
                               "<Path>Modules\\Radar.dll</Path></Launch.Addon></SimBase.Document>";
    testfix::WriteBytes(m_lists + L"dll.xml", mended);
    UiDriver::Click(main, IDC_REPAIR);
    HWND dialog = program.WaitForDialog(L"Repair");
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(UiDriver::ItemText(dialog, IDC_REPAIR_CHOICE_FIRST).starts_with(L"Clear the flag 0x40000"));
    EXPECT_TRUE(UiDriver::IsItemVisible(dialog, IDC_REPAIR_CHOICE_FIRST + 1));
    EXPECT_FALSE(UiDriver::IsItemVisible(dialog, IDC_REPAIR_CHOICE_FIRST + 2));
    UiDriver::Click(dialog, IDCANCEL);
    UiDriver::WaitUntilClosed(dialog);
    EXPECT_EQ(testfix::ReadBytes(m_lists + L"dll.xml"), mended);
    EXPECT_TRUE(testfix::NamesIn(m_lists, L"*.bak").empty());
    UiDriver::Click(main, IDOK);
    EXPECT_TRUE(program.WaitForExit());
}

// A report file another program holds open (a viewer that keeps it) is waited for, and then the record of the
// repairs goes to a file of its own beside it, which the message box names: support still sees what changed.
TEST_F(SupportChecksFlow, RepairsRecordedWhileTheReportIsHeldOpen)
{
    std::string list, config;
    HWND main = nullptr, dialog = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenRepairable(list, config, main, dialog));
    HANDLE holder =
        CreateFileW(ReportPath().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const std::string reportBefore = [&] {
        std::string bytes(1 << 20, '\0');
        DWORD read = 0;
        ReadFile(holder, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
        bytes.resize(read);
        return bytes;
    }();
    UiDriver::Click(dialog, IDOK);
    // The repairs, the checks run again, and the wait for the report file.
    HWND box = program.WaitForDialog(L"Data Test", 120000);
    CloseHandle(holder);
    ASSERT_TRUE(box);
    const std::wstring done = UiDriver::MessageText(box);
    UiDriver::Click(box, IDOK);
    UiDriver::WaitUntilClosed(box);
    const std::vector<std::wstring> records = testfix::NamesIn(work, L"DataReport-repairs-*.txt");
    ASSERT_EQ(records.size(), 1u) << testfix::Narrow(done);
    EXPECT_TRUE(done.ends_with(L"\n\nThe record of these repairs could not be added to " + ReportPath() +
                               L", which another program holds open; it was written to " + work + L"\\" +
                               records[0] + L" instead."))
        << testfix::Narrow(done);
    const std::string record = testfix::ReadBytes(work + L"\\" + records[0]);
    EXPECT_NE(record.find("REPAIRS on "), std::string::npos);
    EXPECT_NE(record.find("- Rewrote " + testfix::Narrow(m_lists) + "dll.xml as a well-formed list of its 2 entries"),
              std::string::npos);
    EXPECT_EQ(testfix::ReadBytes(ReportPath()), reportBefore);
    UiDriver::Click(main, IDOK);
    EXPECT_TRUE(program.WaitForExit());
}

// Closed while the repairs are under way: each file is swapped whole or left as it was, never half, and the
// program ends once the repair under way has finished, with no box about it. The report is held open until the
// close is asked for, so that the repairs are still waiting to record themselves when it comes: repairs that
// had ended first would have put up their box already, which a close does not take away.
TEST_F(SupportChecksFlow, ClosedDuringTheRepairs)
{
    std::string list, config;
    HWND main = nullptr, dialog = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenRepairable(list, config, main, dialog));
    const HANDLE holder =
        CreateFileW(ReportPath().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    UiDriver::Click(dialog, IDOK);
    UiDriver::WaitUntilClosed(dialog);
    // Taken by the window before the report is let go, so the close comes before the repairs can end.
    ASSERT_TRUE(UiDriver::CloseAndWaitUntilTaken(main));
    CloseHandle(holder);
    EXPECT_TRUE(program.WaitForExit(30000));

    // The REPAIRS block is written, one line a chosen repair in the dialog's order: each made whole, or refused
    // as begun after the close, and none made after one refused so. The checks run again only when the close
    // came after the repairs (they run before the record, which waits for the report): never after a refusal.
    const std::string report = testfix::ReadBytes(ReportPath());
    const size_t block = report.find("\r\n------------------------\r\n\r\nREPAIRS on ");
    ASSERT_NE(block, std::string::npos) << "the record of the repairs is kept";
    std::vector<std::string> lines;
    for (size_t at = report.find("\r\n- ", block); at != std::string::npos; at = report.find("\r\n- ", at + 2))
        lines.push_back(report.substr(at + 2, report.find("\r\n", at + 2) - at - 2));
    ASSERT_EQ(lines.size(), 3u) << report.substr(block);
    const std::string closedBefore = " was not repaired: Tarvik was closed before this repair began. Nothing was "
                                     "changed for it.";
    const char* const made[] = {"Rewrote ", "Cleared the flag 0x40000", "Deleted 1 line of [Trusted]"};
    bool closed = false;
    std::vector<bool> repaired;
    for (size_t i = 0; i < lines.size(); ++i) {
        const bool refused = lines[i].ends_with(closedBefore);
        EXPECT_TRUE(refused || lines[i].starts_with(std::string("- ") + made[i])) << lines[i];
        EXPECT_FALSE(closed && !refused) << "a repair began after the close: " << lines[i];
        closed = closed || refused;
        repaired.push_back(!refused);
    }
    if (closed) {
        EXPECT_EQ(report.find("Problems found after the repairs", block), std::string::npos) << report.substr(block);
    }

    // A file either has its copy and its new text whole, or is as it was with no copy, as its line says.
    const std::vector<std::wstring> copies = Copies();
    const bool listRepaired = !copies.empty() && copies[0].starts_with(L"dll.xml.");
    EXPECT_EQ(listRepaired, repaired[0]);
    if (listRepaired) {
        EXPECT_EQ(testfix::ReadBytes(m_lists + copies[0]), list);
        std::wstring readError;
        const LoaderListDocument document = ReadLoaderListXml(m_lists + L"dll.xml", readError);
        EXPECT_TRUE(document.wellFormed && document.addons.size() == 2);
    } else {
        EXPECT_EQ(testfix::ReadBytes(m_lists + L"dll.xml"), list);
    }
    DWORD state = 0, size = sizeof state;
    RegGetValueW(HKEY_CURRENT_USER, kWinTrustKey, L"State", RRF_RT_REG_DWORD, nullptr, &state, &size);
    EXPECT_EQ(state, repaired[1] ? 0x23c00u : 0x63c00u);
    const bool configRepaired = std::any_of(copies.begin(), copies.end(),
                                            [](const std::wstring& name) { return name.starts_with(L"fsx.cfg."); });
    EXPECT_EQ(configRepaired, repaired[2]);
    EXPECT_EQ(testfix::ReadBytes(m_lists + L"fsx.cfg"),
              configRepaired ? "[Main]\r\nUser Objects=Airplane\r\n[Trusted]\r\n" : config);
}

// A repair refused when made (its list made read-only after the report) is told in the window's box, with why and
// that nothing was changed for it; it is not offered again until the next report, which offers it once more.
TEST_F(SupportChecksFlow, ARepairRefusedWhenMadeIsToldAndNotOfferedAgainUntilTheNextReport)
{
    std::string list, config;
    HWND main = nullptr, dialog = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenRepairable(list, config, main, dialog));
    // Only the list's rewrite is chosen.
    for (int choice : {1, 2}) {
        UiDriver::Click(dialog, IDC_REPAIR_CHOICE_FIRST + choice);
        ASSERT_TRUE(UiDriver::WaitForCheck(dialog, IDC_REPAIR_CHOICE_FIRST + choice, BST_UNCHECKED));
    }
    // Read-only, the list is still read by the checks that run again after the repairs.
    ASSERT_TRUE(SetFileAttributesW((m_lists + L"dll.xml").c_str(), FILE_ATTRIBUTE_READONLY));
    UiDriver::Click(dialog, IDOK);
    const std::wstring told = Answer(L"Data Test");
    SetFileAttributesW((m_lists + L"dll.xml").c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(told, m_lists + L"dll.xml was not repaired: The file is read-only; clear its read-only attribute, "
                              L"then repair again. Nothing was changed for it.");
    EXPECT_EQ(testfix::ReadBytes(m_lists + L"dll.xml"), list);
    EXPECT_TRUE(Copies().empty());

    // The others are still offered, the refused one not, though its list is as damaged as before.
    ASSERT_TRUE(UiDriver::IsItemVisible(main, IDC_REPAIR));
    UiDriver::Click(main, IDC_REPAIR);
    dialog = program.WaitForDialog(L"Repair");
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(UiDriver::ItemText(dialog, IDC_REPAIR_CHOICE_FIRST).starts_with(L"Clear the flag 0x40000"))
        << testfix::Narrow(UiDriver::ItemText(dialog, IDC_REPAIR_CHOICE_FIRST));
    EXPECT_TRUE(UiDriver::IsItemVisible(dialog, IDC_REPAIR_CHOICE_FIRST + 1));
    EXPECT_FALSE(UiDriver::IsItemVisible(dialog, IDC_REPAIR_CHOICE_FIRST + 2));
    UiDriver::Click(dialog, IDCANCEL);
    ASSERT_TRUE(UiDriver::WaitUntilClosed(dialog));

    // The next report offers it again.
    RunTitleSeven(main);
    ASSERT_TRUE(UiDriver::IsItemVisible(main, IDC_REPAIR));
    UiDriver::Click(main, IDC_REPAIR);
    dialog = program.WaitForDialog(L"Repair");
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(UiDriver::ItemText(dialog, IDC_REPAIR_CHOICE_FIRST).starts_with(L"Rewrite " + m_lists + L"dll.xml"));
    EXPECT_TRUE(UiDriver::IsItemVisible(dialog, IDC_REPAIR_CHOICE_FIRST + 2));
    UiDriver::Click(dialog, IDCANCEL);
    ASSERT_TRUE(UiDriver::WaitUntilClosed(dialog));
    UiDriver::Click(main, IDOK);
    EXPECT_TRUE(program.WaitForExit());
}
