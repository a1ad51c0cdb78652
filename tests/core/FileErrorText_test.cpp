/*
 * Checks that each system error code, once mapped to a file error cause, gives its own sentence
 * naming the path, and that the finished sentence is cut to 254 characters.
 */
#include "report/FileErrorText.h"

#include <gtest/gtest.h>

TEST(FileErrorText, EachCauseHasItsText)
{
    const std::wstring path = L"C:\\Tools\\DataReport.txt";
    // Codes 112 and 39 share the disk-full text, and a code with no text of its own, such as 1234,
    // falls to the unknown-error sentence. The seek text is the only one that ends without a full
    // stop.
    const struct {
        unsigned long systemError;
        const wchar_t* expected;
    } cases[] = {
        {5, L"Access to C:\\Tools\\DataReport.txt was denied."},
        {32, L"Encountered a sharing violation while accessing C:\\Tools\\DataReport.txt."},
        {112, L"Disk full while accessing C:\\Tools\\DataReport.txt."},
        {39, L"Disk full while accessing C:\\Tools\\DataReport.txt."},
        {2, L"C:\\Tools\\DataReport.txt was not found."},
        {3, L"C:\\Tools\\DataReport.txt contains an incorrect path."},
        {4, L"Could not open C:\\Tools\\DataReport.txt because there are too many open files."},
        {6, L"An incorrect file handle was associated with C:\\Tools\\DataReport.txt."},
        {82, L"Could not create C:\\Tools\\DataReport.txt because the directory is full."},
        {25, L"Seek failed on C:\\Tools\\DataReport.txt"},
        {30, L"Encountered a hardware I/O error while accessing C:\\Tools\\DataReport.txt."},
        {33, L"Encountered a locking violation while accessing C:\\Tools\\DataReport.txt."},
        {1234, L"An unknown error occurred while accessing C:\\Tools\\DataReport.txt."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileErrorText(FileErrorCauseFromSystemError(c.systemError), path), c.expected) << c.systemError;
}

TEST(FileErrorText, CutTo254Characters)
{
    std::wstring longPath(300, L'x');
    std::wstring text = FileErrorText(FileErrorCause::AccessDenied, longPath);
    // A 300-character path makes the whole text far longer than 254, so the size shows the cut.
    // The first ten characters show that the start is kept, not the end.
    EXPECT_EQ(text.size(), 254u);
    EXPECT_EQ(text.substr(0, 10), L"Access to ");
}
