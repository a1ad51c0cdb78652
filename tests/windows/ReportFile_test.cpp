#include "tests/windows/WineFixture.h"
#include "report/ReportFile.h"

#include <gtest/gtest.h>

using testfix::MessageBoxWatcher;

namespace {
std::wstring FullReportPath(const std::wstring& folder)
{
    return folder + L"\\DataReport.txt";
}
} // namespace

TEST(AppendToReport, CreatesThenAppendsWithoutSeparator)
{
    const std::wstring folder = testfix::MakeScratchFolder(L"append");
    testfix::CurrentFolder inside(folder);
    MessageBoxWatcher boxes;

    // A new file is UTF-8 behind a byte-order mark; ASCII text is the same bytes as ever after it.
    ASSERT_TRUE(AppendToReport(L"The simulator may be missing some files. Reinstallation is recommended.\n\n"));
    EXPECT_EQ(testfix::ReadBytes(FullReportPath(folder)),
              "\xEF\xBB\xBFThe simulator may be missing some files. Reinstallation is recommended.\r\n\r\n");

    ASSERT_TRUE(AppendToReport(L"second\n"));
    EXPECT_EQ(testfix::ReadBytes(FullReportPath(folder)),
              "\xEF\xBB\xBFThe simulator may be missing some files. Reinstallation is recommended.\r\n\r\nsecond\r\n");
    EXPECT_TRUE(boxes.Boxes().empty());
}

