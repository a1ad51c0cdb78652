/*
 * End-to-end tests drive the running program's main window through UiDriver. Each test lays a
 * sample simulator installation on disk, chooses a platform and a title, presses Start, and then
 * checks the window, the viewer and the bytes of the report file. The free helpers read a report
 * file back as UTF-8 whether it was written in UTF-8 or UTF-16, strip its byte-order mark and cut
 * out the last report, so that the problem count shown and what "Copy report" puts on the
 * clipboard can be compared with the file itself. MainWindowFlow deletes the loader list before
 * and after each test and keeps the simulator root that the expected report text is built from, so
 * OpenMainWindow or OpenLargeTitleSeven must run before TitleSevenReport. RunWatch samples the
 * window during a long run, and the two large-folder tests need a folder of 50,000 files laid
 * beforehand by a script.
 */
#include "tests/e2e/TarvikFlow.h"
#include "probes/loaderlists/LoaderListFiles.h"
#include "probes/SystemProbes.h"

#include <commctrl.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <set>

#include "core/Paths.h"

namespace {
// The start line shows this text once a title is accepted and Start is shown, so tests wait for it
// before pressing Start and treat any other text as a refusal or a failure.
const wchar_t* const kPrompt =
    L"Press \"Start\" to begin data test.\r\n\r\nThe file DataReport.txt will be created in this folder.";

// A simulator with title 7's three folders, two of its five gauges, and title 22's folder and gauge;
// laid in root when one is given, else in a new installation.
std::wstring MakeSampleSimulator(int platform, std::wstring root = {})
{
    // A caller that passes a root gets the sample laid into an installation it has already filled;
    // OpenLargeTitleSeven moves its large folder in before this runs.
    if (root.empty())
        root = testfix::MakeInstallation(platform, 10);
    // TitleSevenSimulatorBlocks asks for the owner of this file, so it must exist for the expected
    // text to be built.
    testfix::WriteBytes(root + L"\\Display.cfg", "[Display]\r\n");
    // This is a prefix: adding "A" and "B" makes the folders Z14A and Z14B. Z14A gets three files
    // in two subfolders, which the expected report counts as 3 files and 2 folders; Z14B gets 1
    // file and 0 folders; Z14C is never laid and counts 0 and 0.
    const std::wstring z14 = root + L"\\SimObjects\\Airplanes\\Harrowmere Z14";
    testfix::WriteBytes(z14 + L"A\\aircraft.cfg", "x");
    testfix::WriteBytes(z14 + L"A\\panel\\panel.cfg", "x");
    testfix::WriteBytes(z14 + L"A\\model\\z14.mdl", "x");
    testfix::WriteBytes(z14 + L"B\\aircraft.cfg", "x");
    // These are two of title 7's five gauges, which the report lists as FOUND; the other three
    // come out NOT FOUND.
    testfix::WriteBytes(root + L"\\Gauges\\HarrowZ14.CAB", "x");
    testfix::WriteBytes(root + L"\\Gauges\\Mesorin.dll", "x");
    // Title 22's single folder and gauge give that report 1 file, 0 folders and one FOUND gauge.
    testfix::WriteBytes(root + L"\\Aircraft\\HM J5\\aircraft.cfg", "x");
    testfix::WriteBytes(root + L"\\Gauges\\HMJ5.gau", "x");
    return root;
}

// A folder of 50,000 empty files that tests/e2e/lay-many-files.sh laid for the flow, moved to folder.
bool MoveInManyFiles(const std::wstring& copy, const std::wstring& folder)
{
    // Only the parent folders are made here. MoveFileW creates no missing parents and fails when
    // the destination already exists, so the first folder itself must not exist yet.
    testfix::MakeFolders(FolderOfPath(folder));
    // The laid folder is moved, not copied, so each copy name ("answering", "closing") is used by
    // one test only.
    const std::wstring laid = L"C:\\tarvik-many-files\\" + copy;
    return MoveFileW(laid.c_str(), folder.c_str()) != FALSE;
}

// IsItemEnabled only reads the control's enabled state and sends no message to the window, which
// is why RunWatch can use it on a window that may not answer.
bool IsItemEnabled(HWND dialog, int controlId)
{
    return IsWindowEnabled(GetDlgItem(dialog, controlId)) != FALSE;
}

// WaitUntil polls every 20 ms. The condition is always checked at least once, even with a zero
// timeout.
template <typename Condition> bool WaitUntil(Condition condition, DWORD timeoutMs = UiDriver::kPatientMs)
{
    const DWORD start = GetTickCount();
    while (!condition()) {
        // The unsigned subtraction gives the right elapsed time even when the tick count wraps
        // between the two reads.
        if (GetTickCount() - start > timeoutMs)
            return false;
        Sleep(20);
    }
    return true;
}

std::wstring ListEntry(HWND list, int index)
{
    // The buffer is zeroed first, so when the message fails and writes nothing the result is an
    // empty string.
    wchar_t text[256] = {};
    SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
}

// What the clipboard holds as Unicode text, or "(none)".
std::wstring ClipboardText()
{
    // OpenClipboard fails while another process holds the clipboard, so it is retried up to 20
    // times, 50 ms apart (about one second).
    for (int attempt = 0; attempt < 20 && !OpenClipboard(nullptr); ++attempt)
        Sleep(50);
    std::wstring text = L"(none)";
    // The handle belongs to the clipboard and is not freed here. The text is copied out while the
    // handle is locked, and the lock is released afterwards.
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* characters = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = characters;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// Report bytes as the characters they stand for (the file is UTF-8).
std::wstring Widened(const std::string& bytes)
{
    return testfix::WidenReportBytes(bytes);
}

// A report file's bytes after the byte-order mark it begins with.
std::string WithoutByteOrderMark(const std::string& bytes)
{
    // Bytes that do not begin with the mark come back whole.
    return bytes.starts_with(testfix::kReportByteOrderMark) ? bytes.substr(testfix::kReportByteOrderMark.size())
                                                            : bytes;
}

// A report file's bytes as UTF-8, whichever encoding the file is in: UTF-16 after its mark is converted.
std::string AsUtf8(const std::string& bytes)
{
    // FF FE marks little-endian and FE FF big-endian. The second argument is true only for
    // big-endian, and the two mark bytes are dropped. A UTF-8 file, with or without its own mark,
    // passes through unchanged.
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        return testfix::Utf16BytesAsUtf8(bytes.substr(2), bytes[0] == '\xFE');
    return bytes;
}

// The last report in a file: everything after the last separator, or the whole file after its mark.
std::string LastReport(const std::string& bytes)
{
    // This is the separator written between reports appended to one file. TwoReportsInOneRun and
    // ClosedDuringALargeReportKeepsEveryWrittenByte look for the same bytes.
    const std::string separator =
        "\r\n\r\n*********************************************************************\r\n\r\n";
    // rfind makes the newest report win. In a file of two reports there is one separator, and the
    // result is everything after it, which starts with "Test Data Report".
    const size_t at = bytes.rfind(separator);
    return at == std::string::npos ? WithoutByteOrderMark(bytes) : bytes.substr(at + separator.size());
}

// The "Problems found: N" line of a report's last support checks.
std::wstring LastProblemLine(const std::string& bytes)
{
    // Each report ends with its support checks, so the last occurrence belongs to the newest
    // report.
    const std::string line = "Problems found: ";
    const size_t at = bytes.rfind(line);
    if (at == std::string::npos)
        return L"(no problem line)";
    // The line is cut at its CRLF. If no CRLF follows, find returns npos, the length wraps to a
    // huge value, and substr takes the rest of the file.
    return Widened(bytes.substr(at, bytes.find("\r\n", at) - at));
}

// ProcessesNamed collects the ids of every running process whose executable name matches, compared
// without regard to case. It returns an empty set if no snapshot can be taken.
std::set<DWORD> ProcessesNamed(const wchar_t* name)
{
    std::set<DWORD> found;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return found;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, name) == 0)
            found.insert(entry.th32ProcessID);
    }
    CloseHandle(snapshot);
    return found;
}

