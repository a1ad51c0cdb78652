// The dialogs' colours as they reach the screen (needs a display: it runs under Xvfb).
#include "tests/e2e/ScreenCapture.h"
#include "tests/e2e/TarvikFlow.h"

namespace {
constexpr COLORREF kText = RGB(0, 33, 66);
constexpr COLORREF kBackground = RGB(227, 238, 251);
constexpr COLORREF kWhite = RGB(255, 255, 255);

RECT ScreenRectOf(HWND dialog, int controlId)
{
    RECT rect = {};
    GetWindowRect(GetDlgItem(dialog, controlId), &rect);
    return rect;
}

// The colour at a screen point, read from a capture of the window.
COLORREF ColourAt(const ScreenImage& image, HWND window, POINT screen)
{
    RECT frame;
    GetWindowRect(window, &frame);
    return image.At(screen.x - frame.left, screen.y - frame.top);
}

bool AreaHolds(const ScreenImage& image, HWND window, const RECT& area, COLORREF colour)
{
    for (LONG y = area.top; y < area.bottom; ++y)
        for (LONG x = area.left; x < area.right; ++x)
            if (ColourAt(image, window, {x, y}) == colour)
                return true;
    return false;
}

class ColourFlow : public TarvikFlow {};
} // namespace

TEST_F(ColourFlow, BothDialogsUseTheirColours)
{
    ASSERT_TRUE(program.Start(work));
    HWND platforms = program.WaitForDialog(L"Select Simulator");
    ASSERT_TRUE(platforms);
    Sleep(800);
    ScreenImage shot = CaptureWindow(platforms);
    ASSERT_GT(shot.width, 0);
    const RECT next = ScreenRectOf(platforms, IDOK);
    const RECT panel = ScreenRectOf(platforms, IDC_SELECT_PANEL);
    const RECT box = ScreenRectOf(platforms, IDC_CHK_FSX);
    EXPECT_EQ(ColourAt(shot, platforms, {next.left - 4, next.top + 4}), kBackground) << "dialog background";
    EXPECT_EQ(ColourAt(shot, platforms, {panel.right - 10, panel.bottom - 10}), kWhite) << "panel";
    EXPECT_EQ(ColourAt(shot, platforms, {box.right - 2, box.top + 1}), kWhite) << "check box";
    EXPECT_TRUE(AreaHolds(shot, platforms, box, kText)) << "check box text";

    testfix::RecordSimulatorRoot(10, testfix::MakeInstallation(10, 10));
    UiDriver::Click(platforms, IDC_CHK_FSX);
    UiDriver::Click(platforms, IDOK);
    HWND main = WaitForMainWindow();
    ASSERT_TRUE(main);
    // The title list has the focus first, which shows its text selected: Tab takes the focus on to "Exit".
    ASSERT_TRUE(program.WaitForFocus(main, IDC_TITLE_LIST));
    program.PressKey(main, VK_TAB);
    ASSERT_TRUE(program.WaitForFocus(main, IDOK));
    Sleep(800);
    shot = CaptureWindow(main);
    const RECT platformLine = ScreenRectOf(main, IDC_SIM_TITLE);
    const RECT list = ScreenRectOf(main, IDC_TITLE_LIST);
    const RECT exitButton = ScreenRectOf(main, IDOK);
    EXPECT_EQ(ColourAt(shot, main, {exitButton.left - 6, exitButton.top + 4}), kBackground) << "window background";
    EXPECT_EQ(ColourAt(shot, main, {platformLine.right - 3, platformLine.top + 2}), kBackground) << "static text";
    EXPECT_TRUE(AreaHolds(shot, main, platformLine, kText)) << "static text colour";
    EXPECT_EQ(ColourAt(shot, main, {list.left + (list.right - list.left) * 2 / 3, list.top + 4}), kWhite) << "list";
    EXPECT_TRUE(AreaHolds(shot, main, {list.left, list.top, list.right, list.top + 20}, kText)) << "list text";
    UiDriver::Click(main, IDOK);
    EXPECT_TRUE(program.WaitForExit());
}
