// The program used with the keyboard alone: Tab goes through the controls in reading order, the focus
// waits where the user acts next, Enter presses the button of the step and Esc leaves each window.
#include "tests/e2e/RepairableFlow.h"

#include <vector>

namespace {
// The controls Tab reaches from the first one, in the order it reaches them.
std::vector<int> TabOrder(HWND dialog)
{
    std::vector<int> order;
    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    for (HWND control = first; control && order.size() < 32;) {
        order.push_back(GetDlgCtrlID(control));
        control = GetNextDlgTabItem(dialog, control, FALSE);
        if (control == first)
            break;
    }
    return order;
}

class KeyboardFlow : public RepairableFlow {
protected:
    // Presses a key and waits until the focus is on the control; false when it does not get there.
    bool Press(HWND dialog, WPARAM key, int focusedAfter)
    {
        program.PressKey(dialog, key);
        return program.WaitForFocus(dialog, focusedAfter);
    }
    // Presses a key in a window that closes on it.
    bool PressToClose(HWND window, WPARAM key)
    {
        program.PressKey(window, key);
        return UiDriver::WaitUntilClosed(window);
    }
};
} // namespace

TEST_F(KeyboardFlow, TheWholeWalkThroughByKeysAlone)
{
    ASSERT_TRUE(program.Start(work));
    HWND platforms = program.WaitForDialog(L"Select Simulator");
    ASSERT_TRUE(platforms);
    EXPECT_EQ(TabOrder(platforms),
              (std::vector<int>{IDC_CHK_FS2004, IDC_CHK_FSX, IDC_CHK_FSXSE, IDC_CHK_PREPAR3D, IDOK, IDCANCEL}));
    // The focus starts on the first simulator's box.
    ASSERT_TRUE(program.WaitForFocus(platforms, IDC_CHK_FS2004));
    ASSERT_TRUE(Press(platforms, VK_TAB, IDC_CHK_FSX));
    program.PressKey(platforms, VK_SPACE);
    for (int i = 0; i < 100 && UiDriver::GetCheck(platforms, IDC_CHK_FSX) != BST_CHECKED; ++i)
        Sleep(50);
    ASSERT_EQ(UiDriver::GetCheck(platforms, IDC_CHK_FSX), BST_CHECKED);
    ASSERT_TRUE(PressToClose(platforms, VK_RETURN)) << "Enter is \"Next\"";

    HWND main = WaitForMainWindow();
    ASSERT_TRUE(main);
    ASSERT_TRUE(program.WaitForFocus(main, IDC_TITLE_LIST)) << "the focus starts on the title list";
    // Down goes through the titles; title 7 is accepted and Enter then starts its report.
    for (int i = 0; i < 7; ++i) {
        program.PressKey(main, VK_DOWN);
        for (int wait = 0; wait < 100 && SendMessageW(GetDlgItem(main, IDC_TITLE_LIST), CB_GETCURSEL, 0, 0) != i + 1;
             ++wait)
            Sleep(50);
    }
    ASSERT_EQ(SendMessageW(GetDlgItem(main, IDC_TITLE_LIST), CB_GETCURSEL, 0, 0), 7);
    ASSERT_TRUE(UiDriver::IsItemVisible(main, IDC_START));
    program.PressKey(main, VK_RETURN);
    ASSERT_EQ(UiDriver::WaitForItemText(main, IDC_START_TEXT, kSuccess, 60000), kSuccess) << "Enter is \"Start\"";
    EXPECT_TRUE(CloseViewer());
    // Back from the viewer, as the user comes back with Alt+Tab.
    SetForegroundWindow(main);
    ASSERT_TRUE(program.WaitForFocus(main, IDC_COPY_REPORT)) << "the focus moves on to \"Copy report\"";
    EXPECT_EQ(TabOrder(main), (std::vector<int>{IDC_TITLE_LIST, IDC_REPAIR, IDC_COPY_REPORT, IDC_OPEN_FOLDER, IDOK}));

    program.PressKey(main, VK_RETURN);
    HWND copied = program.WaitForDialog(L"Tarvik");
    ASSERT_TRUE(copied) << "Enter is \"Copy report\"";
    EXPECT_EQ(UiDriver::MessageText(copied), L"The report was copied to the clipboard.");
    ASSERT_TRUE(PressToClose(copied, VK_RETURN));

    // Tab goes round to "Repair..."; its dialog starts on the first repair, and Esc leaves it unchanged.
    ASSERT_TRUE(program.WaitForFocus(main, IDC_COPY_REPORT));
    for (int id : {IDC_OPEN_FOLDER, IDOK, IDC_TITLE_LIST, IDC_REPAIR})
        ASSERT_TRUE(Press(main, VK_TAB, id)) << "Tab to control " << id;
    program.PressKey(main, VK_RETURN);
    HWND repair = program.WaitForDialog(L"Repair");
    ASSERT_TRUE(repair);
    EXPECT_EQ(TabOrder(repair), (std::vector<int>{IDC_REPAIR_CHOICE_FIRST, IDOK, IDCANCEL}));
    ASSERT_TRUE(program.WaitForFocus(repair, IDC_REPAIR_CHOICE_FIRST));
    ASSERT_TRUE(PressToClose(repair, VK_ESCAPE));
    EXPECT_EQ(DllXml(), kDamagedList) << "Esc is \"Cancel\"";

    ASSERT_TRUE(program.WaitForFocus(main, IDC_REPAIR));
    program.PressKey(main, VK_RETURN);
    repair = program.WaitForDialog(L"Repair");
    ASSERT_TRUE(repair);
    ASSERT_TRUE(program.WaitForFocus(repair, IDC_REPAIR_CHOICE_FIRST));
    ASSERT_TRUE(PressToClose(repair, VK_RETURN)) << "Enter is \"Repair\"";
    HWND done = program.WaitForDialog(L"Data Test", 30000);
    ASSERT_TRUE(done);
    EXPECT_TRUE(UiDriver::MessageText(done).starts_with(L"Rewrote ")) << testfix::Narrow(UiDriver::MessageText(done));
    ASSERT_TRUE(PressToClose(done, VK_RETURN));
    EXPECT_NE(DllXml(), kDamagedList);
    EXPECT_TRUE(program.WaitForFocus(main, IDC_COPY_REPORT)) << "after the repairs, on \"Copy report\" again";

    // Esc is "Exit".
    program.PressKey(main, VK_ESCAPE);
    EXPECT_TRUE(program.WaitForExit());
}