// The fallback report path the program offers: DataReport.txt in the user's Documents folder. When
// that folder cannot be found, a text that is not a path is returned instead.
std::wstring DocumentsReportPath()
{
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, folder)))
        return L"(no Documents folder)";
    return std::wstring(folder) + L"\\DataReport.txt";
}

// These are the four controls that appear only after a report is written; they are checked as a
// group.
const int kReportOutcomeControls[] = {IDC_REPORT_PATH, IDC_PROBLEM_COUNT, IDC_COPY_REPORT, IDC_OPEN_FOLDER};

// Returns true as soon as any one of the four is visible, which is how tests show that a chosen or
// refused title takes the last outcome away.
bool AnyReportOutcomeVisible(HWND main)
{
    for (int id : kReportOutcomeControls) {
        if (UiDriver::IsItemVisible(main, id))
            return true;
    }
    return false;
}

class MainWindowFlow : public TarvikFlow {
protected:
    // The loader list is deleted before each test, so only a test that writes one gets one.
    // Without it, a report ends with "Unable to locate dll.xml file in its normal location.", as
    // TwoReportsInOneRun expects.
    void SetUp() override
    {
        TarvikFlow::SetUp();
        m_loaderList = GetAppDataFolder() + L"\\Microsoft\\FSX\\dll.xml";
        DeleteFileW(m_loaderList.c_str());
    }
    // The test's own file is removed first, then the base teardown runs.
    void TearDown() override
    {
        DeleteFileW(m_loaderList.c_str());
        TarvikFlow::TearDown();
    }

    // The viewer the program opened on the report; it is closed again so that it outlives no test.
    bool ViewerOpened()
    {
        // The viewer's process is ended as soon as it is found, and the result says only whether
        // one appeared.
        HWND viewer = program.WaitForViewer();
        if (viewer)
            EndProcessOf(viewer);
        return viewer != nullptr;
    }

    // Start-up with a sample simulator of the platform, up to the opened main window.
    HWND OpenMainWindow(int platform)
    {
        // m_root is kept because the path label and the expected report blocks are built from it.
        m_root = MakeSampleSimulator(platform);
        testfix::RecordSimulatorRoot(platform, m_root);
        ChoosePlatform(platform);
        return WaitForMainWindow();
    }

