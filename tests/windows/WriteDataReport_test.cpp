#include "tests/windows/WineFixture.h"
#include "core/Paths.h"
#include "probes/loaderlists/LoaderListFiles.h"
#include "probes/SystemProbes.h"
#include "ui/TarvikDlg.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <regex>

namespace {
// A sample FSX-family installation: two folders of title 4's shape and one of its gauges.
std::wstring MakeSimulator(const wchar_t* name = L"sim")
{
    const std::wstring root = testfix::MakeScratchFolder(name);
    testfix::WriteBytes(root + L"\\Display.cfg", "[Display]\r\n");
    const std::wstring aircraft = root + L"\\SimObjects\\Airplanes\\HM Fennick";
    testfix::WriteBytes(aircraft + L"\\aircraft.cfg", "x");
    testfix::WriteBytes(aircraft + L"\\panel\\FennickPanel.dll", "x");
    testfix::WriteBytes(aircraft + L"\\panel\\panel.cfg", "x");
    testfix::WriteBytes(aircraft + L"\\fx\\smoke.fx", "x");
    testfix::WriteBytes(root + L"\\Aircraft\\HM J5\\model\\j5.mdl", "x");
    testfix::WriteBytes(root + L"\\Gauges\\HMJ5.gau", "x");
    return root;
}

// The main window's state as start-up and a title selection leave it, with a real progress bar.
class ReportWindow {
public:
    ReportWindow(int platform, const std::wstring& root)
    {
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
        InitCommonControlsEx(&controls);
        m_bar = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_POPUP, 0, 0, 100, 10, nullptr, nullptr, nullptr, nullptr);
        dialog.m_ctlProgress.Attach(m_bar);
        dialog.m_ctlProgress.SetRange(0, 1000);
        dialog.m_ctlProgress.SetStep(1);
        dialog.m_ctlProgress.SetPos(0);
        dialog.m_nPlatform = platform;
        dialog.m_strSimPath = root;
        if (platform == 9) {
            dialog.m_strSimName = L"Microsoft Flight Simulator 2004";
            dialog.m_nTitle = 22;
            dialog.m_vecFolders = {L"Aircraft\\HM J5"};
            dialog.m_vecFiles = {L"Gauges\\HMJ5.gau"};
        } else {
            dialog.m_strSimName = L"Microsoft Flight Simulator X";
            dialog.m_nTitle = 4;
            dialog.m_vecFolders = {L"SimObjects\\Airplanes\\HM Fennick", L"SimObjects\\Airplanes\\Missing"};
            dialog.m_vecFiles = {L"SimObjects\\Airplanes\\HM Fennick\\panel\\FennickPanel.dll",
                                 L"SimObjects\\Airplanes\\HM Fennick\\panel\\HMFennick.CAB"};
        }
        dialog.m_nFolderCount = static_cast<int>(dialog.m_vecFolders.size());
        dialog.m_nFileCount = static_cast<int>(dialog.m_vecFiles.size());
    }
    ~ReportWindow() { DestroyWindow(m_bar); }
    int Steps() const { return dialog.m_ctlProgress.GetPos(); }

    CTarvikDlg dialog;

private:
    HWND m_bar;
};

std::wstring ProgramFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return FolderOfPath(path);
}

