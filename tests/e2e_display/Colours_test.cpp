// The dialogs' colours as they reach the screen (needs a display: it runs under Xvfb).
#include "tests/e2e/ScreenCapture.h"
#include "tests/e2e/TarvikFlow.h"

#include <algorithm>
#include <functional>
#include <vector>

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

// One thing a capture must show, by name.
struct Look {
    const char* what;
    std::function<bool(const ScreenImage&)> holds;
};

// Captures the window until every look holds (a window just shown or focused is drawn a moment later), or the
// patience runs out; then tells each that does not hold.
void ExpectDrawn(HWND window, const std::vector<Look>& looks)
{
    const auto allHold = [&](const ScreenImage& shot) {
        return shot.width > 0 &&
               std::all_of(looks.begin(), looks.end(), [&](const Look& look) { return look.holds(shot); });
    };
    const DWORD start = GetTickCount();
    ScreenImage shot = CaptureWindow(window);
    while (!allHold(shot) && GetTickCount() - start < UiDriver::kPatientMs) {
        Sleep(50);
        shot = CaptureWindow(window);
    }
    ASSERT_GT(shot.width, 0);
    for (const Look& look : looks)
        EXPECT_TRUE(look.holds(shot)) << look.what;
}

class ColourFlow : public TarvikFlow {};
} // namespace

TEST_F(ColourFlow, BothDialogsUseTheirColours)
{
    ASSERT_TRUE(program.Start(work));
    HWND platforms = program.WaitForDialog(L"Select Simulator");
    ASSERT_TRUE(platforms);
    const RECT next = ScreenRectOf(platforms, IDOK);
    const RECT panel = ScreenRectOf(platforms, IDC_SELECT_PANEL);
    const RECT box = ScreenRectOf(platforms, IDC_CHK_FSX);
    ExpectDrawn(platforms,
                {{"dialog background",
                  [&](const ScreenImage& shot) {
                      return ColourAt(shot, platforms, {next.left - 4, next.top + 4}) == kBackground;
                  }},
                 {"panel",
                  [&](const ScreenImage& shot) {
                      return ColourAt(shot, platforms, {panel.right - 10, panel.bottom - 10}) == kWhite;
                  }},
                 {"check box",
                  [&](const ScreenImage& shot) { return ColourAt(shot, platforms, {box.right - 2, box.top + 1}) == kWhite; }},
                 {"check box text", [&](const ScreenImage& shot) { return AreaHolds(shot, platforms, box, kText); }}});

    testfix::RecordSimulatorRoot(10, testfix::MakeInstallation(10, 10));
    UiDriver::Click(platforms, IDC_CHK_FSX);
    UiDriver::Click(platforms, IDOK);
    HWND main = WaitForMainWindow();
    ASSERT_TRUE(main);
    // The title list has the focus first, which shows its text selected: Tab takes the focus on to "Exit".
    ASSERT_TRUE(program.WaitForFocus(main, IDC_TITLE_LIST));
    program.PressKey(main, VK_TAB);
    ASSERT_TRUE(program.WaitForFocus(main, IDOK));
    const RECT platformLine = ScreenRectOf(main, IDC_SIM_TITLE);
    const RECT list = ScreenRectOf(main, IDC_TITLE_LIST);
    const RECT exitButton = ScreenRectOf(main, IDOK);
    ExpectDrawn(main,
                {{"window background",
                  [&](const ScreenImage& shot) {
                      return ColourAt(shot, main, {exitButton.left - 6, exitButton.top + 4}) == kBackground;
                  }},
                 {"static text",
                  [&](const ScreenImage& shot) {
                      return ColourAt(shot, main, {platformLine.right - 3, platformLine.top + 2}) == kBackground;
                  }},
                 {"static text colour", [&](const ScreenImage& shot) { return AreaHolds(shot, main, platformLine, kText); }},
                 {"list",
                  [&](const ScreenImage& shot) {
                      return ColourAt(shot, main, {list.left + (list.right - list.left) * 2 / 3, list.top + 4}) == kWhite;
                  }},
                 {"list text", [&](const ScreenImage& shot) {
                      return AreaHolds(shot, main, {list.left, list.top, list.right, list.top + 20}, kText);
                  }}});
    UiDriver::Click(main, IDOK);
    EXPECT_TRUE(program.WaitForExit());
}

// Under a high-contrast theme both dialogs leave every colour to the theme: Windows' own colours of dialogs and
// their text, never the program's. Wine keeps no high-contrast setting, so the program is asked for it by its
// test variable.
TEST_F(ColourFlow, UnderAHighContrastThemeTheSystemsColours)
{
    SetEnvironmentVariableW(L"TARVIK_TEST_HIGH_CONTRAST", L"1");
    const bool started = program.Start(work);
    SetEnvironmentVariableW(L"TARVIK_TEST_HIGH_CONTRAST", nullptr);
    ASSERT_TRUE(started);
    HWND platforms = program.WaitForDialog(L"Select Simulator");
    ASSERT_TRUE(platforms);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    ASSERT_NE(face, kBackground);
    const RECT next = ScreenRectOf(platforms, IDOK);
    const RECT box = ScreenRectOf(platforms, IDC_CHK_FSX);
    ExpectDrawn(platforms,
                {{"dialog background",
                  [&](const ScreenImage& shot) { return ColourAt(shot, platforms, {next.left - 4, next.top + 4}) == face; }},
                 {"no text of the program's colour",
                  [&](const ScreenImage& shot) { return !AreaHolds(shot, platforms, box, kText); }}});

    testfix::RecordSimulatorRoot(10, testfix::MakeInstallation(10, 10));
    UiDriver::Click(platforms, IDC_CHK_FSX);
    UiDriver::Click(platforms, IDOK);
    HWND main = WaitForMainWindow();
    ASSERT_TRUE(main);
    const RECT exitButton = ScreenRectOf(main, IDOK);
    const RECT platformLine = ScreenRectOf(main, IDC_SIM_TITLE);
    ExpectDrawn(main, {{"window background",
                        [&](const ScreenImage& shot) {
                            return ColourAt(shot, main, {exitButton.left - 6, exitButton.top + 4}) == face;
                        }},
                       {"static text in the theme's colour",
                        [&](const ScreenImage& shot) {
                            return AreaHolds(shot, main, platformLine, GetSysColor(COLOR_BTNTEXT)) &&
                                   !AreaHolds(shot, main, platformLine, kText);
                        }}});
    UiDriver::Click(main, IDOK);
    EXPECT_TRUE(program.WaitForExit());
}