    // The opened state: the list on entry 0, Start and the progress bar hidden, an empty start
    // line, and no outcome controls.
    void ExpectOpenedState(HWND main)
    {
        HWND list = GetDlgItem(main, IDC_TITLE_LIST);
        EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 0);
        EXPECT_FALSE(UiDriver::IsItemVisible(main, IDC_START));
        EXPECT_FALSE(UiDriver::IsItemVisible(main, IDC_PROGRESS));
        EXPECT_EQ(UiDriver::ItemText(main, IDC_START_TEXT), L"");
        EXPECT_FALSE(AnyReportOutcomeVisible(main));
    }

    // After a report: its path and problem count are shown with both buttons, and "Copy report" puts
    // exactly this report's characters on the clipboard.
    void ExpectReportOutcome(HWND main, const std::wstring& path)
    {
        for (int id : kReportOutcomeControls)
            EXPECT_TRUE(UiDriver::IsItemVisible(main, id)) << id;
        EXPECT_EQ(UiDriver::ItemText(main, IDC_REPORT_PATH), path);
        // The file is read as UTF-8 whatever its encoding, so the same checks work for a file
        // saved in UTF-16.
        const std::string written = AsUtf8(testfix::ReadBytes(path));
        // The count shown must equal the file's last "Problems found" line, that is, the newest
        // report's support checks.
        EXPECT_EQ(UiDriver::ItemText(main, IDC_PROBLEM_COUNT), LastProblemLine(written));
        // "Copy report" answers with a box that must be dismissed before the clipboard is read.
        UiDriver::Click(main, IDC_COPY_REPORT);
        EXPECT_EQ(Answer(L"Tarvik"), L"The report was copied to the clipboard.");
        const std::wstring copied = ClipboardText();
        // The clipboard must hold only the newest report, never the earlier reports in the same
        // file.
        EXPECT_EQ(copied, Widened(LastReport(written)));
        // rfind with position 0 is a starts-with test: the copy begins at the heading, with no
        // separator before it.
        EXPECT_EQ(copied.rfind(L"Test Data Report\r\n", 0), 0u);
    }

    // Presses "Start" and waits for the outcome line to change from the prompt.
    std::wstring RunReport(HWND main, const std::wstring& expectedLine)
    {
        // WaitForItemText returns the text it found, so callers compare it with the success line
        // to tell success from whatever the window said instead.
        UiDriver::Click(main, IDC_START);
        return UiDriver::WaitForItemText(main, IDC_START_TEXT, expectedLine);
    }

    // A report on title 4 from the opened main window, up to its viewer, which is closed again.
    bool ReportOnTheFennick(HWND main)
    {
        // Title 4 is used wherever a test needs any written report before it checks something
        // else.
        UiDriver::SelectListEntry(main, IDC_TITLE_LIST, 4);
        // If the prompt never shows, the title was not accepted and the report is not attempted.
        if (UiDriver::WaitForItemText(main, IDC_START_TEXT, kPrompt) != kPrompt)
            return false;
        const std::wstring success = L"Software Data report for the Vastrand Fennick successfully created.";
        const bool written = RunReport(main, success) == success;
        EXPECT_TRUE(ViewerOpened());
        return written;
    }

    // Title 7 with 50,000 more files in its first folder, chosen in the opened main window.
    HWND OpenLargeTitleSeven(const std::wstring& laidCopy)
    {
        // The loader list is written before the program starts, so the report copies its contents,
        // as the expected blocks show.
        testfix::WriteBytes(m_loaderList, kLoaderList);
        m_root = testfix::MakeInstallation(10, 10);
        const std::wstring firstFolder = m_root + L"\\SimObjects\\Airplanes\\Harrowmere Z14A";
        // The move must come before MakeSampleSimulator, because the move fails once Z14A exists;
        // after it, the sample's three files join the 50,000.
        if (!MoveInManyFiles(laidCopy, firstFolder)) {
            ADD_FAILURE() << "no C:\\tarvik-many-files\\" << testfix::Narrow(laidCopy)
                          << ": ctest lays it with tests/e2e/lay-many-files.sh";
            return nullptr;
        }
        // This lays the rest of the sample into the moved folder's installation, giving the first
        // folder 3 + 50,000 files, as in TitleSevenReport(3 + kManyFiles).
        MakeSampleSimulator(10, m_root);
        testfix::RecordSimulatorRoot(10, m_root);
        if (!StartAndChoose(program, work, 10))
            return nullptr;
        HWND main = WaitForMainWindow();
        if (!main)
            return nullptr;
        UiDriver::SelectListEntry(main, IDC_TITLE_LIST, 7);
        // Returns the window only when title 7 was accepted; otherwise it returns nullptr.
        return UiDriver::WaitForItemText(main, IDC_START_TEXT, kPrompt) == kPrompt ? main : nullptr;
    }

    // The report of title 7 on this machine up to its loader list, as the program writes it; {DATE}
    // stands for the date, which FillDate takes from the written report.
    std::string TitleSevenReport(int firstFolderFiles) const
    {
        // The expected "run from" folder is the folder of this test process's own executable.
        wchar_t testProgram[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, testProgram, MAX_PATH);
        // The expected head is built from this machine's probes rather than fixed text, so it
        // holds on any machine; only the date is left as {DATE}.
        return testfix::ReportBytes(L"Test Data Report\nCreated on: {DATE}\n\nOperating System:\n" +
                                    GetWindowsVersionName() + L"\n\nWindows Directory:\n" + GetWindowsDirectoryText() +
                                    L"\n\nTest utility run from:\n" + FolderOfPath(testProgram) +
                                    L"\n\nSystem data:\n" + GetSystemDataText() + L"\n\nWindows Account Name:\n" +
                                    GetWindowsAccountName() + L"\n\nRegistry permissions test:\nFULL PERMISSIONS\n\n" +
                                    TitleSevenSimulatorBlocks(firstFolderFiles));
    }

    // Title 7's report from its simulator block to the end of its loader list.
    std::wstring TitleSevenSimulatorBlocks(int firstFolderFiles) const
    {
        // The first folder's file count is the only number that varies. The gauges follow the
        // title's list in order, and the loader-list block names m_loaderList and its HM entry.
        return L"Simulator Platform:\nMicrosoft Flight Simulator X\n\nSimulator Directory:\n" + m_root +
               L"\n\nOwner of Microsoft Flight Simulator X directory: " + GetFileOwnerName(m_root + L"\\Display.cfg") +
               L"\n\n\n------------------------\n\n"
               L"Software data for the Morvane Z-14 Serrin\n"
               L"Files and Folders located in ../SimObjects\\Airplanes\\Harrowmere Z14A:\n"
               L"Number of files:\t" +
               std::to_wstring(firstFolderFiles) +
               L"\nNumber of folders:\t2\n\n"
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
               L"\nEND CONTENTS OF DLL.XML\n\n";
    }

    // Puts the date of a written report (or of its beginning) in place of {DATE}.
    static std::string FillDate(std::string expected, const std::string& written)
    {
        // Everything before {DATE} is fixed text, so the date starts at the same offset in the
        // written report. In ClosedDuringALargeReportKeepsEveryWrittenByte the written text passed
        // in begins after the separator to keep that alignment.
        const size_t at = expected.find("{DATE}");
        // A written report too short to reach the date leaves the placeholder in place, so the
        // comparison that follows fails on it.
        if (written.size() <= at)
            return expected;
        // The date runs to the end of its line, or to the end of the text when a cut-off report
        // stops inside the date line.
        const size_t end = written.find("\r\n", at);
        // 6 is the length of "{DATE}".
        return expected.replace(at, 6, written.substr(at, end == std::string::npos ? std::string::npos : end - at));
    }

    // This must match the count of files the laying script puts in each copy.
    static constexpr int kManyFiles = 50000;
    static constexpr const char* kLoaderList =
        "<SimBase.Document>\r\n  <Launch.Addon>HM</Launch.Addon>\r\n</SimBase.Document>";

    std::wstring m_root;
    std::wstring m_loaderList;
};