// The report this machine should produce, with the date line left to a pattern.
std::wstring ExpectedText(const ReportWindow& window, bool separator, const std::wstring& loaderList)
{
    const CTarvikDlg& d = window.dialog;
    std::wstring text =
        separator ? L"\n\n*********************************************************************\n\n" : L"";
    text += L"Test Data Report\nCreated on: {DATE}\n\n";
    text += L"Operating System:\n" + GetWindowsVersionName() + L"\n\n";
    text += L"Windows Directory:\n" + GetWindowsDirectoryText() + L"\n\n";
    text += L"Test utility run from:\n" + ProgramFolder() + L"\n\n";
    text += L"System data:\n" + GetSystemDataText() + L"\n\n";
    text += L"Windows Account Name:\n" + GetWindowsAccountName() + L"\n\n";
    text += L"Registry permissions test:\nFULL PERMISSIONS\n\n";
    text += L"Simulator Platform:\n" + d.m_strSimName + L"\n\nSimulator Directory:\n" + d.m_strSimPath + L"\n\n";
    text +=
        L"Owner of " + d.m_strSimName + L" directory: " + GetFileOwnerName(d.m_strSimPath + L"\\Display.cfg") + L"\n";
    text += L"\n\n------------------------\n\n";
    if (d.m_nPlatform == 9) {
        text += L"Software data for the Halvik J-5 Bressan\n"
                L"Files and Folders located in ../Aircraft\\HM J5:\n"
                L"Number of files:\t1\nNumber of folders:\t1\n\n"
                L"Gauge files found:\n"
                L"..\\Gauges\\HMJ5.gau:\tFOUND\n";
    } else {
        text += L"Software data for the Vastrand Fennick\n"
                L"Files and Folders located in ../SimObjects\\Airplanes\\HM Fennick:\n"
                L"Number of files:\t4\nNumber of folders:\t2\n\n"
                L"Files and Folders located in ../SimObjects\\Airplanes\\Missing:\n"
                L"Number of files:\t0\nNumber of folders:\t0\n\n"
                L"Gauge files found:\n"
                L"..\\SimObjects\\Airplanes\\HM Fennick\\panel\\FennickPanel.dll:\tFOUND\n"
                L"..\\SimObjects\\Airplanes\\HM Fennick\\panel\\HMFennick.CAB:\tNOT FOUND\n";
        text += L"\n\n" + loaderList;
    }
    return text;
}

// The same in a new file: UTF-8, and a report that begins its file begins it with the byte-order mark.
std::string ExpectedReport(const ReportWindow& window, bool separator, const std::wstring& loaderList)
{
    return (separator ? "" : testfix::kReportByteOrderMark) +
           testfix::ReportBytes(ExpectedText(window, separator, loaderList));
}

// The bytes of an earlier version's 8-bit report for a text: a character above U+00FF by its number.
std::string EightBitReportBytes(const std::wstring& text)
{
    std::string bytes;
    for (wchar_t c : text) {
        if (c == L'\n') {
            bytes += "\r\n";
        } else if (c <= 0xFF) {
            bytes += static_cast<char>(c);
        } else {
            char mark[16];
            snprintf(mark, sizeof mark, "<U+%04X>", static_cast<unsigned>(c));
            bytes += mark;
        }
    }
    return bytes;
}

// Puts the date pattern's match back into the expected text. The support checks that end each report
// are the checks' own tests' business; everything before them must be exactly as expected.
void ExpectReport(const std::string& written, const std::string& expected)
{
    const std::vector<std::string> sections = testfix::SupportCheckSections(written);
    ASSERT_EQ(sections.size(), 1u) << "each report ends with its support checks";
    EXPECT_NE(sections[0].find("\r\nProblems found: "), std::string::npos);
    const std::string actual = testfix::WithoutSupportChecks(written);
    static const std::regex date(
        "on (Sunday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday) (January|February|March|April|May|June|July|"
        "August|September|October|November|December) [0-3][0-9], [0-9]{4} at [0-2][0-9]:[0-5][0-9]:[0-5][0-9]");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(actual, found, date)) << actual;
    std::string filled = expected;
    filled.replace(filled.find("{DATE}"), 6, found.str());
    EXPECT_EQ(actual, filled);
}

class WriteDataReportTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_loaderList = GetAppDataFolder() + L"\\Microsoft\\FSX\\dll.xml";
        DeleteFileW(m_loaderList.c_str());
        m_work = testfix::MakeScratchFolder(L"report");
    }
    void TearDown() override { DeleteFileW(m_loaderList.c_str()); }

    std::wstring m_loaderList;
    std::wstring m_work;
};
} // namespace

