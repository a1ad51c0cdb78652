// The windows on a screen scaled past 100 %: laid out at that scale from the start, or again when moved
// to a screen of twice the scale. Every control lies inside its window, none covers another, every text
// fits its control, and the pictures are drawn at the scale.
#include "tests/e2e/RepairableFlow.h"

#include <string>
#include <vector>

namespace {
std::string Describe(HWND control)
{
    return "control " + std::to_string(GetDlgCtrlID(control)) + " \"" + testfix::Narrow(UiDriver::Text(control)) + "\"";
}

RECT ClientRectOf(HWND control, HWND dialog)
{
    RECT rect = {};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Panels and lines drawn behind the controls, which lie on them by design.
bool IsBackdrop(HWND control)
{
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    wchar_t className[32] = {};
    GetClassNameW(control, className, 32);
    if (lstrcmpiW(className, L"Static") != 0)
        return false;
    switch (style & SS_TYPEMASK) {
    case SS_WHITERECT:
    case SS_BLACKFRAME:
    case SS_ETCHEDHORZ:
        return true;
    default:
        return false;
    }
}

// The room a control's text needs at the dialog's font, at the screen's scale.
SIZE TextExtent(HWND control, int width, UINT format, UINT dpi)
{
    HDC dc = GetDC(nullptr);
    HFONT font = CreateFontW(-MulDiv(8, static_cast<int>(dpi), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, 0, 0, 0, 0, L"MS Shell Dlg");
    HGDIOBJ previous = SelectObject(dc, font);
    const std::wstring text = UiDriver::Text(control);
    RECT needed = {0, 0, width, 0};
    DrawTextW(dc, text.c_str(), -1, &needed, format | DT_CALCRECT);
    SelectObject(dc, previous);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    return {needed.right, needed.bottom};
}

// What does not fit in a control's text, or an empty text when it all fits.
std::string TextFault(HWND control, UINT dpi)
{
    wchar_t className[32] = {};
    GetClassNameW(control, className, 32);
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    RECT box = {};
    GetClientRect(control, &box);
    if (UiDriver::Text(control).empty())
        return {};
    SIZE needed = {};
    if (lstrcmpiW(className, L"Button") == 0) {
        const LONG kind = style & BS_TYPEMASK;
        if (kind == BS_AUTOCHECKBOX || kind == BS_CHECKBOX) {
            // The text stands beside the box.
            const int textWidth = box.right - GetSystemMetrics(SM_CXMENUCHECK) - GetSystemMetrics(SM_CXEDGE) * 2;
            needed = TextExtent(control, textWidth, (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE, dpi);
            needed.cx = needed.cx > textWidth ? box.right + 1 : 0;
        } else {
            needed = TextExtent(control, box.right, DT_SINGLELINE, dpi);
            needed.cx += GetSystemMetrics(SM_CXEDGE) * 4;
        }
    } else if (lstrcmpiW(className, L"Static") == 0 && (style & SS_TYPEMASK) == SS_LEFT && !(style & SS_PATHELLIPSIS)) {
        needed = TextExtent(control, box.right, DT_WORDBREAK | DT_EXPANDTABS, dpi);
    } else {
        return {};
    }
    if (needed.cx <= box.right && needed.cy <= box.bottom)
        return {};
    return Describe(control) + " needs " + std::to_string(needed.cx) + "x" + std::to_string(needed.cy) + ", has " +
           std::to_string(box.right) + "x" + std::to_string(box.bottom);
}

// Every fault of a dialog's layout as it shows now at dpi: a visible control outside the client area, two
// that overlap, a text that does not fit.
std::vector<std::string> LayoutFaults(HWND dialog, UINT dpi)
{
    RECT client = {};
    GetClientRect(dialog, &client);
    std::vector<HWND> shown;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (IsWindowVisible(child) && !IsBackdrop(child))
            shown.push_back(child);
    std::vector<std::string> faults;
    for (size_t i = 0; i < shown.size(); ++i) {
        const RECT rect = ClientRectOf(shown[i], dialog);
        if (rect.left < 0 || rect.top < 0 || rect.right > client.right || rect.bottom > client.bottom)
            faults.push_back(Describe(shown[i]) + " lies outside the window");
        for (size_t j = i + 1; j < shown.size(); ++j) {
            RECT other = ClientRectOf(shown[j], dialog), common = {};
            if (IntersectRect(&common, &rect, &other))
                faults.push_back(Describe(shown[i]) + " overlaps " + Describe(shown[j]) + " at " +
                                 std::to_string(common.left) + "," + std::to_string(common.top) + " " +
                                 std::to_string(common.right - common.left) + "x" +
                                 std::to_string(common.bottom - common.top));
        }
        if (std::string fault = TextFault(shown[i], dpi); !fault.empty())
            faults.push_back(fault);
    }
    return faults;
}

SIZE SizeOf(HWND dialog, int controlId)
{
    RECT rect = {};
    GetWindowRect(GetDlgItem(dialog, controlId), &rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

// The main window's pictures keep their size in proportion to the layout around them: near their pixels
// times the scale (the layout follows the font, whose sizes do not grow exactly as the screen's scale).
testing::AssertionResult GrewWithTheScreen(HWND main, UINT dpi)
{
    const SIZE diagram = SizeOf(main, IDC_DATA_DIAGRAM), banner = SizeOf(main, IDC_MAIN_BANNER);
    const auto inProportion = [dpi](LONG length, int own) {
        const double scaled = own * static_cast<double>(dpi) / USER_DEFAULT_SCREEN_DPI;
        return length > scaled * 0.8 && length < scaled * 1.2;
    };
    if (inProportion(diagram.cx, 177) && inProportion(diagram.cy, 141) && inProportion(banner.cy, 76))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "diagram " << diagram.cx << "x" << diagram.cy << ", banner height "
                                       << banner.cy << " at " << dpi << " dots per inch";
}

std::string Joined(const std::vector<std::string>& faults)
{
    std::string text;
    for (const std::string& fault : faults)
        text += fault + "\n";
    return text;
}

class ScreenScaleFlow : public RepairableFlow {
protected:
    void SetUp() override
    {
        RepairableFlow::SetUp();
        // This program reads the windows in the screen's own pixels, as they are drawn.
        SetProcessDPIAware();
    }
    void TearDown() override
    {
        testfix::SetScreenDpi(USER_DEFAULT_SCREEN_DPI);
        RepairableFlow::TearDown();
    }

    // Chooses title 7 and waits for "Start".
    static void ChooseTitleSeven(HWND main)
    {
        UiDriver::SelectListEntry(main, IDC_TITLE_LIST, 7);
        for (int i = 0; i < 100 && !UiDriver::IsItemVisible(main, IDC_START); ++i)
            Sleep(50);
    }

    // The faults of the dialog's layout at the scale it is shown at.
    std::string Faults(HWND dialog) const { return Joined(LayoutFaults(dialog, m_dpi)); }

    // Checks the layout of the dialog captioned so, then closes it with the button.
    void ExpectWholeThenClose(const std::wstring& caption, int button)
    {
        HWND dialog = program.WaitForDialog(caption);
        ASSERT_TRUE(dialog) << testfix::Narrow(caption);
        EXPECT_EQ(Faults(dialog), "") << testfix::Narrow(caption);
        UiDriver::Click(dialog, button);
        ASSERT_TRUE(UiDriver::WaitUntilClosed(dialog));
    }

    UINT m_dpi = USER_DEFAULT_SCREEN_DPI;
};

// The screen scaled to 125 %, 150 % and 200 % before the program starts.
class ScaledScreenFlow : public ScreenScaleFlow, public testing::WithParamInterface<UINT> {};
} // namespace

TEST_P(ScaledScreenFlow, EveryWindowIsWhole)
{
    m_dpi = GetParam();
    testfix::SetScreenDpi(m_dpi);
    ASSERT_TRUE(program.Start(work));
    HWND platforms = program.WaitForDialog(L"Select Simulator");
    ASSERT_TRUE(platforms);
    EXPECT_EQ(Faults(platforms), "");
    UiDriver::Click(platforms, IDC_CHK_FSX);
    UiDriver::Click(platforms, IDOK);

    HWND main = WaitForMainWindow();
    ASSERT_TRUE(main);
    EXPECT_TRUE(GrewWithTheScreen(main, m_dpi));
    EXPECT_EQ(Faults(main), "") << "opened";
    ChooseTitleSeven(main);
    EXPECT_EQ(Faults(main), "") << "title chosen";
    UiDriver::Click(main, IDC_START);
    ASSERT_EQ(UiDriver::WaitForItemText(main, IDC_START_TEXT, kSuccess, 60000), kSuccess);
    EXPECT_TRUE(CloseViewer());
    ASSERT_TRUE(UiDriver::IsItemVisible(main, IDC_REPAIR));
    EXPECT_EQ(Faults(main), "") << "report written";

    UiDriver::Click(main, IDC_REPAIR);
    ExpectWholeThenClose(L"Repair", IDCANCEL);
    UiDriver::PostSysCommand(main, IDM_ABOUTBOX);
    ExpectWholeThenClose(L"About Tarvik", IDOK);
    UiDriver::Click(main, IDOK);
    EXPECT_TRUE(program.WaitForExit());
}

// Windows tells a window moved to a monitor of another scale by WM_DPICHANGED (never sent under Wine,
// which has one scale for all its screen): here it is sent as Windows would.
TEST_F(ScreenScaleFlow, MovedToAScreenAtTwiceTheScaleTheWindowDoublesWhole)
{
    HWND main = OpenMainWindow();
    ASSERT_TRUE(main);
    ChooseTitleSeven(main);
    const RECT start = ClientRectOf(GetDlgItem(main, IDC_START), main);
    RECT window = {};
    GetWindowRect(main, &window);
    const RECT suggested = {window.left, window.top, window.left + 2 * (window.right - window.left),
                            window.top + 2 * (window.bottom - window.top)};

    m_dpi = 2 * USER_DEFAULT_SCREEN_DPI;
    ASSERT_TRUE(program.SendDpiChange(main, m_dpi, suggested));
    RECT now = {};
    GetWindowRect(main, &now);
    EXPECT_TRUE(EqualRect(&now, &suggested)) << "the window takes the rectangle Windows suggests";
    const RECT moved = ClientRectOf(GetDlgItem(main, IDC_START), main);
    EXPECT_NEAR(moved.left, 2 * start.left, 2);
    EXPECT_NEAR(moved.top, 2 * start.top, 2);
    EXPECT_NEAR(moved.right - moved.left, 2 * (start.right - start.left), 2);
    EXPECT_TRUE(GrewWithTheScreen(main, m_dpi)) << "the pictures drawn again at the new scale";
    EXPECT_EQ(Faults(main), "");
    UiDriver::Click(main, IDOK);
    EXPECT_TRUE(program.WaitForExit());
}

INSTANTIATE_TEST_SUITE_P(At, ScaledScreenFlow, testing::Values(120u, 144u, 192u));