// Watches the window from the moment its progress bar shows until it is hidden again, which the
// window does first when the run has ended: every ~50 ms the window must answer a message within
// 200 ms, and "Start", the list and "Exit" must be off. Only reads that need no answer from the
// window tell the phases apart, so that a window that does not answer cannot hide its own hang. The
// call that the end overtakes is noted apart: the window then starts the viewer on its own thread.
struct RunWatch {
    static constexpr UINT kHungMs = 5000;
    // started means the bar appeared within UiDriver::kPatientMs. finished means the bar was seen
    // hidden again before timeoutMs ran out; a run still going at the timeout leaves it false.
    bool started = false;
    bool finished = false;
    // calls counts only the samples taken while the bar was still visible after the message came
    // back.
    int calls = 0;
    int timeoutsDuringRun = 0;
    DWORD worstAnswerMs = 0;
    // lastCallMs is the answer time of the sample that found the bar hidden. It is kept out of
    // worstAnswerMs and out of the timeout count.
    DWORD lastCallMs = 0;
    int samplesWithControlsOn = 0;

    void Watch(HWND main, DWORD timeoutMs)
    {
        // If the bar never shows, started stays false and the loop below is skipped, so finished
        // stays false too.
        HWND bar = GetDlgItem(main, IDC_PROGRESS);
        started = WaitUntil([&] { return IsWindowVisible(bar) != FALSE; });
        const DWORD start = GetTickCount();
        while (started && GetTickCount() - start < timeoutMs) {
            // The control states are read before the message. A sample is dropped when the bar is
            // hidden after the call, because by then the controls may be on again legitimately.
            const bool anyOn =
                IsItemEnabled(main, IDC_START) || IsItemEnabled(main, IDC_TITLE_LIST) || IsItemEnabled(main, IDOK);
            const DWORD before = GetTickCount();
            DWORD_PTR result = 0;
            // A window that has not answered for 5 s is what Windows itself calls hung (IsHungAppWindow) and
            // offers to end: the bound that matters to a user, whatever the machine's speed.
            const bool answered =
                SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kHungMs, &result) != 0;
            const DWORD answerMs = GetTickCount() - before;
            // The bar is read after the call, so a run that ended during the call ends the watch
            // instead of being counted.
            if (!IsWindowVisible(bar)) {
                lastCallMs = answerMs;
                finished = true;
                return;
            }
            // Samples come roughly every 50 ms plus the time each call takes to be answered.
            ++calls;
            timeoutsDuringRun += answered ? 0 : 1;
            worstAnswerMs = std::max(worstAnswerMs, answerMs);
            samplesWithControlsOn += anyOn ? 1 : 0;
            Sleep(50);
        }
    }
};
} // namespace