TEST_F(WriteDataReportTest, FsxReportNewThenAppended)
{
    const std::wstring root = MakeSimulator();
    testfix::WriteBytes(m_loaderList, "<SimBase.Document>\r\n  <Launch.Addon>\r\n</SimBase.Document>\r\n");
    testfix::CurrentFolder inside(m_work);
    testfix::MessageBoxWatcher boxes;
    const std::wstring loaderList = L"\nPath to dll.xml file: " + m_loaderList +
                                    L"\nCONTENTS OF DLL.XML----------------------------------\n\n"
                                    L"<SimBase.Document>\n  <Launch.Addon>\n</SimBase.Document>\n"
                                    L"\nEND CONTENTS OF DLL.XML\n\n";

    ReportWindow first(10, root);
    ASSERT_TRUE(first.dialog.WriteDataReport());
    const std::string firstReport = testfix::ReadBytes(m_work + L"\\DataReport.txt");
    ExpectReport(firstReport, ExpectedReport(first, false, loaderList));
    EXPECT_EQ(first.Steps(), 3 + 2 + 2 + 1 + 1);
    EXPECT_EQ(first.dialog.m_strAppDir, ProgramFolder());

    ReportWindow second(10, root + L"\\");
    ASSERT_TRUE(second.dialog.WriteDataReport());
    const std::string both = testfix::ReadBytes(m_work + L"\\DataReport.txt");
    ASSERT_EQ(both.substr(0, firstReport.size()), firstReport);
    ExpectReport(both.substr(firstReport.size()), ExpectedReport(second, true, loaderList));
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(WriteDataReportTest, FsxWithoutLoaderList)
{
    const std::wstring root = MakeSimulator();
    testfix::CurrentFolder inside(m_work);
    ReportWindow window(10, root);
    ASSERT_TRUE(window.dialog.WriteDataReport());
    const std::string report = testfix::ReadBytes(m_work + L"\\DataReport.txt");
    ExpectReport(report, ExpectedReport(window, false,
                                        L"\nCONTENTS OF DLL.XML----------------------------------\n\n"
                                        L"Unable to locate dll.xml file in its normal location."));
}

TEST_F(WriteDataReportTest, Fs2004HasNoLoaderList)
{
    const std::wstring root = MakeSimulator();
    testfix::WriteBytes(m_loaderList, "<never read/>\r\n");
    testfix::CurrentFolder inside(m_work);
    ReportWindow window(9, root);
    ASSERT_TRUE(window.dialog.WriteDataReport());
    ExpectReport(testfix::ReadBytes(m_work + L"\\DataReport.txt"), ExpectedReport(window, false, L""));
    EXPECT_EQ(window.Steps(), 3 + 1 + 1 + 1);
}

TEST_F(WriteDataReportTest, ReportThatCannotBeWritten)
{
    const std::wstring root = MakeSimulator();
    testfix::CurrentFolder inside(m_work);
    const std::wstring report = m_work + L"\\DataReport.txt";

    testfix::MakeFolders(report);
    {
        testfix::MessageBoxWatcher boxes;
        ReportWindow window(10, root);
        EXPECT_FALSE(window.dialog.WriteDataReport());
        Sleep(200);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, L"Access to " + report + L" was denied.");
        EXPECT_EQ(window.Steps(), 0);
    }
    RemoveDirectoryW(report.c_str());

    testfix::WriteBytes(report, "kept\r\n");
    HANDLE holder = CreateFileW(report.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    {
        testfix::MessageBoxWatcher boxes;
        ReportWindow window(10, root);
        EXPECT_FALSE(window.dialog.WriteDataReport());
        Sleep(200);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, L"Encountered a sharing violation while accessing " + report + L".");
    }
    CloseHandle(holder);
    EXPECT_EQ(testfix::ReadBytes(report), "kept\r\n");
}

// A report that cannot write its first byte leaves no file, so the next one starts without a separator.
TEST_F(WriteDataReportTest, FullDiskLeavesNoFileForTheNextReport)
{
    const std::wstring root = MakeSimulator();
    testfix::FullDiskFolder disk;
    if (!disk.Ready())
        GTEST_SKIP() << "no small file system could be mounted (needs root on the Linux side)";
    const std::wstring report = disk.Path() + L"\\DataReport.txt";
    testfix::CurrentFolder inside(disk.Path());
    {
        testfix::MessageBoxWatcher boxes;
        ReportWindow window(10, root);
        EXPECT_FALSE(window.dialog.WriteDataReport());
        Sleep(200);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, L"Disk full while accessing " + report + L".");
        EXPECT_FALSE(testfix::PathExists(report));
    }
    ASSERT_TRUE(DeleteFileW((disk.Path() + L"\\filler").c_str()));
    ReportWindow window(10, root);
    ASSERT_TRUE(window.dialog.WriteDataReport());
    const std::wstring noLoaderList = L"\nCONTENTS OF DLL.XML----------------------------------\n\n"
                                      L"Unable to locate dll.xml file in its normal location.";
    ExpectReport(testfix::ReadBytes(report), ExpectedReport(window, false, noLoaderList));
    DeleteFileW(report.c_str());
}