// An existing file is appended to in the encoding it is in, and no byte of what it holds changes. Appended
// after its last byte, even where that is not a line end.
TEST(AppendToReport, KeepsTheEncodingOfTheFileThere)
{
    const std::wstring folder = testfix::MakeScratchFolder(L"encodings");
    testfix::CurrentFolder inside(folder);
    MessageBoxWatcher boxes;
    const std::wstring names = L"A\u00e9 \u0141 \u0414 \u65e5 \U0001F600Z\n";
    const std::string utf8Names = "A\xc3\xa9 \xc5\x81 \xd0\x94 \xe6\x97\xa5 \xf0\x9f\x98\x80Z\r\n";
    const std::string utf16Earlier = testfix::Utf16ReportBytes(L"earlier \u0141\n", false);
    const std::string utf16BigEarlier = testfix::Utf16ReportBytes(L"earlier \u0141\n", true);
    const struct {
        const char* name;
        bool exists;
        std::string before;
        std::string after;
    } cases[] = {
        {"missing", false, "", "\xEF\xBB\xBF" + utf8Names},
        {"empty", true, "", "\xEF\xBB\xBF" + utf8Names},
        {"UTF-8", true, "\xEF\xBB\xBF\xc5\x81" "earlier", "\xEF\xBB\xBF\xc5\x81" "earlier" + utf8Names},
        {"UTF-8 without a mark, as Notepad saves it", true, "earlier \xc5\x81\r\n",
         "earlier \xc5\x81\r\n" + utf8Names},
        {"ASCII without a mark", true, "earlier\r\n", "earlier\r\n" + utf8Names},
        {"UTF-16 LE, Notepad's Unicode", true, "\xFF\xFE" + utf16Earlier,
         "\xFF\xFE" + utf16Earlier + testfix::Utf16ReportBytes(names, false)},
        {"UTF-16 BE", true, "\xFE\xFF" + utf16BigEarlier,
         "\xFE\xFF" + utf16BigEarlier + testfix::Utf16ReportBytes(names, true)},
        {"UTF-16 LE cut in a unit", true, "\xFF\xFE" "e",
         std::string("\xFF\xFE" "e\0", 4) + testfix::Utf16ReportBytes(names, false)},
        {"8-bit, an earlier version's", true, "earlier caf\xe9",
         "earlier caf\xe9" "A\xe9 <U+0141> <U+0414> <U+65E5> <U+1F600>Z\r\n"},
        {"8-bit after UTF-8", true, "caf\xc3\xa9 caf\xe9",
         "caf\xc3\xa9 caf\xe9" "A\xe9 <U+0141> <U+0414> <U+65E5> <U+1F600>Z\r\n"},
        {"8-bit, starting like a mark", true, "\xEF\xBBx",
         "\xEF\xBBxA\xe9 <U+0141> <U+0414> <U+65E5> <U+1F600>Z\r\n"},
    };
    for (const auto& c : cases) {
        DeleteFileW(FullReportPath(folder).c_str());
        if (c.exists)
            testfix::WriteBytes(FullReportPath(folder), c.before);
        ASSERT_TRUE(AppendToReport(names)) << c.name;
        EXPECT_EQ(testfix::ReadBytes(FullReportPath(folder)), c.after) << c.name;
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

// Whether a file is UTF-8 may rest on its last byte: the whole file is read, past the block of any one read.
TEST(AppendToReport, AByteThatIsNotUtf8FarIntoTheFile)
{
    const std::wstring folder = testfix::MakeScratchFolder(L"longfile");
    testfix::CurrentFolder inside(folder);
    MessageBoxWatcher boxes;
    const std::string long8Bit = std::string(200000, 'x') + "\xc5\x81 caf\xe9";
    const std::string longUtf8 = std::string(200000, 'x') + "\xc5\x81 caf\xc3\xa9";
    testfix::WriteBytes(FullReportPath(folder), long8Bit);
    ASSERT_TRUE(AppendToReport(L"\u0141\n"));
    EXPECT_EQ(testfix::ReadBytes(FullReportPath(folder)), long8Bit + "<U+0141>\r\n");
    testfix::WriteBytes(FullReportPath(folder), longUtf8);
    ASSERT_TRUE(AppendToReport(L"\u0141\n"));
    EXPECT_EQ(testfix::ReadBytes(FullReportPath(folder)), longUtf8 + "\xc5\x81\r\n");
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(AppendToReport, FileHeldOpenElsewhereIsLeftAsItWas)
{
    const std::wstring folder = testfix::MakeScratchFolder(L"locked");
    testfix::CurrentFolder inside(folder);
    testfix::WriteBytes(FullReportPath(folder), "earlier report\r\n");
    HANDLE holder = CreateFileW(FullReportPath(folder).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    {
        MessageBoxWatcher boxes;
        EXPECT_FALSE(AppendToReport(L"note\n"));
        Sleep(200);
        const auto shown = boxes.Boxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, L"windows_tests"); // the program file's own name
        EXPECT_EQ(shown[0].text, L"Encountered a sharing violation while accessing " + FullReportPath(folder) + L".");
    }
    CloseHandle(holder);
    EXPECT_EQ(testfix::ReadBytes(FullReportPath(folder)), "earlier report\r\n");
}

TEST(AppendToReport, FolderOfTheSameNameIsAccessDenied)
{
    const std::wstring folder = testfix::MakeScratchFolder(L"denied");
    testfix::CurrentFolder inside(folder);
    testfix::MakeFolders(FullReportPath(folder));
    MessageBoxWatcher boxes;
    EXPECT_FALSE(AppendToReport(L"note\n"));
    Sleep(200);
    const auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, L"Access to " + FullReportPath(folder) + L" was denied.");
    EXPECT_TRUE(GetFileAttributesW(FullReportPath(folder).c_str()) & FILE_ATTRIBUTE_DIRECTORY);
}

// A failed write names its own cause; only a full disk, or a write that takes no byte, is "Disk full".
TEST(ReportFile, WriteFailureCauses)
{
    const struct {
        bool succeeded;
        DWORD written;
        DWORD error;
        FileErrorCause expected;
    } cases[] = {
        {true, 0, ERROR_SUCCESS, FileErrorCause::DiskFull},
        {false, 0, ERROR_DISK_FULL, FileErrorCause::DiskFull},
        {false, 0, ERROR_HANDLE_DISK_FULL, FileErrorCause::DiskFull},
        {false, 0, ERROR_ACCESS_DENIED, FileErrorCause::AccessDenied},
        {false, 0, ERROR_INVALID_HANDLE, FileErrorCause::InvalidFile},
        {false, 0, ERROR_LOCK_VIOLATION, FileErrorCause::LockViolation},
        {false, 512, ERROR_WRITE_FAULT, FileErrorCause::HardIO},
        {false, 0, ERROR_NETNAME_DELETED, FileErrorCause::Generic},
        {false, 0, ERROR_SUCCESS, FileErrorCause::Generic},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WriteFailureCause(c.succeeded, c.written, c.error), c.expected)
            << c.succeeded << " " << c.written << " " << c.error;
}

// On a full disk a report created by this run is removed again, since nothing reached it; one that was
// there stays, even empty.
TEST(AppendToReport, FullDiskLeavesNoNewFile)
{
    testfix::FullDiskFolder disk;
    if (!disk.Ready())
        GTEST_SKIP() << "no small file system could be mounted (needs root on the Linux side)";
    const std::wstring report = FullReportPath(disk.Path());
    {
        testfix::CurrentFolder inside(disk.Path());
        MessageBoxWatcher boxes;
        EXPECT_FALSE(AppendToReport(L"note\n"));
        Sleep(200);
        const auto shown = boxes.Boxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, L"Disk full while accessing " + report + L".");
        EXPECT_FALSE(testfix::PathExists(report));

        testfix::WriteBytes(report, "");
        EXPECT_FALSE(AppendToReport(L"note\n"));
        Sleep(200);
        EXPECT_EQ(boxes.Boxes().size(), 2u);
        EXPECT_TRUE(testfix::PathExists(report));
        EXPECT_EQ(testfix::ReadBytes(report), "");
        DeleteFileW(report.c_str());
    }
}

// A report given up before its first byte (the user stopped it) leaves no file that this run created;
// a file that was there stays, and so does one that got a block.
TEST(ReportFile, GivenUpBeforeTheFirstByte)
{
    const std::wstring folder = testfix::MakeScratchFolder(L"givenup");
    const std::wstring report = FullReportPath(folder);
    testfix::CurrentFolder inside(folder);
    MessageBoxWatcher boxes;
    bool existed = true;
    {
        ReportFile file;
        ASSERT_TRUE(file.Open(existed));
        EXPECT_FALSE(existed);
        EXPECT_TRUE(testfix::PathExists(report));
    }
    EXPECT_FALSE(testfix::PathExists(report));

    testfix::WriteBytes(report, "");
    {
        ReportFile file;
        ASSERT_TRUE(file.Open(existed));
        EXPECT_TRUE(existed);
    }
    EXPECT_TRUE(testfix::PathExists(report));
    ASSERT_TRUE(DeleteFileW(report.c_str()));

    {
        ReportFile file;
        ASSERT_TRUE(file.Open(existed));
        ASSERT_TRUE(file.Write(L"first block\n"));
    }
    EXPECT_EQ(testfix::ReadBytes(report), "\xEF\xBB\xBF" "first block\r\n");
    EXPECT_TRUE(boxes.Boxes().empty());
}
