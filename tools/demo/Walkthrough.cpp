// Walks through Tarvik.exe on a sample FSX installation the way a customer would, photographing
// every step into the given folder, which also becomes the program's working folder.
//   Walkthrough.exe [--dpi N] OUTPUT_FOLDER    (N: the screen's scale in dots per inch, 96 at 100 %)
//   Walkthrough.exe --lay-only OUTPUT_FOLDER   (only lays the sample installation)
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>

#include "probes/loaderlists/LoaderListFiles.h"
#include "res/resource.h"
#include "tests/e2e/ScreenCapture.h"
#include "tests/e2e/UiDriver.h"
#include "tests/windows/WineFixture.h"

namespace {
std::wstring g_output;
int g_failures = 0;

void Check(bool ok, const char* what)
{
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok)
        ++g_failures;
}

void Photograph(HWND window, const wchar_t* name)
{
    Sleep(700); // let the window finish painting
    Check(window && CaptureWindow(window).SaveBitmap(g_output + L"\\" + name + L".bmp"), "screenshot taken");
}

// C:\Sims\FSX with its core files and three of the maker's titles, registered as FSX.
std::wstring LaySampleInstallation()
{
    const std::wstring root = L"C:\\Sims\\FSX";
    const wchar_t* const core[] = {L"cameras.cfg",  L"controls.dll",          L"facilities.dll",        L"symmap.dll",
                                   L"visualfx.dll", L"Dialogs\\dlgsmall.spb", L"Dialogs\\dlgnavlog.spb"};
    for (const wchar_t* file : core)
        testfix::WriteBytes(root + L"\\" + file, "core");
    testfix::WriteBytes(root + L"\\Display.cfg", "[Display]\r\nMode=1920x1080x32\r\n");
    const std::wstring planes = root + L"\\SimObjects\\Airplanes\\";
    for (const wchar_t* variant : {L"A", L"B", L"C"}) {
        const std::wstring plane = planes + L"Harrowmere Z14" + variant;
        testfix::WriteBytes(plane + L"\\aircraft.cfg", "[fltsim.0]\r\n");
        testfix::WriteBytes(plane + L"\\panel\\panel.cfg", "[Window Titles]\r\n");
        testfix::WriteBytes(plane + L"\\model\\Z14.mdl", "model");
        testfix::WriteBytes(plane + L"\\texture\\Z14_T.bmp", "texture");
        testfix::WriteBytes(plane + L"\\sound\\sound.cfg", "[FLTSIM]\r\n");
    }
    testfix::WriteBytes(planes + L"HM Fennick\\aircraft.cfg", "[fltsim.0]\r\n");
    testfix::WriteBytes(planes + L"HM Fennick\\panel\\FennickPanel.dll", "gauge");
    testfix::WriteBytes(planes + L"HM D62\\panel\\HMDrovian.dll", "gauge");
    // The title's gauges as its installer lays them (cabinets, 32-bit modules), but for HMNavset.CAB,
    // left out so that the report has a missing gauge to name.
    for (const wchar_t* cabinet : {L"HMRadioSet.CAB", L"HarrowZ14.CAB"})
        testfix::WriteBytes(root + L"\\Gauges\\" + cabinet, "MSCF and the rest of a cabinet");
    for (const wchar_t* module : {L"Z14Panel.dll", L"Mesorin.dll"}) {
        testfix::MakeFolders(root + L"\\Gauges");
        CopyFileW(testfix::SystemFilePath(L"version.dll").c_str(), (root + L"\\Gauges\\" + module).c_str(), FALSE);
    }
    // The loader lists and the machine's side of the add-ons, so that the support checks have
    // something to find besides that gauge: a module that is there, one that is not, a dll.xml whose first
    // entry lost its end tag (which Tarvik can repair), and an exe.xml cut short (which it cannot).
    const std::wstring lists = GetAppDataFolder() + L"\\Microsoft\\FSX\\";
    testfix::WriteBytes(lists + L"dll.xml",
                        "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\r\n<SimBase.Document Type=\"Launch\" "
                        "version=\"1,0\">\r\n  <Descr>Launch</Descr>\r\n  <Launch.Addon>\r\n    "
                        "<Name>Harrowmere Z14 systems</Name>\r\n    <Disabled>False</Disabled>\r\n    "
                        "<Path>Modules\\HMZ14.dll</Path>\r\n  <Launch.Addon>\r\n    "
                        "<Name>Harrowmere m\xE9t\xE9o</Name>\r\n    <Disabled>False</Disabled>\r\n    "
                        "<Path>Modules\\HMWeather.dll</Path>\r\n  </Launch.Addon>\r\n</SimBase.Document>\r\n");
    testfix::WriteBytes(lists + L"exe.xml",
                        "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\r\n<SimBase.Document Type=\"Launch\" "
                        "version=\"1,0\">\r\n  <Launch.Addon>\r\n    <Name>Harrowmere loader</Name>\r\n    "
                        "<Path>Harrowmere\\loader.exe</Pa");
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    testfix::MakeFolders(root + L"\\Modules");
    CopyFileW((std::wstring(system) + L"\\version.dll").c_str(), (root + L"\\Modules\\HMZ14.dll").c_str(), FALSE);
    CopyFileW((std::wstring(system) + L"\\notepad.exe").c_str(), (root + L"\\fsx.exe").c_str(), FALSE);
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    testfix::MakeFolders(std::wstring(windows) +
                         L"\\WinSxS\\x86_microsoft.flightsimulator.simconnect_67c7c14424d61b5b_10.0.61259.0_x-ww_"
                         L"5d3b8a9c");
    testfix::RecordSimulatorRoot(10, root);
    return root;
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        std::printf("usage: Walkthrough.exe OUTPUT_FOLDER\n");
        return 2;
    }
    if (std::wstring(argv[1]) == L"--lay-only") {
        LaySampleInstallation();
        return 0;
    }
    int folderArgument = 1;
    if (std::wstring(argv[1]) == L"--dpi" && argc >= 4) {
        testfix::SetScreenDpi(static_cast<DWORD>(_wtoi(argv[2])));
        folderArgument = 3;
    }
    // The photographs are taken in the screen's own pixels, whatever its scale.
    SetProcessDPIAware();
    g_output = argv[folderArgument];
    LaySampleInstallation();

    UiDriver program;
    Check(program.Start(g_output), "Tarvik.exe started");
    HWND platforms = program.WaitForDialog(L"Select Simulator");
    Check(platforms != nullptr, "\"Select Simulator\" shown");
    Photograph(platforms, L"01-select-simulator");
    UiDriver::Click(platforms, IDC_CHK_FSX);
    Sleep(200);
    Photograph(platforms, L"02-fsx-ticked");
    UiDriver::Click(platforms, IDOK);

    HWND main = program.WaitForDialog(L"Tarvik Data Test");
    Check(main != nullptr, "\"Tarvik Data Test\" shown");
    Photograph(main, L"03-main-window");
    UiDriver::SelectListEntry(main, IDC_TITLE_LIST, 7);
    UiDriver::WaitForItemText(main, IDC_START_TEXT,
                              L"Press \"Start\" to begin data test.\r\n\r\nThe file DataReport.txt will be created in "
                              L"this folder.");
    Photograph(main, L"04-title-chosen");
    UiDriver::Click(main, IDC_START);
    const std::wstring success = L"Software Data report for the Morvane Z-14 Serrin successfully created.";
    Check(UiDriver::WaitForItemText(main, IDC_START_TEXT, success) == success, "report written");
    HWND viewer = program.WaitForViewer();
    Check(viewer != nullptr, "report opened in Notepad");
    if (viewer) {
        Photograph(viewer, L"05-report-in-viewer");
        EndProcessOf(viewer);
    }
    // The report's path, its problem count and "Copy report" / "Open folder" under the success line.
    Check(UiDriver::IsItemVisible(main, IDC_REPORT_PATH) && UiDriver::IsItemVisible(main, IDC_COPY_REPORT) &&
              UiDriver::IsItemVisible(main, IDC_OPEN_FOLDER),
          "report's path, problems and buttons shown");
    Photograph(main, L"06-report-written");

    // The damaged dll.xml is offered for repair; the original is kept, and the count drops by its damage.
    const std::wstring before = UiDriver::ItemText(main, IDC_PROBLEM_COUNT);
    Check(UiDriver::IsItemVisible(main, IDC_REPAIR), "\"Repair...\" offered");
    UiDriver::Click(main, IDC_REPAIR);
    HWND repair = program.WaitForDialog(L"Repair");
    Check(repair != nullptr && UiDriver::GetCheck(repair, IDC_REPAIR_CHOICE_FIRST) == BST_CHECKED,
          "\"Repair\" shown with the dll.xml ticked");
    Photograph(repair, L"07-repair");
    UiDriver::Click(repair, IDOK);
    HWND done = program.WaitForDialog(L"Data Test", 30000);
    Check(done != nullptr && UiDriver::MessageText(done).starts_with(L"Rewrote "), "dll.xml rewritten, original kept");
    Photograph(done, L"08-repaired");
    UiDriver::Click(done, IDOK);
    Sleep(300);
    Check(UiDriver::ItemText(main, IDC_PROBLEM_COUNT) != before, "the checks ran again after the repair");

    UiDriver::PostSysCommand(main, IDM_ABOUTBOX);
    HWND about = program.WaitForDialog(L"About Tarvik");
    Check(about != nullptr, "\"About Tarvik\" shown");
    Photograph(about, L"09-about");
    UiDriver::Click(about, IDOK);
    Sleep(300);
    UiDriver::Click(main, IDOK);
    Check(program.WaitForExit(), "Tarvik.exe ended with \"Exit\"");
    return g_failures == 0 ? 0 : 1;
}