// The system's text for a missing Display.cfg ends the owner line like any other text.
TEST_F(WriteDataReportTest, MissingDisplayCfgGivesOneLineEnd)
{
    const std::wstring root = MakeSimulator();
    ASSERT_TRUE(DeleteFileW((root + L"\\Display.cfg").c_str()));
    testfix::CurrentFolder inside(m_work);
    ReportWindow window(9, root);
    ASSERT_TRUE(window.dialog.WriteDataReport());
    const std::string report = testfix::ReadBytes(m_work + L"\\DataReport.txt");
    ExpectReport(report, ExpectedReport(window, false, L""));
    const std::string owner = "directory: Failed with error 2: ";
    const size_t line = report.find(owner);
    ASSERT_NE(line, std::string::npos) << report;
    const size_t end = report.find('\n', line);
    EXPECT_GT(end, line + owner.size() + 1);
    EXPECT_NE(report[end - 2], '\r') << report.substr(line, end - line);
    EXPECT_EQ(report.find("\r\r"), std::string::npos);
}

// A simulator folder and a loader list that Latin-1 cannot write read right in a new report and in each
// kind of file a report is appended to: in its own encoding, and in an earlier version's 8-bit file each
// character it cannot hold by its number.
TEST_F(WriteDataReportTest, NamesOutsideLatin1InEveryKindOfFile)
{
    const std::wstring root = MakeSimulator(L"sim \u00e9 \u0141 \u0414 \u65e5");
    testfix::WriteBytes(m_loaderList, "\xEF\xBB\xBF<SimBase.Document>\r\n  <Name>\xc3\xa9 \xc5\x81 \xd0\x94 "
                                      "\xe6\x97\xa5</Name>\r\n</SimBase.Document>\r\n");
    testfix::CurrentFolder inside(m_work);
    testfix::MessageBoxWatcher boxes;
    const std::wstring loaderList = L"\nPath to dll.xml file: " + m_loaderList +
                                    L"\nCONTENTS OF DLL.XML----------------------------------\n\n"
                                    L"<SimBase.Document>\n  <Name>\u00e9 \u0141 \u0414 \u65e5</Name>\n"
                                    L"</SimBase.Document>\n\nEND CONTENTS OF DLL.XML\n\n";
    const std::wstring report = m_work + L"\\DataReport.txt";

    ReportWindow fresh(10, root);
    ASSERT_TRUE(fresh.dialog.WriteDataReport());
    ExpectReport(testfix::ReadBytes(report), ExpectedReport(fresh, false, loaderList));

    enum class Kind { Utf8, Utf16LittleEndian, Utf16BigEndian, EightBit };
    const struct {
        const char* name;
        std::string earlier;
        Kind kind;
    } files[] = {
        {"UTF-8 without a mark", "earlier \xc5\x81\r\n", Kind::Utf8},
        {"UTF-16 LE", "\xFF\xFE" + testfix::Utf16ReportBytes(L"earlier \u0141\n", false), Kind::Utf16LittleEndian},
        {"UTF-16 BE", "\xFE\xFF" + testfix::Utf16ReportBytes(L"earlier \u0141\n", true), Kind::Utf16BigEndian},
        {"8-bit", "earlier caf\xe9\r\n", Kind::EightBit},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        testfix::WriteBytes(report, file.earlier);
        ReportWindow appended(10, root);
        ASSERT_TRUE(appended.dialog.WriteDataReport());
        const std::string both = testfix::ReadBytes(report);
        ASSERT_EQ(both.substr(0, file.earlier.size()), file.earlier);
        const std::string added = both.substr(file.earlier.size());
        const std::wstring expected = ExpectedText(appended, true, loaderList);
        switch (file.kind) {
        case Kind::Utf8:
            ExpectReport(added, testfix::ReportBytes(expected));
            break;
        case Kind::Utf16LittleEndian:
        case Kind::Utf16BigEndian: {
            // Held to the UTF-8 report's bytes through Windows' converter, which keeps every unit.
            const bool bigEndian = file.kind == Kind::Utf16BigEndian;
            ASSERT_EQ(added.size() % 2, 0u);
            ExpectReport(testfix::Utf16BytesAsUtf8(added, bigEndian), testfix::ReportBytes(expected));
            break;
        }
        case Kind::EightBit:
            ExpectReport(added, EightBitReportBytes(expected));
            break;
        }
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}
