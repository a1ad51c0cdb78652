/*
 * End-to-end tests of the Select Simulator dialog and what follows it. They cover leaving it in
 * three ways, its tick boxes acting as a single choice, and Enter acting as Next. They also cover
 * installations with core-file counts at and one below their thresholds, and the prompts and
 * folder picker shown when the recorded location holds no installation. Each test drives the
 * running program through UiDriver, then checks window texts, message-box texts and whether the
 * report file exists.
 */
#include "tests/e2e/TarvikFlow.h"

namespace {
class StartupFlow : public TarvikFlow {};
} // namespace

TEST_F(StartupFlow, CancelEscAndCloseBoxEndTheProgramAtOnce)
{
    // Way 0 clicks Cancel, 1 presses Escape and 2 closes the window; each way starts its own run.
    for (int way = 0; way < 3; ++way) {
        UiDriver run;
        ASSERT_TRUE(run.Start(work));
        HWND dialog = run.WaitForDialog(L"Select Simulator");
        ASSERT_TRUE(dialog);
        UiDriver::Click(dialog, IDC_CHK_FSX); // a ticked box changes nothing
        if (way == 0)
            UiDriver::Click(dialog, IDCANCEL);
        else if (way == 1)
            run.PressEscape(dialog);
        else
            UiDriver::CloseWindow(dialog);
        EXPECT_TRUE(run.WaitForExit()) << "way " << way;
    }
    // None of the three ways may leave a report behind.
    EXPECT_FALSE(testfix::PathExists(ReportPath()));
}

TEST_F(StartupFlow, PlatformBoxes)
{
    ASSERT_TRUE(program.Start(work));
    HWND dialog = program.WaitForDialog(L"Select Simulator");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(UiDriver::ItemText(dialog, IDOK), L"Next");
    EXPECT_EQ(UiDriver::ItemText(dialog, IDCANCEL), L"Cancel");

    // "Next" with nothing ticked warns in the program's name and the dialog stays.
    UiDriver::Click(dialog, IDOK);
    EXPECT_EQ(Answer(L"Tarvik"), L"Please select which simulator platform you are using.");

    UiDriver::Click(dialog, IDC_CHK_FSX);
    ASSERT_TRUE(UiDriver::WaitForCheck(dialog, IDC_CHK_FSX, BST_CHECKED));
    UiDriver::Click(dialog, IDC_CHK_PREPAR3D);
    ASSERT_TRUE(UiDriver::WaitForCheck(dialog, IDC_CHK_PREPAR3D, BST_CHECKED));
    // Ticking Prepar3D clears FSX, so at most one box is ticked at a time.
    EXPECT_EQ(UiDriver::GetCheck(dialog, IDC_CHK_FSX), BST_UNCHECKED);

    // Clearing the ticked box leaves nothing chosen.
    UiDriver::Click(dialog, IDC_CHK_PREPAR3D);
    ASSERT_TRUE(UiDriver::WaitForCheck(dialog, IDC_CHK_PREPAR3D, BST_UNCHECKED));
    for (int box : {IDC_CHK_FS2004, IDC_CHK_FSX, IDC_CHK_FSXSE, IDC_CHK_PREPAR3D})
        EXPECT_EQ(UiDriver::GetCheck(dialog, box), BST_UNCHECKED) << box;
    UiDriver::Click(dialog, IDOK);
    EXPECT_EQ(Answer(L"Tarvik"), L"Please select which simulator platform you are using.");
    // After the warning the program is still running, so the dialog has stayed.
    EXPECT_TRUE(program.IsRunning());
    UiDriver::Click(dialog, IDCANCEL);
    EXPECT_TRUE(program.WaitForExit());
}

