#include "TarvikFlow.h"
#include "report/LoaderListCapture.h"
#include "report/SystemProbes.h"

#include <commctrl.h>

#include <regex>

namespace {
const wchar_t* const kPrompt =
    L"Press \"Start\" to begin data test.\r\n\r\nThe file DataReport.txt will be created in this folder.";

// A simulator with title 7's three folders, two of its five gauges, and title 22's folder and gauge.
std::wstring MakeSampleSimulator(int platform)
{
    const std::wstring root = testfix::MakeInstallation(platform, 10);
    testfix::WriteBytes(root + L"\\Display.cfg", "[Display]\r\n");
    const std::wstring z14 = root + L"\\SimObjects\\Airplanes\\Harrowmere Z14";
    testfix::WriteBytes(z14 + L"A\\aircraft.cfg", "x");
    testfix::WriteBytes(z14 + L"A\\panel\\panel.cfg", "x");
    testfix::WriteBytes(z14 + L"A\\model\\z14.mdl", "x");
    testfix::WriteBytes(z14 + L"B\\aircraft.cfg", "x");
    testfix::WriteBytes(root + L"\\Gauges\\HarrowZ14.CAB", "x");
    testfix::WriteBytes(root + L"\\Gauges\\Mesorin.dll", "x");
    testfix::WriteBytes(root + L"\\Aircraft\\HM J5\\aircraft.cfg", "x");
    testfix::WriteBytes(root + L"\\Gauges\\HMJ5.gau", "x");
    return root;
}

std::wstring ListEntry(HWND list, int index)
{
    wchar_t text[256] = {};
    SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
}

class MainWindowFlow : public TarvikFlow {
protected:
    void SetUp() override
    {
        TarvikFlow::SetUp();
        m_loaderList = GetAppDataFolder() + L"\\Microsoft\\FSX\\dll.xml";
        DeleteFileW(m_loaderList.c_str());
    }
    void TearDown() override
    {
        DeleteFileW(m_loaderList.c_str());
        TarvikFlow::TearDown();
    }

    // The viewer the program opened on the report; it is closed again so that it outlives no test.
    static bool ViewerOpened()
    {
        HWND viewer = WaitForAnyWindow(L"DataReport.txt - Notepad", 15000);
        if (viewer)
            EndProcessOf(viewer);
        return viewer != nullptr;
    }

    // Start-up with a sample simulator of the platform, up to the opened main window.
    HWND OpenMainWindow(int platform)
    {
        m_root = MakeSampleSimulator(platform);
        testfix::RecordSimulatorRoot(platform, m_root);
        ChoosePlatform(platform);
        return WaitForMainWindow();
    }

    void ExpectOpenedState(HWND main)
    {
        HWND list = GetDlgItem(main, IDC_TITLE_LIST);
        EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 0);
        EXPECT_FALSE(UiDriver::IsItemVisible(main, IDC_START));
        EXPECT_FALSE(UiDriver::IsItemVisible(main, IDC_PROGRESS));
        EXPECT_EQ(UiDriver::ItemText(main, IDC_START_TEXT), L"");
    }

    // Presses "Start" and waits for the outcome line to change from the prompt.
    std::wstring RunReport(HWND main, const std::wstring& expectedLine)
    {
        UiDriver::Click(main, IDC_START);
        return UiDriver::WaitForItemText(main, IDC_START_TEXT, expectedLine, 20000);
    }

    std::wstring m_root;
    std::wstring m_loaderList;
};
} // namespace

