#include "tests/windows/WineFixture.h"
#include "probes/FileHelpers.h"

#include <gtest/gtest.h>

TEST(FileExists, FilesFoldersAndLimits)
{
    const std::wstring folder = testfix::MakeScratchFolder(L"exists");
    testfix::WriteBytes(folder + L"\\file.txt", "x");
    // Pad a name so that the whole path has exactly 259 or 260 characters.
    auto pathOfLength = [&](size_t length) {
        std::wstring stem = folder + L"\\";
        return stem + std::wstring(length - stem.size(), L'n');
    };
    const std::wstring path259 = pathOfLength(259);
    const std::wstring path260 = pathOfLength(260);
    const std::wstring path300 =
        folder + L"\\" + std::wstring(150, L'a') + L"\\" + std::wstring(300 - folder.size() - 152, L'b');
    testfix::WriteBytes(path259, "x");
    testfix::WriteBytes(path260, "x");
    testfix::WriteBytes(path300, "x");
    ASSERT_EQ(path300.size(), 300u);

    const struct {
        std::wstring path;
        bool expected;
    } cases[] = {
        {folder, true},
        {folder + L"\\", false},
        {folder + L"\\file.txt", true},
        {folder + L"\\FILE.TXT", true},
        {folder + L"\\f*.txt", true},
        {folder + L"\\missing.txt", false},
        {path259, true},
        {path260, true},
        {path300, true},
        {path300 + L"x", false},
        {L"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileExists(c.path), c.expected) << testfix::Narrow(c.path).size() << " " << testfix::Narrow(c.path);
}
