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
    // Names in any alphabet with case compare as Windows compares them; CJK has no case.
    const struct {
        const wchar_t* a;
        const wchar_t* b;
        bool same;
    } names[] = {
        {L"C:\\FSX\\Modules\\Caf\u00e9.DLL", L"c:\\fsx\\modules\\caf\u00c9.dll", true},
        {L"C:\\FSX\\a.dll", L"C:\\FSX\\b.dll", false},
        {L"C:\\Users\\Pawe\u0142\\\u017b\u00f3\u0142w", L"C:\\USERS\\PAWE\u0141\\\u017c\u00d3\u0141W", true},
        {L"D:\\\u0421\u0438\u043c\u0443\u043b\u044f\u0442\u043e\u0440 \u0451", L"d:\\\u0421\u0418\u041c\u0423\u041b\u042f\u0422\u041e\u0420 \u0401", true},
        {L"\u03c3\u03bc\u03b7\u03bd\u03bf\u03c2", L"\u03a3\u039c\u0397\u039d\u039f\u03a3", true},
        {L"\u00ff \uff41", L"\u0178 \uff21", true},
        {L"C:\\\u65e5\u672c\\a", L"C:\\\u65e5\u672c\\A", true},
        {L"C:\\\u65e5\u672c", L"C:\\\u65e5\u672a", false},
        {L"\u0141", L"\u0142\u0142", false},
        {L"\u0131", L"I", false},
    };
    for (const auto& c : names)
        EXPECT_EQ(SamePath(c.a, c.b), c.same) << testing::PrintToString(std::wstring(c.a));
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
