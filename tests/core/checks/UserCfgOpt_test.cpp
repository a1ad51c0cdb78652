#include "checks/formats/UserCfgOpt.h"

#include <gtest/gtest.h>

#include <string>

namespace {
std::string Utf16WithMark(const std::wstring& text)
{
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

std::wstring FolderOf(const std::string& bytes)
{
    return InstalledPackagesPath(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
} // namespace

// The lines the 2020 and 2024 simulators write, and what a hand edit or a newer version may leave.
TEST(UserCfgOpt, InstalledPackagesPathLine)
{
    const struct {
        const char* name;
        std::string bytes;
        const wchar_t* folder;
    } cases[] = {
        {"a Store installation's file",
         "Version 64\r\n{Graphics\r\n\tVersion 1.1\r\n}\r\nInstalledPackagesPath "
         "\"C:\\Users\\pilot\\AppData\\Local\\Packages\\Microsoft.FlightSimulator_8wekyb3d8bbwe\\LocalCache\\Packages\"\r\n",
         L"C:\\Users\\pilot\\AppData\\Local\\Packages\\Microsoft.FlightSimulator_8wekyb3d8bbwe\\LocalCache\\Packages"},
        {"several blanks in a row inside the quotes", "InstalledPackagesPath \"D:\\My  Sims   2020\\Packages\"\n",
         L"D:\\My  Sims   2020\\Packages"},
        {"a trailing backslash kept", "InstalledPackagesPath \"H:\\MSFS2024\\\"\n", L"H:\\MSFS2024\\"},
        {"the move still to come is another key",
         "InstalledPackagesPathNextBoot \"E:\\Next\"\nInstalledPackagesPath \"D:\\Now\"\n", L"D:\\Now"},
        {"only the key of the move to come", "InstalledPackagesPathNextBoot \"E:\\Next\"\n", L""},
        {"the key without a blank after it", "InstalledPackagesPath\"D:\\Glued\"\n", L""},
        {"a tab after the key and blanks around the line", "  InstalledPackagesPath\t\"D:\\Tab\"  \r\n", L"D:\\Tab"},
        {"without quotes, the rest of the line", "InstalledPackagesPath D:\\Plain Folder  \r\n", L"D:\\Plain Folder"},
        {"an unclosed quote, the rest of the line", "InstalledPackagesPath \"D:\\Open \r\nOther 1\r\n", L"D:\\Open"},
        {"the first line that names a folder", "InstalledPackagesPath \"\"\nInstalledPackagesPath \"D:\\Second\"\n",
         L"D:\\Second"},
        {"the key in another case is not the key", "installedpackagespath \"D:\\Lower\"\n", L""},
        {"a value naming the key is not the key", "LastPath \"InstalledPackagesPath D:\\x\"\n", L""},
        {"no line at all", "Version 64\r\n", L""},
        {"an empty file", "", L""},
        {"UTF-8 in the folder", "InstalledPackagesPath \"D:\\Simulat\xC3\xB6r\"\n", L"D:\\Simulat\u00f6r"},
        {"UTF-16 with its byte order mark", Utf16WithMark(L"Version 64\r\nInstalledPackagesPath \"X:\\P\"\r\n"),
         L"X:\\P"},
        {"a last line without its line end", "Version 64\nInstalledPackagesPath \"D:\\Last\"", L"D:\\Last"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FolderOf(c.bytes), c.folder) << c.name;
}

// A folder named past the part that is read is not taken: the file is bounded, whatever it holds.
TEST(UserCfgOpt, ReadsOnlyItsFirstMegabyte)
{
    std::string bytes(kMaxUserCfgBytes, ' ');
    bytes += "\nInstalledPackagesPath \"D:\\Late\"\n";
    EXPECT_EQ(FolderOf(bytes), L"");
    bytes = "InstalledPackagesPath \"D:\\Early\"\n" + std::string(kMaxUserCfgBytes, 'x');
    EXPECT_EQ(FolderOf(bytes), L"D:\\Early");
}