// Title 7 on a fresh sample, from the window's labels and list through the run to the exact bytes
// of the report.
TEST_F(MainWindowFlow, FsxTitleSevenReportFromStartToViewer)
{
    // These bytes are the same as kLoaderList; the report must copy them.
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
    // 23 entries: "Select" at index 0 and titles 1 to 22, so a title's number is its index in the
    // list.
    ASSERT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 23);
    // The first column is parsed by _wtoi and used as the list index.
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
    // PBM_GETRANGE returns the high limit when its first parameter is FALSE and the low limit when
    // it is TRUE, so the range is 0 to 14.
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 14);
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, TRUE, 0), 0);
    // position 1, then 3 + 3 folders + 5 files + the loader list + the support checks
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 14);
    // When the run ends, the bar and Start are both hidden again.
    EXPECT_FALSE(UiDriver::IsItemVisible(main, IDC_PROGRESS));
    EXPECT_FALSE(UiDriver::IsItemVisible(main, IDC_START));

    EXPECT_TRUE(ViewerOpened());

    // Each report ends with its support checks; the blocks before them keep their bytes.
    const std::string written = testfix::ReadBytes(ReportPath());
    // One run writes one support-check section.
    EXPECT_EQ(testfix::SupportCheckSections(written).size(), 1u);
    EXPECT_TRUE(written.starts_with(testfix::kReportByteOrderMark));
    // With the checks and the mark removed, only the machine-dependent head and the fixed title
    // blocks remain.
    const std::string report = WithoutByteOrderMark(testfix::WithoutSupportChecks(written));
    // The head is matched loosely because the date, the system and the account differ between
    // machines. match_continuous anchors the match at the very start.
    const std::regex head("Test Data Report\r\nCreated on: on [A-Za-z]+ [A-Za-z]+ [0-9]{2}, [0-9]{4} at "
                          "[0-9]{2}:[0-9]{2}:[0-9]{2}\r\n\r\nOperating System:\r\nWindows [^\r]+\r\n\r\n"
                          "Windows Directory:\r\n[A-Z]:\\\\[^\r]*\r\n\r\nTest utility run from:\r\n[^\r]+\r\n\r\n"
                          "System data:\r\nProcessor type: [^\r]*\r\nSystem RAM: [^\r]+\r\nPage File Size: [^\r]+"
                          "\r\n\r\n\r\nWindows Account Name:\r\n[^\r]+\r\n\r\n"
                          "Registry permissions test:\r\nFULL PERMISSIONS\r\n\r\n");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(report, found, head, std::regex_constants::match_continuous)) << report;
    const std::string tail = testfix::ReportBytes(TitleSevenSimulatorBlocks(3));
    // Everything after the head must equal title 7's blocks with 3 files in its first folder.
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
    // Step count for title 22: position 1, then 3, then one folder, one gauge and the support
    // checks, 7 in all. Title 7's 14 adds two more folders, four more gauges and the loader list.
    EXPECT_EQ(SendMessageW(GetDlgItem(main, IDC_PROGRESS), PBM_GETPOS, 0, 0), 1 + 3 + 1 + 1 + 1);
    EXPECT_TRUE(ViewerOpened());
    // Each report ends with its support checks; the blocks before them keep their bytes.
    const std::string written = testfix::ReadBytes(ReportPath());
    EXPECT_EQ(testfix::SupportCheckSections(written).size(), 1u);
    const std::string report = testfix::WithoutSupportChecks(written);
    const std::string tail = "Software data for the Halvik J-5 Bressan\r\n"
                             "Files and Folders located in ../Aircraft\\HM J5:\r\n"
                             "Number of files:\t1\r\nNumber of folders:\t0\r\n\r\n"
                             "Gauge files found:\r\n..\\Gauges\\HMJ5.gau:\tFOUND\r\n";
    // This guard keeps the subtraction below from wrapping and substr from throwing on a report
    // shorter than the tail.
    ASSERT_GE(report.size(), tail.size());
    EXPECT_EQ(report.substr(report.size() - tail.size()), tail);
    // This report has no loader-list block at all.
    EXPECT_EQ(report.find("DLL.XML"), std::string::npos);
    UiDriver::Click(main, IDOK);
    EXPECT_TRUE(program.WaitForExit());
}