TEST_F(StartupFlow, InstallationsAtAndBelowTheirThresholds)
{
    // Each case pairs a platform with a count of core files; the first of each pair sits at its
    // threshold and gives no note, the second sits one below and adds the note to the report.
    const struct {
        const char* name;
        int platform;
        int coreFiles;
        const wchar_t* simName;
        bool note;
    } cases[] = {
        {"FSX with 3", 10, 3, L"Microsoft Flight Simulator X", false},
        {"FSX with 2", 10, 2, L"Microsoft Flight Simulator X", true},
        {"FS2004 with 8", 9, 8, L"Microsoft Flight Simulator 2004", false},
        {"FS2004 with 7", 9, 7, L"Microsoft Flight Simulator 2004", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scratch folder for each case keeps an earlier case's report from counting in the
        // next one's check.
        work = testfix::MakeScratchFolder(L"threshold");
        const std::wstring root = testfix::MakeInstallation(c.platform, c.coreFiles);
        testfix::RecordSimulatorRoot(c.platform, root);
        UiDriver run;
        ASSERT_TRUE(StartAndChoose(run, work, c.platform));
        HWND main = run.WaitForDialog(L"Tarvik Data Test");
        ASSERT_TRUE(main);
        // The label and the name are separated by two spaces.
        EXPECT_EQ(UiDriver::ItemText(main, IDC_SIM_TITLE), std::wstring(L"Simulator Platform:  ") + c.simName);
        EXPECT_EQ(UiDriver::ItemText(main, IDC_SIM_PATH), L"Path:  " + root);
        EXPECT_EQ(UiDriver::ItemText(main, IDOK), L"Exit");
        if (c.note)
            EXPECT_EQ(testfix::ReadBytes(ReportPath()),
                      testfix::kReportByteOrderMark +
                          "The simulator may be missing some files. Reinstallation is recommended.\r\n\r\n");
        else
            EXPECT_FALSE(testfix::PathExists(ReportPath()));
        UiDriver::Click(main, IDOK);
        EXPECT_TRUE(run.WaitForExit());
    }
}

TEST_F(StartupFlow, EnterIsNext)
{
    ASSERT_TRUE(program.Start(work));
    HWND dialog = program.WaitForDialog(L"Select Simulator");
    ASSERT_TRUE(dialog);
    UiDriver::Click(dialog, IDC_CHK_FS2004);
    ASSERT_TRUE(UiDriver::WaitForCheck(dialog, IDC_CHK_FS2004, BST_CHECKED));
    program.PressKey(dialog, VK_RETURN);
    // Declining to browse brings up the closing message, which the next line answers without
    // checking its text.
    EXPECT_EQ(Answer(L"Data Test", IDNO), L"Microsoft Flight Simulator 2004 was not found in its recorded location in "
                                          L"your system registry.\n\nWould you like to browse to that location?");
    Answer(L"Data Test");
    EXPECT_TRUE(program.WaitForExit());
}

TEST_F(StartupFlow, NotInRegistryAndUserDeclines)
{
    // Platform 10 is named Microsoft Flight Simulator X in the message below.
    ChoosePlatform(10);
    EXPECT_EQ(Answer(L"Data Test", IDNO),
              L"Microsoft Flight Simulator X was not found in its recorded location in your system registry.\n\n"
              L"Would you like to browse to that location?");
    EXPECT_EQ(Answer(L"Data Test"),
              L"You have elected not to browse to Microsoft Flight Simulator X.\n\nThis program will now close.");
    EXPECT_TRUE(program.WaitForExit());
}

TEST_F(StartupFlow, BrowsingCancelledEndsAfterOneRetry)
{
    // Platform 12 is named Lockheed Martin Prepar3D V2 in the message below.
    ChoosePlatform(12);
    Answer(L"Data Test", IDYES);
    HWND picker = program.WaitForDialog(L"Browse for Folder");
    ASSERT_TRUE(picker);
    EXPECT_EQ(UiDriver::ItemText(picker, 0x3742), L"Find root simulator directory");
    UiDriver::Click(picker, IDCANCEL);
    EXPECT_EQ(Answer(L"Data Test"), L"A working version of Lockheed Martin Prepar3D V2 was either not found, or is "
                                    L"corrupt.\n\nThis program will now close.");
    EXPECT_TRUE(program.WaitForExit());
    // Nothing is written when the program ends before its main window.
    EXPECT_FALSE(testfix::PathExists(ReportPath()));
}

TEST_F(StartupFlow, BrowsedFolderOpensTheMainWindow)
{
    // Ten core files for platform 11, which the test expects to add no note to the report.
    const std::wstring root = testfix::MakeInstallation(11, 10);
    ChoosePlatform(11);
    Answer(L"Data Test", IDYES);
    ASSERT_TRUE(program.ChooseFolder(root));
    HWND main = WaitForMainWindow();
    ASSERT_TRUE(main);
    EXPECT_EQ(UiDriver::ItemText(main, IDC_SIM_TITLE),
              L"Simulator Platform:  Microsoft Flight Simulator X Steam Edition");
    EXPECT_EQ(UiDriver::ItemText(main, IDC_SIM_PATH), L"Path:  " + root);
    EXPECT_FALSE(testfix::PathExists(ReportPath()));
    UiDriver::CloseWindow(main);
    EXPECT_TRUE(program.WaitForExit());
}

TEST_F(StartupFlow, BrowsedFolderWithTooFewFilesAddsTheNote)
{
    // One core file for FSX, below the 3 that gave no note in the threshold cases, so the note is
    // written.
    const std::wstring root = testfix::MakeInstallation(10, 1);
    ChoosePlatform(10);
    Answer(L"Data Test", IDYES);
    ASSERT_TRUE(program.ChooseFolder(root));
    HWND main = WaitForMainWindow();
    ASSERT_TRUE(main);
    EXPECT_EQ(UiDriver::ItemText(main, IDC_SIM_PATH), L"Path:  " + root);
    EXPECT_EQ(testfix::ReadBytes(ReportPath()),
              testfix::kReportByteOrderMark +
                  "The simulator may be missing some files. Reinstallation is recommended.\r\n\r\n");
    UiDriver::Click(main, IDOK);
    EXPECT_TRUE(program.WaitForExit());
}
