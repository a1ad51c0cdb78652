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

// An existing file keeps the encoding it was begun in, and no byte of what it holds changes. Appended after
// its last byte, even where that is not a line end.
TEST(AppendToReport, KeepsTheEncodingOfTheFileThere)
{
    const std::wstring folder = testfix::MakeScratchFolder(L"encodings");
    testfix::CurrentFolder inside(folder);
    MessageBoxWatcher boxes;
    const std::wstring names = L"A\u00e9 \u0141 \u0414 \u65e5Z\n";
    const struct {
        const char* name;
        const char* before;
        std::string after;
    } cases[] = {
        {"missing", nullptr, "\xEF\xBB\xBF" "A\xc3\xa9 \xc5\x81 \xd0\x94 \xe6\x97\xa5Z\r\n"},
        {"empty", "", "\xEF\xBB\xBF" "A\xc3\xa9 \xc5\x81 \xd0\x94 \xe6\x97\xa5Z\r\n"},
        {"UTF-8", "\xEF\xBB\xBF\xc5\x81" "earlier",
         "\xEF\xBB\xBF\xc5\x81" "earlierA\xc3\xa9 \xc5\x81 \xd0\x94 \xe6\x97\xa5Z\r\n"},
        {"8-bit, an earlier version's", "earlier caf\xe9", "earlier caf\xe9" "A\xe9 <U+0141> <U+0414> <U+65E5>Z\r\n"},
        {"8-bit, starting like a mark", "\xEF\xBBx", "\xEF\xBBxA\xe9 <U+0141> <U+0414> <U+65E5>Z\r\n"},
    };
    for (const auto& c : cases) {
        DeleteFileW(FullReportPath(folder).c_str());
        if (c.before)
            testfix::WriteBytes(FullReportPath(folder), c.before);
        ASSERT_TRUE(AppendToReport(names)) << c.name;
        EXPECT_EQ(testfix::ReadBytes(FullReportPath(folder)), c.after) << c.name;
    }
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