TEST_F(MainWindowFlow, RefusalsThenAnAcceptedTitle)
{
    // Each case gives a platform, a title refused on it with the exact text of the box, and a
    // title accepted on it.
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
        // A fresh driver per case, since each case starts and ends its own program run.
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
        // The refusal hides Start and clears the prompt that the accepted title showed just
        // before.
        EXPECT_FALSE(UiDriver::IsItemVisible(main, IDC_START));
        EXPECT_EQ(UiDriver::ItemText(main, IDC_START_TEXT), L"");
        // The box is dismissed before the next choice in the list.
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
    // Entry 0, "Select", returns the window to its opened state without showing a box.
    UiDriver::SelectListEntry(main, IDC_TITLE_LIST, 0);
    EXPECT_EQ(UiDriver::WaitForItemText(main, IDC_START_TEXT, L""), L"");
    // The pause gives any late box time to appear before the open dialogs are counted.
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
    // Both reports are appended to the same file in one run.
    for (int title : {4, 9}) {
        UiDriver::SelectListEntry(main, IDC_TITLE_LIST, title);
        ASSERT_EQ(UiDriver::WaitForItemText(main, IDC_START_TEXT, kPrompt), kPrompt);
        const std::wstring success = title == 4 ? L"Software Data report for the Vastrand Fennick successfully created."
                                                : L"Software Data report for the Drovian 62R V2 successfully created.";
        EXPECT_EQ(RunReport(main, success), success);
        EXPECT_TRUE(ViewerOpened());
    }
    // Each report ends with its support checks; the blocks before them keep their bytes.
    const std::string written = testfix::ReadBytes(ReportPath());
    EXPECT_EQ(testfix::SupportCheckSections(written).size(), 2u);
    EXPECT_TRUE(written.starts_with(testfix::kReportByteOrderMark));
    const std::string report = WithoutByteOrderMark(testfix::WithoutSupportChecks(written));
    // The separator followed by a heading marks where the second report starts. Finding it once
    // and never again proves the file holds exactly two reports.
    const std::string separator =
        "\r\n\r\n*********************************************************************\r\n\r\nTest Data Report\r\n";
    // rfind with position 0 checks that the text starts with the heading.
    ASSERT_EQ(report.rfind("Test Data Report\r\n", 0), 0u);
    const size_t second = report.find(separator);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(report.find(separator, second + 1), std::string::npos);
    EXPECT_NE(report.find("Software data for the Vastrand Fennick"), std::string::npos);
    EXPECT_GT(report.find("Software data for the Drovian 62R V2"), second);
    // SetUp deleted the loader list, so the second report ends with this sentence once the support
    // checks are removed.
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
    // A share mode of 0 opens the file exclusively, so the program's own open fails with a sharing
    // violation.
    HANDLE holder = CreateFileW(ReportPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    UiDriver::SelectListEntry(main, IDC_TITLE_LIST, 5);
    ASSERT_EQ(UiDriver::WaitForItemText(main, IDC_START_TEXT, kPrompt), kPrompt);
    UiDriver::Click(main, IDC_START);
    EXPECT_EQ(Answer(L"Tarvik"), L"Encountered a sharing violation while accessing " + ReportPath() + L".");
    EXPECT_EQ(UiDriver::WaitForItemText(main, IDC_START_TEXT, L""), L"");
    CloseHandle(holder);
    // The earlier contents are left exactly as they were.
    EXPECT_EQ(testfix::ReadBytes(ReportPath()), "earlier\r\n");
    // A viewer is started before the window shows the outcome: had one been, it would be there now.
    EXPECT_TRUE(program.StartedProcesses().empty()) << "no viewer for a report not written";

    // A folder now stands where the report file was, so opening it for writing is denied and the
    // program offers Documents instead.
    DeleteFileW(ReportPath().c_str());
    testfix::MakeFolders(ReportPath());
    UiDriver::SelectListEntry(main, IDC_TITLE_LIST, 5);
    ASSERT_EQ(UiDriver::WaitForItemText(main, IDC_START_TEXT, kPrompt), kPrompt);
    const std::wstring inDocuments = DocumentsReportPath();
    // The Documents report is removed first, so the PathExists check below shows whether the
    // program wrote it.
    DeleteFileW(inDocuments.c_str());
    UiDriver::Click(main, IDC_START);
    // IDNO declines the offer: nothing is written, and the window goes back to an empty start
    // line.
    EXPECT_EQ(Answer(L"Tarvik", IDNO),
              L"Access to " + ReportPath() + L" was denied.\n\nWrite the report to your Documents folder instead?");
    EXPECT_EQ(UiDriver::WaitForItemText(main, IDC_START_TEXT, L""), L"");
    EXPECT_FALSE(testfix::PathExists(inDocuments));
    EXPECT_FALSE(AnyReportOutcomeVisible(main));
    EXPECT_TRUE(program.IsRunning());
    UiDriver::Click(main, IDOK);
    EXPECT_TRUE(program.WaitForExit());
}

TEST_F(MainWindowFlow, FiftyThousandFilesWhileTheWindowKeepsAnswering)
{
    HWND main = OpenLargeTitleSeven(L"answering");
    ASSERT_TRUE(main);
    const std::wstring success = L"Software Data report for the Morvane Z-14 Serrin successfully created.";
    UiDriver::Click(main, IDC_START);
    RunWatch watch;
    // The watch ends at 100 s, or earlier when the bar is hidden.
    watch.Watch(main, 100000);
    ASSERT_TRUE(watch.started) << "the progress bar never showed";
    ASSERT_TRUE(watch.finished);
    std::printf("The window answered within %lu ms at worst over %d calls; the call at the end took %lu ms\n",
                watch.worstAnswerMs, watch.calls, watch.lastCallMs);
    // The worst answer time is printed and recorded as a property, so its value appears in the
    // test output.
    RecordProperty("worst_answer_ms", static_cast<int>(watch.worstAnswerMs));
    EXPECT_GT(watch.calls, 0) << "the run was too short to be watched";
    EXPECT_EQ(watch.timeoutsDuringRun, 0) << watch.timeoutsDuringRun << " of " << watch.calls
                                          << " calls timed out, worst answer " << watch.worstAnswerMs << " ms";
    EXPECT_EQ(watch.samplesWithControlsOn, 0) << "of " << watch.calls << " looks during the run";
    EXPECT_EQ(UiDriver::WaitForItemText(main, IDC_START_TEXT, success), success);

    // Afterwards as after any report: the bar hidden, the controls back, the report in the viewer.
    EXPECT_TRUE(WaitUntil([&] { return IsItemEnabled(main, IDC_TITLE_LIST); }));
    EXPECT_TRUE(IsItemEnabled(main, IDOK));
    EXPECT_TRUE(IsItemEnabled(main, IDC_START));
    EXPECT_FALSE(UiDriver::IsItemVisible(main, IDC_START));
    EXPECT_FALSE(UiDriver::IsItemVisible(main, IDC_PROGRESS));
    HWND bar = GetDlgItem(main, IDC_PROGRESS);
    // A bar at its high limit means every step of the run arrived.
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), SendMessageW(bar, PBM_GETRANGE, FALSE, 0)) << "every step arrived";
    EXPECT_TRUE(ViewerOpened());
    const std::string report = testfix::ReadBytes(ReportPath());
    // The file starts with the mark, then the expected text with its date filled in. Only a prefix
    // is compared, because the support checks follow.
    const std::string expected =
        testfix::kReportByteOrderMark + FillDate(TitleSevenReport(3 + kManyFiles), WithoutByteOrderMark(report));
    EXPECT_EQ(report.substr(0, expected.size()), expected);

    UiDriver::Click(main, IDOK);
    EXPECT_TRUE(program.WaitForExit());
}

