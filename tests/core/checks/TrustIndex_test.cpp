#include "checks/trust/TrustIndex.h"

#include <gtest/gtest.h>

TEST(ReadTrustedSection, OnlyTheTrustedSection)
{
    const std::vector<TrustedModule> trusted = ReadTrustedSection(
        L"[Main]\r\nC:\\x.dll.abc=1\r\n[TRUSTED]\r\n  C:\\FSX\\Modules\\FSUIPC4.dll.rooctoroq=1 \r\n"
        L"D:\\Add ons\\v1.2\\gauge.gau.qqq=-2\r\nno equals sign\r\nnodot=1\r\n\r\n[Display]\r\nC:\\y.dll.abc=1");
    ASSERT_EQ(trusted.size(), 2u);
    EXPECT_EQ(trusted[0].modulePath, L"C:\\FSX\\Modules\\FSUIPC4.dll");
    EXPECT_EQ(trusted[0].value, L"1");
    EXPECT_EQ(trusted[1].modulePath, L"D:\\Add ons\\v1.2\\gauge.gau");
    EXPECT_EQ(trusted[1].value, L"-2");
    EXPECT_TRUE(ReadTrustedSection(L"").empty());
    EXPECT_TRUE(ReadTrustedSection(L"[Trusted]").empty());
}

TEST(TrustMeaning, RememberedAnswers)
{
    const struct {
        const wchar_t* value;
        const wchar_t* meaning;
        bool mistrusted;
    } cases[] = {
        {L"1", L"trusted (1)", false},
        {L"2", L"trusted (2)", false},
        {L"-1", L"never to be loaded (-1)", true},
        {L"-2", L"never to be loaded (-2)", true},
        {L"0", L"unknown answer (0)", false},
        {L"", L"unknown answer ()", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrustMeaning(c.value), c.meaning);
        EXPECT_EQ(IsMistrusted(c.value), c.mistrusted);
    }
}

// The configuration file as the simulator, editors and installers leave it: any line end, comments, the
// section anywhere, paths in any case, modules of every kind, a module named on several lines.
TEST(TrustIndex, FilesAsTheyAreLeft)
{
    const std::wstring section =
        L"[Trusted]\r\nC:\\FSX\\Modules\\Addon.dll.abcdef=1\r\nC:\\FSX\\Gauges\\Panel.GAU.qq=2\r\n"
        L"C:\\FSX\\Tools\\Tool.exe.zz=-1\r\n";
    const auto withLineEnd = [&](const wchar_t* lineEnd) {
        std::wstring text = L"[Main]\r\nUser Objects=Airplane\r\n" + section + L"[Display]\r\nC:\\x.dll.a=1\r\n";
        std::wstring replaced;
        for (wchar_t c : text)
            if (c != L'\r')
                replaced += c == L'\n' ? std::wstring(lineEnd) : std::wstring(1, c);
        return replaced;
    };
    const struct {
        const char* name;
        std::wstring text;
        const wchar_t* foldedPath;
        const wchar_t* value; // null: not found
        size_t lines;
    } cases[] = {
        {"CR LF", withLineEnd(L"\r\n"), L"C:\\FSX\\MODULES\\ADDON.DLL", L"1", 1},
        {"LF alone", withLineEnd(L"\n"), L"C:\\FSX\\MODULES\\ADDON.DLL", L"1", 1},
        {"CR alone", withLineEnd(L"\r"), L"C:\\FSX\\MODULES\\ADDON.DLL", L"1", 1},
        {"CR alone, the next section's lines stay out", withLineEnd(L"\r"), L"C:\\X.DLL", nullptr, 0},
        {"comment lines before the first section", L";Written by hand\r\n// old\r\n\r\n" + section,
         L"C:\\FSX\\MODULES\\ADDON.DLL", L"1", 1},
        {"the section last, its header in capitals", L"[Main]\r\nA=1\r\n[TRUSTED]\r\nC:\\FSX\\Modules\\Addon.dll.x=-2",
         L"C:\\FSX\\MODULES\\ADDON.DLL", L"-2", 1},
        {"the section first, its header in small letters", L"[trusted]\nc:\\fsx\\modules\\ADDON.DLL.x=2\n[Main]\n",
         L"C:\\FSX\\MODULES\\ADDON.DLL", L"2", 1},
        {"a .GAU gauge", withLineEnd(L"\r\n"), L"C:\\FSX\\GAUGES\\PANEL.GAU", L"2", 1},
        {"an .exe program", withLineEnd(L"\r\n"), L"C:\\FSX\\TOOLS\\TOOL.EXE", L"-1", 1},
        {"a comment inside the section", L"[Trusted]\r\n;C:\\FSX\\Modules\\Addon.dll.x=-1\r\n",
         L"C:\\FSX\\MODULES\\ADDON.DLL", nullptr, 0},
        {"one module on three lines with other signatures: the first counts",
         L"[Trusted]\r\nC:\\FSX\\Modules\\Addon.dll.aaaa=1\r\nc:\\fsx\\modules\\addon.dll.bbbb=-1\r\n"
         L"C:\\FSX\\Modules\\Addon.DLL.cccc=2\r\n",
         L"C:\\FSX\\MODULES\\ADDON.DLL", L"1", 3},
    };
    for (const auto& c : cases) {
        const TrustIndex index(c.text);
        const TrustAnswer* answer = index.Find(c.foldedPath);
        ASSERT_EQ(answer != nullptr, c.value != nullptr) << c.name;
        if (answer) {
            EXPECT_EQ(answer->value, c.value) << c.name;
            EXPECT_EQ(answer->lines, c.lines) << c.name;
        }
    }
}

TEST(TrustLine, WhichAnswerCounts)
{
    const TrustAnswer once{L"-1", 1}, thrice{L"1", 3};
    EXPECT_EQ(TrustLine(L"C:\\FSX\\Modules\\A.dll", nullptr), L"  C:\\FSX\\Modules\\A.dll: not asked yet");
    EXPECT_EQ(TrustLine(L"C:\\FSX\\Modules\\A.dll", &once), L"  C:\\FSX\\Modules\\A.dll: never to be loaded (-1)");
    EXPECT_EQ(TrustLine(L"C:\\FSX\\Modules\\A.dll", &thrice),
              L"  C:\\FSX\\Modules\\A.dll: trusted (1), the answer of the first of its 3 lines (the simulator writes "
              L"one for each version of a module; which it takes for this file is not known)");
}