TEST_F(MainWindowFlow, FsxTitleSevenReportFromStartToViewer)
{
    testfix::WriteBytes(m_loaderList, "<SimBase.Document>\r\n  <Launch.Addon>HM</Launch.Addon>\r\n</SimBase.Document>");
    HWND main = OpenMainWindow(10);
    ASSERT_TRUE(main);

    EXPECT_EQ(UiDriver::ItemText(main, IDC_SIM_TITLE), L"Simulator Platform:  Microsoft Flight Simulator X");
    EXPECT_EQ(UiDriver::ItemText(main, IDC_SIM_PATH), L"Path:  " + m_root);
    EXPECT_EQ(UiDriver::ItemText(main, IDC_INTRO_TEXT),
              L"This program will analyze the installation and operation data of the selected software that you "
              L"have installed on your system.\r\n\r\nMake sure you run this utility on the same drive and partition "
              L"where Flight Simulator resides.");
    HWND list = GetDlgItem(main, IDC_TITLE_LIST);
    ASSERT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 23);
    const wchar_t* const someTitles[][2] = {{L"0", L"Select"},
                                            {L"1", L"Quorvel Panel Set"},
                                            {L"7", L"Morvane Z-14 Serrin"},
                                            {L"13", L"Tolvane Ferrant 8"},
                                            {L"22", L"Halvik J-5 Bressan"}};
    for (const auto& entry : someTitles)
        EXPECT_EQ(ListEntry(list, _wtoi(entry[0])), entry[1]);
    EXPECT_EQ(UiDriver::Text(list), L"Select");
    ExpectOpenedState(main);

    UiDriver::SelectListEntry(main, IDC_TITLE_LIST, 7);
    EXPECT_EQ(UiDriver::WaitForItemText(main, IDC_START_TEXT, kPrompt), kPrompt);
    EXPECT_TRUE(UiDriver::IsItemVisible(main, IDC_START));
    EXPECT_FALSE(UiDriver::IsItemVisible(main, IDC_PROGRESS));

    const std::wstring success = L"Software Data report for the Morvane Z-14 Serrin successfully created.";
    EXPECT_EQ(RunReport(main, success), success);
    HWND bar = GetDlgItem(main, IDC_PROGRESS);
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 13);
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, TRUE, 0), 0);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 13); // position 1, then 3 + 3 folders + 5 files + 1
    EXPECT_FALSE(UiDriver::IsItemVisible(main, IDC_PROGRESS));
    EXPECT_FALSE(UiDriver::IsItemVisible(main, IDC_START));

    EXPECT_TRUE(ViewerOpened());

    const std::string report = testfix::ReadBytes(ReportPath());
    const std::regex head("Test Data Report\r\nCreated on: on [A-Za-z]+ [A-Za-z]+ [0-9]{2}, [0-9]{4} at "
                          "[0-9]{2}:[0-9]{2}:[0-9]{2}\r\n\r\nOperating System:\r\nWindows [^\r]+\r\n\r\n"
                          "Windows Directory:\r\n[A-Z]:\\\\[^\r]*\r\n\r\nTest utility run from:\r\n[^\r]+\r\n\r\n"
                          "System data:\r\nProcessor type: [^\r]*\r\nSystem RAM: [^\r]+\r\nPage File Size: [^\r]+"
                          "\r\n\r\n\r\nWindows Account Name:\r\n[^\r]+\r\n\r\n"
                          "Registry permissions test:\r\nFULL PERMISSIONS\r\n\r\n");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(report, found, head, std::regex_constants::match_continuous)) << report;
    const std::string tail = testfix::ReportBytes(
        L"Simulator Platform:\nMicrosoft Flight Simulator X\n\nSimulator Directory:\n" + m_root + L"\n\n" +
        L"Owner of Microsoft Flight Simulator X directory: " + GetFileOwnerName(m_root + L"\\Display.cfg") + L"\n" +
        L"\n\n------------------------\n\n"
        L"Software data for the Morvane Z-14 Serrin\n"
        L"Files and Folders located in ../SimObjects\\Airplanes\\Harrowmere Z14A:\n"
        L"Number of files:\t3\nNumber of folders:\t2\n\n"
        L"Files and Folders located in ../SimObjects\\Airplanes\\Harrowmere Z14B:\n"
        L"Number of files:\t1\nNumber of folders:\t0\n\n"
        L"Files and Folders located in ../SimObjects\\Airplanes\\Harrowmere Z14C:\n"
        L"Number of files:\t0\nNumber of folders:\t0\n\n"
        L"Gauge files found:\n"
        L"..\\Gauges\\HMRadioSet.CAB:\tNOT FOUND\n"
        L"..\\Gauges\\HarrowZ14.CAB:\tFOUND\n"
        L"..\\Gauges\\HMNavset.CAB:\tNOT FOUND\n"
        L"..\\Gauges\\Z14Panel.dll:\tNOT FOUND\n"
        L"..\\Gauges\\Mesorin.dll:\tFOUND\n"
        L"\n\n\nPath to dll.xml file: " +
        m_loaderList +
        L"\n"
        L"CONTENTS OF DLL.XML----------------------------------\n\n"
        L"<SimBase.Document>\n  <Launch.Addon>HM</Launch.Addon>\n</SimBase.Document>\n"
        L"\nEND CONTENTS OF DLL.XML\n\n");
    EXPECT_EQ(found.suffix().str(), tail);

    UiDriver::Click(main, IDOK);
    EXPECT_TRUE(program.WaitForExit());
}

