#include "WineFixture.h"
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

    ASSERT_TRUE(AppendToReport(L"The simulator may be missing some files. Reinstallation is recommended.\n\n"));
    EXPECT_EQ(testfix::ReadBytes(FullReportPath(folder)),
              "The simulator may be missing some files. Reinstallation is recommended.\r\n\r\n");

    ASSERT_TRUE(AppendToReport(L"second\n"));
    EXPECT_EQ(testfix::ReadBytes(FullReportPath(folder)),
              "The simulator may be missing some files. Reinstallation is recommended.\r\n\r\nsecond\r\n");

    // Appended after the last byte of a file that does not end in a line end, nothing in between.
    testfix::WriteBytes(FullReportPath(folder), "earlier");
    ASSERT_TRUE(AppendToReport(L"A\u00e9\u0411\u4e2dZ\n"));
    EXPECT_EQ(testfix::ReadBytes(FullReportPath(folder)), "earlierA\xe9??Z\r\n");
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