TEST_F(KeyboardFlow, EscLeavesThePlatformDialogAndTheAboutBox)
{
    ASSERT_TRUE(program.Start(work));
    HWND platforms = program.WaitForDialog(L"Select Simulator");
    ASSERT_TRUE(platforms);
    ASSERT_TRUE(program.WaitForFocus(platforms, IDC_CHK_FS2004));
    program.PressKey(platforms, VK_ESCAPE);
    EXPECT_TRUE(program.WaitForExit()) << "Esc is \"Cancel\", which ends the program";

    UiDriver second;
    ASSERT_TRUE(StartAndChoose(second, work, 10));
    HWND main = second.WaitForDialog(L"Tarvik Data Test");
    ASSERT_TRUE(main);
    UiDriver::PostSysCommand(main, IDM_ABOUTBOX);
    HWND about = second.WaitForDialog(L"About Tarvik");
    ASSERT_TRUE(about);
    second.PressKey(about, VK_ESCAPE);
    EXPECT_TRUE(UiDriver::WaitUntilClosed(about));
    EXPECT_TRUE(second.IsRunning()) << "the About box closes alone";
    UiDriver::Click(main, IDOK);
    EXPECT_TRUE(second.WaitForExit());
}

TEST_F(KeyboardFlow, ATitlePickedFromTheListDroppedMovesTheFocusOnToStart)
{
    HWND main = OpenMainWindow();
    ASSERT_TRUE(main);
    HWND list = GetDlgItem(main, IDC_TITLE_LIST);
    ASSERT_TRUE(program.WaitForFocus(main, IDC_TITLE_LIST));
    program.PressKey(main, VK_F4);
    for (int i = 0; i < 100 && !SendMessageW(list, CB_GETDROPPEDSTATE, 0, 0); ++i)
        Sleep(50);
    ASSERT_TRUE(SendMessageW(list, CB_GETDROPPEDSTATE, 0, 0)) << "F4 drops the list";
    // Arrowing through the list dropped keeps the focus in it.
    program.PressKey(main, VK_DOWN);
    for (int i = 0; i < 100 && !UiDriver::IsItemVisible(main, IDC_START); ++i)
        Sleep(50);
    Sleep(300);
    EXPECT_EQ(program.FocusedControl(main), list);
    program.PressKey(main, VK_RETURN);
    EXPECT_TRUE(program.WaitForFocus(main, IDC_START)) << "Enter closes the list on the title and the focus moves on";
    EXPECT_EQ(UiDriver::ItemText(main, IDC_START_TEXT).substr(0, 7), L"Press \"");
    program.PressKey(main, VK_ESCAPE);
    EXPECT_TRUE(program.WaitForExit());
}