TEST_F(MainWindowFlow, ClosedDuringALargeReportKeepsEveryWrittenByte)
{
    // The earlier contents must survive the close untouched.
    const std::string earlier = "An earlier report\r\n";
    testfix::WriteBytes(ReportPath(), earlier);
    HWND main = OpenLargeTitleSeven(L"closing");
    ASSERT_TRUE(main);
    UiDriver::Click(main, IDC_START);
    // Closed once the blocks before the title's folders are written, while the first folder's 50,000 files are
    // still to be counted: the close always comes during the run.
    int position = 0, last = 0;
    // Position 4 is 1 + 3, the steps before the title's folders, as in title 7's count of 14.
    ASSERT_TRUE(WaitUntil([&] {
        UiDriver::ProgressOf(main, IDC_PROGRESS, position, last);
        return position >= 4;
    })) << "the run never reached the title's folders";
    // A position below the high limit proves the run had not ended when the close came.
    ASSERT_LT(position, last) << "the run ended before the close";
    ASSERT_TRUE(UiDriver::CloseAndWaitUntilTaken(main));

    // The program is given 100 s to exit, since it must first stop in the middle of counting the
    // large folder.
    ASSERT_TRUE(program.WaitForExit(100000));
    EXPECT_EQ(program.ExitCode(), 0u) << "ended normally";
    EXPECT_TRUE(program.StartedProcesses().empty()) << "a closed window opens no viewer";

    // What was there stays, and what follows is the beginning of the report, ending with a whole block: the run
    // stopped before the count of the large folder was written.
    const std::string file = testfix::ReadBytes(ReportPath());
    ASSERT_EQ(file.substr(0, earlier.size()), earlier);
    const std::string separator =
        "\r\n\r\n*********************************************************************\r\n\r\n";
    const std::string appended = file.substr(earlier.size());
    // min keeps substr from throwing when the appended part is shorter than the separator. The
    // assertions that follow reject that case.
    const std::string reportPart = appended.substr(std::min(separator.size(), appended.size()));
    const std::string expected = separator + FillDate(TitleSevenReport(3 + kManyFiles), reportPart);
    // The appended part must be longer than the separator and shorter than a whole report, and it
    // must match the expected text up to its own length.
    ASSERT_GT(appended.size(), separator.size()) << "the blocks before the close are kept";
    ASSERT_LT(appended.size(), expected.size()) << "the run stopped early";
    EXPECT_EQ(appended, expected.substr(0, appended.size()));
    // The count of the first folder was never written.
    EXPECT_EQ(appended.find("Number of files:"), std::string::npos) << appended;
    // The cut falls between blocks, so the last bytes are a line end.
    EXPECT_EQ(appended.substr(appended.size() - 2), "\r\n") << "every block ends with a line end";
}

