#include "probes/SystemFacts.h"

#include <gtest/gtest.h>

TEST(WindowsVersionName, Table)
{
    const std::wstring unsupported =
        L"Could not read Windows version, or an unsupported operating system was detected.";
    const struct {
        unsigned major, minor, build;
        bool wow64;
        std::wstring expected;
    } cases[] = {
        {5, 1, 2600, false, L"Windows XP/32"},    {5, 1, 2600, true, L"Windows XP/32"},
        {5, 2, 3790, false, L"Windows XP/64"},    {5, 0, 2195, false, L""},
        {6, 0, 6002, false, L"Windows Vista/32"}, {6, 0, 6002, true, L"Windows Vista/64"},
        {6, 1, 7601, false, L"Windows 7/32"},     {6, 1, 7601, true, L"Windows 7/64"},
        {6, 2, 9200, true, L"Windows 8/64"},      {6, 3, 9600, false, L"Windows 8.1/32"},
        {6, 3, 9600, true, L"Windows 8.1/64"},    {6, 4, 9841, true, L""},
        {10, 0, 19045, false, L"Windows 10/32"},  {10, 0, 19045, true, L"Windows 10/64"},
        {10, 0, 21999, true, L"Windows 10/64"},   {10, 0, 22000, true, L"Windows 11/64"},
        {10, 0, 26100, false, L"Windows 11/32"},  {10, 1, 0, true, unsupported},
        {4, 0, 1381, false, unsupported},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowsVersionName(c.major, c.minor, c.build, c.wow64), c.expected)
            << c.major << "." << c.minor << "." << c.build << " wow64=" << c.wow64;
}

TEST(FormatMemorySize, ThresholdIs1000Mebibytes)
{
    const uint64_t MiB = 1024ull * 1024;
    const struct {
        uint64_t bytes;
        const wchar_t* asPhysical;
        const wchar_t* asPageFile;
    } cases[] = {
        {8192 * MiB, L"8.0000 GB", L"8.0000 GB"},
        {512 * MiB, L"512.0000 MB", L"512.0000 MB"},
        {1000 * MiB, L"0.9766 GB", L"0.9766 GB"},
        {1024 * MiB, L"1.0000 GB", L"1.0000 GB"},
        {999 * MiB, L"999.0000 MB", L"999.0000 MB"},
        // The page file drops the bytes beyond its last whole KiB.
        {999 * MiB + 1023, L"999.0010 MB", L"999.0000 MB"},
        {0, L"0.0000 MB", L"0.0000 MB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatMemorySize(PhysicalMemoryMebibytes(c.bytes)), c.asPhysical) << c.bytes;
        EXPECT_EQ(FormatMemorySize(PageFileMebibytes(c.bytes)), c.asPageFile) << c.bytes;
    }
}

TEST(ComposeSystemDataText, ThreeLines)
{
    const uint64_t MiB = 1024ull * 1024;
    EXPECT_EQ(ComposeSystemDataText(L"  Intel(R) Core(TM) i7", 8192 * MiB, 512 * MiB),
              L"Processor type:   Intel(R) Core(TM) i7\nSystem RAM: 8.0000 GB\nPage File Size: 512.0000 MB\n");
}

TEST(ComposeSystemDataText, ProcessorNameIsOnePrintableLineOfAtMost255Characters)
{
    const uint64_t MiB = 1024ull * 1024;
    const std::wstring long300 = std::wstring(250, L'x') + L"abcdefghij" + std::wstring(40, L'y');
    const struct {
        std::wstring name;
        std::wstring expectedLine;
    } cases[] = {
        {L"Intel(R)\nCore\x1A", L"Intel(R) Core "},
        {L"tab\tcr\rus\u001Fdel\u007Fend", L"tab cr us del end"},
        {L"caf\u00e9\u00a0kept", L"caf\u00e9\u00a0kept"},
        {std::wstring(255, L'p'), std::wstring(255, L'p')},
        {long300, std::wstring(250, L'x') + L"abcde"},
        {std::wstring(254, L'q') + L"\n", std::wstring(254, L'q') + L" "},
        {L"No string found", L"No string found"},
    };
    for (const auto& c : cases) {
        const std::wstring text = ComposeSystemDataText(c.name, 512 * MiB, 512 * MiB);
        EXPECT_EQ(text,
                  L"Processor type: " + c.expectedLine + L"\nSystem RAM: 512.0000 MB\nPage File Size: 512.0000 MB\n")
            << testing::PrintToString(c.name);
    }
}