TEST_F(MainWindowFlow, Fs2004TitleTwentyTwoHasNoLoaderList)
{
    HWND main = OpenMainWindow(9);
    ASSERT_TRUE(main);
    UiDriver::SelectListEntry(main, IDC_TITLE_LIST, 22);
    ASSERT_EQ(UiDriver::WaitForItemText(main, IDC_START_TEXT, kPrompt), kPrompt);
    const std::wstring success = L"Software Data report for the Halvik J-5 Bressan successfully created.";
    EXPECT_EQ(RunReport(main, success), success);
    EXPECT_EQ(SendMessageW(GetDlgItem(main, IDC_PROGRESS), PBM_GETPOS, 0, 0), 1 + 3 + 1 + 1);
    EXPECT_TRUE(ViewerOpened());
    const std::string report = testfix::ReadBytes(ReportPath());
    const std::string tail = "Software data for the Halvik J-5 Bressan\r\n"
                             "Files and Folders located in ../Aircraft\\HM J5:\r\n"
                             "Number of files:\t1\r\nNumber of folders:\t0\r\n\r\n"
                             "Gauge files found:\r\n..\\Gauges\\HMJ5.gau:\tFOUND\r\n";
    ASSERT_GE(report.size(), tail.size());
    EXPECT_EQ(report.substr(report.size() - tail.size()), tail);
    EXPECT_EQ(report.find("DLL.XML"), std::string::npos);
    UiDriver::Click(main, IDOK);
    EXPECT_TRUE(program.WaitForExit());
}

TEST_F(MainWindowFlow, RefusalsThenAnAcceptedTitle)
{
    const struct {
        int platform;
        int refusedTitle;
        const wchar_t* refusal;
        int acceptedTitle;
    } cases[] = {
        {12, 10, L"The Elbrick Vandle is not compatible with Lockheed Martin Prepar3D.\n\nTest Cannot continue.", 4},
        {11, 13, L"The Tolvane Ferrant 8 is only compatible with Flight Simulator 2004.\n\nTest Cannot continue.", 7},
        {9, 1,
         L"The Quorvel Panel Set is only compatible with Microsoft Flight Simulator X, Microsoft Flight Simulator X "
         L"Steam Edition and Lockheed Martin Prepar3D V2.\n\nTest Cannot continue.",
         22},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.platform);
        testfix::ForgetSimulators();
        const std::wstring root = MakeSampleSimulator(c.platform);
        testfix::RecordSimulatorRoot(c.platform, root);
        UiDriver run;
        ASSERT_TRUE(StartAndChoose(run, work, c.platform));
        HWND main = run.WaitForDialog(L"Tarvik Data Test");
        ASSERT_TRUE(main);

        // An accepted title first, so the refusal must also take away what it showed.
        UiDriver::SelectListEntry(main, IDC_TITLE_LIST, c.acceptedTitle);
        ASSERT_EQ(UiDriver::WaitForItemText(main, IDC_START_TEXT, kPrompt), kPrompt);
        UiDriver::SelectListEntry(main, IDC_TITLE_LIST, c.refusedTitle);
        HWND box = run.WaitForDialog(L"Data Test");
        ASSERT_TRUE(box);
        EXPECT_EQ(UiDriver::MessageText(box), c.refusal);
        EXPECT_FALSE(UiDriver::IsItemVisible(main, IDC_START));
        EXPECT_EQ(UiDriver::ItemText(main, IDC_START_TEXT), L"");
        UiDriver::Click(box, IDOK);

        UiDriver::SelectListEntry(main, IDC_TITLE_LIST, c.acceptedTitle);
        EXPECT_EQ(UiDriver::WaitForItemText(main, IDC_START_TEXT, kPrompt), kPrompt);
        EXPECT_TRUE(UiDriver::IsItemVisible(main, IDC_START));
        UiDriver::CloseWindow(main);
        EXPECT_TRUE(run.WaitForExit());
    }
}

TEST_F(MainWindowFlow, SelectAgainReturnsToTheOpenedState)
{
    HWND main = OpenMainWindow(10);
    ASSERT_TRUE(main);
    UiDriver::SelectListEntry(main, IDC_TITLE_LIST, 3);
    ASSERT_EQ(UiDriver::WaitForItemText(main, IDC_START_TEXT, kPrompt), kPrompt);
    UiDriver::SelectListEntry(main, IDC_TITLE_LIST, 0);
    EXPECT_EQ(UiDriver::WaitForItemText(main, IDC_START_TEXT, L""), L"");
    Sleep(300);
    ExpectOpenedState(main);
    EXPECT_TRUE(program.IsRunning());
    EXPECT_EQ(program.OpenDialogs().size(), 1u) << "no box is shown";

    // The program goes on: a title chosen afterwards writes its report.
    UiDriver::SelectListEntry(main, IDC_TITLE_LIST, 4);
    ASSERT_EQ(UiDriver::WaitForItemText(main, IDC_START_TEXT, kPrompt), kPrompt);
    program.PressEscape(main);
    EXPECT_TRUE(program.WaitForExit());
}