TEST_F(MainWindowFlow, AboutBoxAndTheWaysOut)
{
    HWND main = OpenMainWindow(10);
    ASSERT_TRUE(main);
    UiDriver::PostSysCommand(main, IDM_ABOUTBOX);
    HWND about = program.WaitForDialog(L"About Tarvik");
    ASSERT_TRUE(about);
    UiDriver::Click(about, IDOK);
    EXPECT_TRUE(UiDriver::WaitUntilClosed(about));
    EXPECT_TRUE(program.IsRunning());
    UiDriver::Click(main, IDOK);
    EXPECT_TRUE(program.WaitForExit());

    // The two ways out are Esc and closing the window.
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

TEST_F(MainWindowFlow, AfterStartThePathTheProblemsAndACopyOfEachReport)
{
    HWND main = OpenMainWindow(10);
    ASSERT_TRUE(main);
    ExpectOpenedState(main);
    const struct {
        int title;
        const wchar_t* success;
    } reports[] = {{4, L"Software Data report for the Vastrand Fennick successfully created."},
                   {9, L"Software Data report for the Drovian 62R V2 successfully created."}};
    for (const auto& report : reports) {
        SCOPED_TRACE(report.title);
        UiDriver::SelectListEntry(main, IDC_TITLE_LIST, report.title);
        ASSERT_EQ(UiDriver::WaitForItemText(main, IDC_START_TEXT, kPrompt), kPrompt);
        // Choosing a title hides the outcome of the previous report.
        EXPECT_FALSE(AnyReportOutcomeVisible(main)) << "a chosen title takes the last outcome away";
        EXPECT_EQ(RunReport(main, report.success), report.success);
        EXPECT_TRUE(ViewerOpened());
        ExpectReportOutcome(main, ReportPath());
    }

    // A refused title returns the window to its opened state, and so does "Select".
    UiDriver::SelectListEntry(main, IDC_TITLE_LIST, 13);
    // Title 13 is refused on this platform, which also takes the outcome away.
    EXPECT_NE(Answer(L"Data Test").find(L"Test Cannot continue."), std::wstring::npos);
    EXPECT_FALSE(AnyReportOutcomeVisible(main));
    UiDriver::SelectListEntry(main, IDC_TITLE_LIST, 4);
    ASSERT_EQ(UiDriver::WaitForItemText(main, IDC_START_TEXT, kPrompt), kPrompt);
    UiDriver::SelectListEntry(main, IDC_TITLE_LIST, 0);
    EXPECT_EQ(UiDriver::WaitForItemText(main, IDC_START_TEXT, L""), L"");
    ExpectOpenedState(main);
    UiDriver::Click(main, IDOK);
    EXPECT_TRUE(program.WaitForExit());
}

// A report file that Notepad saved as "Unicode" after the customer added a note gets the next report in
// UTF-16 too, in the file's byte order, and "Copy report" reads it back from there.
TEST_F(MainWindowFlow, ReportAppendedToAFileNotepadSavedAsUnicode)
{
    // The earlier file holds a little-endian mark and UTF-16 text with letters outside ASCII;
    // false asks for little-endian, the same flag AsUtf8 uses.
    const std::string earlier =
        "\xFF\xFE" +
        testfix::Utf16ReportBytes(L"Test Data Report\nNote from the customer: \u0141\u00f3d\u017a\n", false);
    testfix::WriteBytes(ReportPath(), earlier);
    HWND main = OpenMainWindow(10);
    ASSERT_TRUE(main);
    ASSERT_TRUE(ReportOnTheFennick(main));
    const std::string written = testfix::ReadBytes(ReportPath());
    ASSERT_EQ(written.substr(0, earlier.size()), earlier);
    // An even size shows the new report was appended in two-byte units.
    EXPECT_EQ(written.size() % 2, 0u);
    // The separator follows the note right after its last letter, all in UTF-16.
    EXPECT_NE(Widened(AsUtf8(written))
                  .find(L"\u017a\r\n\r\n\r\n*********************************************************************"
                        L"\r\n\r\nTest Data Report\r\n"),
              std::wstring::npos);
    // ExpectReportOutcome reads the file through AsUtf8, so the count and the clipboard check work
    // on this UTF-16 file.
    ExpectReportOutcome(main, ReportPath());
    UiDriver::Click(main, IDOK);
    EXPECT_TRUE(program.WaitForExit());
}

TEST_F(MainWindowFlow, OpenFolderStartsTheFileManager)
{
    HWND main = OpenMainWindow(10);
    ASSERT_TRUE(main);
    ASSERT_TRUE(ReportOnTheFennick(main));

    UiDriver::Click(main, IDC_OPEN_FOLDER);
    // Matching by process id against the processes the program started keeps a file manager that
    // was already running from counting.
    EXPECT_TRUE(WaitUntil(
        [&] {
            const std::set<DWORD> explorers = ProcessesNamed(L"explorer.exe");
            for (DWORD id : program.StartedProcesses()) {
                if (explorers.count(id))
                    return true;
            }
            return false;
        },
        UiDriver::kPatientMs))
        << "no file manager started";
    // The file manager may hand the folder on to a process of its own; a survivor would hold the test's
    // output open.
    EXPECT_TRUE(program.EndStartedProcesses()) << "a file manager outlived the test";
    // A single open dialog means no error box appeared.
    EXPECT_EQ(program.OpenDialogs().size(), 1u) << "no error box";
    UiDriver::Click(main, IDOK);
    EXPECT_TRUE(program.WaitForExit());
}

TEST_F(MainWindowFlow, DeniedWorkingFolderWritesToDocumentsWhenAsked)
{
    HWND main = OpenMainWindow(10);
    ASSERT_TRUE(main);
    const std::wstring inDocuments = DocumentsReportPath();
    DeleteFileW(inDocuments.c_str());
    // A folder in place of the report file makes the write be denied.
    testfix::MakeFolders(ReportPath());
    UiDriver::SelectListEntry(main, IDC_TITLE_LIST, 5);
    ASSERT_EQ(UiDriver::WaitForItemText(main, IDC_START_TEXT, kPrompt), kPrompt);
    UiDriver::Click(main, IDC_START);
    // IDYES accepts, so the report goes to the Documents folder.
    EXPECT_EQ(Answer(L"Tarvik", IDYES),
              L"Access to " + ReportPath() + L" was denied.\n\nWrite the report to your Documents folder instead?");
    // Only the end of the success line is matched, since the line names the title.
    EXPECT_TRUE(WaitUntil(
        [&] { return UiDriver::ItemText(main, IDC_START_TEXT).find(L"successfully created.") != std::wstring::npos; },
        UiDriver::kPatientMs))
        << testfix::Narrow(UiDriver::ItemText(main, IDC_START_TEXT));
    HWND viewer = program.WaitForViewer();
    EXPECT_TRUE(viewer);
    if (viewer)
        EndProcessOf(viewer);
    EXPECT_TRUE(testfix::PathExists(inDocuments));
    // The outcome controls show the Documents path, and the copy comes from that file.
    ExpectReportOutcome(main, inDocuments);
    EXPECT_TRUE(testfix::PathExists(ReportPath())) << "the folder in the way is left alone";
    UiDriver::Click(main, IDOK);
    EXPECT_TRUE(program.WaitForExit());
    // The Documents report lies outside the test's folders, so it is removed here.
    DeleteFileW(inDocuments.c_str());
}
