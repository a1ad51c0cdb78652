#include "checks/common/CheckPaths.h"

#include <gtest/gtest.h>

TEST(ResolveLoaderPath, RelativeAbsoluteAndSteps)
{
    const struct {
        const wchar_t* sim;
        const wchar_t* written;
        const wchar_t* resolved;
    } cases[] = {
        {L"C:\\FSX", L"Modules\\a.dll", L"C:\\FSX\\Modules\\a.dll"},
        {L"C:\\FSX\\", L"Modules\\a.dll", L"C:\\FSX\\Modules\\a.dll"},
        {L"C:\\FSX", L".\\Modules\\.\\a.dll", L"C:\\FSX\\Modules\\a.dll"},
        {L"C:\\FSX", L"..\\Addons\\a.dll", L"C:\\Addons\\a.dll"},
        {L"C:\\FSX", L"Modules/a.dll", L"C:\\FSX\\Modules\\a.dll"},
        {L"C:\\FSX", L"D:\\Addons\\a.dll", L"D:\\Addons\\a.dll"},
        {L"C:\\FSX", L"D:/Addons//a.dll", L"D:\\Addons\\a.dll"},
        {L"C:\\FSX", L"\\\\server\\share\\a.dll", L"\\\\server\\share\\a.dll"},
        {L"C:\\FSX", L"..\\..\\..\\a.dll", L"C:\\a.dll"},
        {L"", L"a.dll", L"\\a.dll"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveLoaderPath(c.sim, c.written), c.resolved) << testing::PrintToString(std::wstring(c.written));
}

TEST(CheckPaths, CaseAndFolders)
{
    EXPECT_TRUE(SamePath(L"C:\\FSX\\Modules\\Caf\u00e9.DLL", L"c:\\fsx\\modules\\caf\u00c9.dll"));
    EXPECT_FALSE(SamePath(L"C:\\FSX\\a.dll", L"C:\\FSX\\b.dll"));
    const struct {
        const wchar_t* path;
        const wchar_t* folder;
        bool under;
    } cases[] = {
        {L"C:\\Program Files (x86)\\FSX", L"C:\\Program Files (x86)", true},
        {L"c:\\program files\\FSX", L"C:\\Program Files\\", true},
        {L"C:\\Program Files", L"C:\\Program Files", true},
        {L"C:\\Program Files (x86)\\FSX", L"C:\\Program Files", false},
        {L"C:\\Program FilesX", L"C:\\Program Files", false},
        {L"D:\\FSX", L"C:\\Program Files", false},
        {L"C:\\FSX", L"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsUnderFolder(c.path, c.folder), c.under) << testing::PrintToString(std::wstring(c.path));
}