TEST_F(MainWindowFlow, TwoReportsInOneRun)
{
    HWND main = OpenMainWindow(10);
    ASSERT_TRUE(main);
    for (int title : {4, 9}) {
        UiDriver::SelectListEntry(main, IDC_TITLE_LIST, title);
        ASSERT_EQ(UiDriver::WaitForItemText(main, IDC_START_TEXT, kPrompt), kPrompt);
        const std::wstring success = title == 4 ? L"Software Data report for the Vastrand Fennick successfully created."
                                                : L"Software Data report for the Drovian 62R V2 successfully created.";
        EXPECT_EQ(RunReport(main, success), success);
        EXPECT_TRUE(ViewerOpened());
    }
    const std::string report = testfix::ReadBytes(ReportPath());
    const std::string separator =
        "\r\n\r\n*********************************************************************\r\n\r\nTest Data Report\r\n";
    ASSERT_EQ(report.rfind("Test Data Report\r\n", 0), 0u);
    const size_t second = report.find(separator);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(report.find(separator, second + 1), std::string::npos);
    EXPECT_NE(report.find("Software data for the Vastrand Fennick"), std::string::npos);
    EXPECT_GT(report.find("Software data for the Drovian 62R V2"), second);
    const std::string end = "Unable to locate dll.xml file in its normal location.";
    EXPECT_EQ(report.substr(report.size() - end.size()), end);
    UiDriver::Click(main, IDOK);
    EXPECT_TRUE(program.WaitForExit());
}

TEST_F(MainWindowFlow, ReportThatCannotBeWritten)
{
    HWND main = OpenMainWindow(10);
    ASSERT_TRUE(main);

    testfix::WriteBytes(ReportPath(), "earlier\r\n");
    HANDLE holder = CreateFileW(ReportPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    UiDriver::SelectListEntry(main, IDC_TITLE_LIST, 5);
    ASSERT_EQ(UiDriver::WaitForItemText(main, IDC_START_TEXT, kPrompt), kPrompt);
    UiDriver::Click(main, IDC_START);
    EXPECT_EQ(Answer(L"Tarvik"), L"Encountered a sharing violation while accessing " + ReportPath() + L".");
    EXPECT_EQ(UiDriver::WaitForItemText(main, IDC_START_TEXT, L""), L"");
    CloseHandle(holder);
    EXPECT_EQ(testfix::ReadBytes(ReportPath()), "earlier\r\n");
    EXPECT_FALSE(WaitForAnyWindow(L"DataReport.txt - Notepad", 1000));

    DeleteFileW(ReportPath().c_str());
    testfix::MakeFolders(ReportPath());
    UiDriver::SelectListEntry(main, IDC_TITLE_LIST, 5);
    ASSERT_EQ(UiDriver::WaitForItemText(main, IDC_START_TEXT, kPrompt), kPrompt);
    UiDriver::Click(main, IDC_START);
    EXPECT_EQ(Answer(L"Tarvik"), L"Access to " + ReportPath() + L" was denied.");
    EXPECT_EQ(UiDriver::WaitForItemText(main, IDC_START_TEXT, L""), L"");
    EXPECT_TRUE(program.IsRunning());
    UiDriver::Click(main, IDOK);
    EXPECT_TRUE(program.WaitForExit());
}

TEST_F(MainWindowFlow, AboutBoxAndTheWaysOut)
{
    HWND main = OpenMainWindow(10);
    ASSERT_TRUE(main);
    UiDriver::PostSysCommand(main, IDM_ABOUTBOX);
    HWND about = program.WaitForDialog(L"About Tarvik");
    ASSERT_TRUE(about);
    UiDriver::Click(about, IDOK);
    Sleep(300);
    EXPECT_FALSE(program.WaitForDialog(L"About Tarvik", 0));
    EXPECT_TRUE(program.IsRunning());
    UiDriver::Click(main, IDOK);
    EXPECT_TRUE(program.WaitForExit());

    for (int way = 0; way < 2; ++way) {
        UiDriver run;
        ASSERT_TRUE(StartAndChoose(run, work, 10));
        HWND window = run.WaitForDialog(L"Tarvik Data Test");
        ASSERT_TRUE(window);
        if (way == 0)
            run.PressEscape(window);
        else
            UiDriver::CloseWindow(window);
        EXPECT_TRUE(run.WaitForExit()) << "way " << way;
    }
}
