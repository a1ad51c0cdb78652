#include "core/Paths.h"

#include <gtest/gtest.h>
#include <stdexcept>

TEST(WithTrailingBackslash, AddsOrKeepsExactlyOne)
{
    const struct {
        const wchar_t* path;
        const wchar_t* expected;
    } cases[] = {
        {L"C:", L"C:\\"},
        {L"C:\\", L"C:\\"},
        {L"D:\\Sims\\FSX", L"D:\\Sims\\FSX\\"},
        {L"D:\\Sims/", L"D:\\Sims/\\"},
        {L"No string found", L"No string found\\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithTrailingBackslash(c.path), c.expected) << c.path;
}

TEST(WithTrailingBackslash, EmptyPathIsRejected)
{
    EXPECT_THROW(WithTrailingBackslash(L""), std::invalid_argument);
}

TEST(FolderOfPath, CutsAtLastBackslash)
{
    EXPECT_EQ(FolderOfPath(L"D:\\Downloads\\Tools\\Tarvik.exe"), L"D:\\Downloads\\Tools");
    EXPECT_EQ(FolderOfPath(L"Tarvik.exe"), L"");
    EXPECT_EQ(FolderOfPath(L"C:\\Tarvik.exe"), L"C:");
}

TEST(ExtendedLengthPath, PrefixesAbsolutePathsOnly)
{
    const struct {
        const wchar_t* path;
        const wchar_t* expected;
    } cases[] = {
        {L"C:\\Sims\\FSX", L"\\\\?\\C:\\Sims\\FSX"},
        {L"d:\\", L"\\\\?\\d:\\"},
        {L"\\\\server\\share\\FSX", L"\\\\?\\UNC\\server\\share\\FSX"},
        {L"\\\\?\\C:\\Sims", L"\\\\?\\C:\\Sims"},
        {L"\\\\.\\C:", L"\\\\.\\C:"},
        {L"Sims\\FSX", L"Sims\\FSX"},
        {L"C:Sims", L"C:Sims"},
        {L"1:\\x", L"1:\\x"},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtendedLengthPath(c.path), c.expected) << testing::PrintToString(std::wstring(c.path));
}
