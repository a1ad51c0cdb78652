/*
 * Tests VerifyCoreFiles, which counts how many files of a core-file list exist under a root
 * folder. It checks each file through a caller-supplied existence function and returns whether the
 * count reaches that list's threshold.
 */
#include "core/RegistrySentinel.h"
#include "sim/InstallVerifier.h"

#include <gtest/gtest.h>
#include <set>

TEST(VerifyCoreFiles, ThresholdsAndCounts)
{
    const auto& fsx = GetFSXCoreFiles();
    const auto& fs9 = GetFS2004CoreFiles();
    // Both lists are pinned at ten files, so the pass and fail counts below keep their meaning.
    ASSERT_EQ(fsx.files.size(), 10u);
    ASSERT_EQ(fs9.files.size(), 10u);

    // The cases bound the thresholds: three FSX files pass and two fail, while eight FS2004 files
    // pass and seven fail. A trailing backslash on the root must give the same paths. An empty
    // root, or the kNoStringFound sentinel, must count nothing even when bare or
    // backslash-prefixed names would match.
    const struct {
        const char* name;
        const CoreFileList& list;
        std::wstring root;
        std::set<std::wstring> present;
        int count;
        bool verdict;
    } cases[] = {
        {"FSX three",
         fsx,
         L"C:\\FSX",
         {L"C:\\FSX\\cameras.cfg", L"C:\\FSX\\controls.dll", L"C:\\FSX\\facilities.dll"},
         3,
         true},
        {"FSX three, trailing backslash",
         fsx,
         L"C:\\FSX\\",
         {L"C:\\FSX\\cameras.cfg", L"C:\\FSX\\controls.dll", L"C:\\FSX\\facilities.dll"},
         3,
         true},
        {"FSX two dialogs",
         fsx,
         L"C:\\FSX",
         {L"C:\\FSX\\Dialogs\\dlgsmall.spb", L"C:\\FSX\\Dialogs\\dlgnavlog.spb"},
         2,
         false},
        {"FS2004 eight",
         fs9,
         L"C:\\FS9",
         {L"C:\\FS9\\Modules\\ABLSCPT.DLL", L"C:\\FS9\\Modules\\ACONTAIN.DLL", L"C:\\FS9\\Modules\\AI_PLAYR.DLL",
          L"C:\\FS9\\Modules\\ATC.DLL", L"C:\\FS9\\Modules\\CONTROLS.DLL", L"C:\\FS9\\Modules\\DEMO.DLL",
          L"C:\\FS9\\Modules\\DYNAMIC.DLL", L"C:\\FS9\\Modules\\FACILITIES.DLL"},
         8,
         true},
        {"FS2004 seven",
         fs9,
         L"C:\\FS9",
         {L"C:\\FS9\\Modules\\ABLSCPT.DLL", L"C:\\FS9\\Modules\\ACONTAIN.DLL", L"C:\\FS9\\Modules\\AI_PLAYR.DLL",
          L"C:\\FS9\\Modules\\ATC.DLL", L"C:\\FS9\\Modules\\CONTROLS.DLL", L"C:\\FS9\\Modules\\DEMO.DLL",
          L"C:\\FS9\\Modules\\FLIGHT.DLL"},
         7,
         false},
        {"empty root", fsx, L"", {L"\\cameras.cfg", L"cameras.cfg"}, 0, false},
        {"sentinel root", fsx, kNoStringFound, {}, 0, false},
    };
    for (const auto& c : cases) {
        // Starting at -1 shows that the count is written in every case, including 0 for the empty
        // and sentinel roots.
        int count = -1;
        const bool verdict =
            VerifyCoreFiles(c.list, c.root, count, [&](const std::wstring& path) { return c.present.count(path) > 0; });
        EXPECT_EQ(count, c.count) << c.name;
        EXPECT_EQ(verdict, c.verdict) << c.name;
    }
}
