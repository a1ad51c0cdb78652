#include "tests/windows/WineFixture.h"
#include "probes/InstallVerifier_win.h"
#include "sim/InstallVerifier.h"

#include <gtest/gtest.h>

TEST(VerifyInstallation, ThresholdsOnRealFolders)
{
    struct Case {
        const char* name;
        bool fs2004;
        int present;
        bool trailingBackslash;
        bool verdict;
    };
    const Case cases[] = {
        {"FSX 3", false, 3, false, true},    {"FSX 3 with backslash", false, 3, true, true},
        {"FSX 2", false, 2, false, false},   {"FSX 2 with backslash", false, 2, true, false},
        {"FS2004 8", true, 8, false, true},  {"FS2004 8 with backslash", true, 8, true, true},
        {"FS2004 7", true, 7, false, false}, {"FSX none", false, 0, false, false},
    };
    for (const Case& c : cases) {
        const std::wstring root = testfix::MakeScratchFolder(L"verify");
        const CoreFileList& list = c.fs2004 ? GetFS2004CoreFiles() : GetFSXCoreFiles();
        for (int i = 0; i < c.present; ++i) {
            // Spelled differently on disk: matching ignores case as Windows does.
            std::wstring name = list.files[static_cast<size_t>(i)];
            for (wchar_t& ch : name)
                ch = static_cast<wchar_t>(c.fs2004 ? towlower(ch) : towupper(ch));
            testfix::WriteBytes(root + L"\\" + name, "core");
        }
        int count = -1;
        const std::wstring asGiven = c.trailingBackslash ? root + L"\\" : root;
        const bool verdict = c.fs2004 ? VerifyFS2004Files(asGiven, &count) : VerifyFSXFiles(asGiven, &count);
        EXPECT_EQ(count, c.present) << c.name;
        EXPECT_EQ(verdict, c.verdict) << c.name;
    }
}

TEST(VerifyInstallation, EmptyAndSentinelRootsFindNothing)
{
    const std::wstring folder = testfix::MakeScratchFolder(L"sentinel");
    testfix::CurrentFolder inside(folder);
    testfix::WriteBytes(folder + L"\\cameras.cfg", "x");
    for (const wchar_t* root : {L"", L"No string found"}) {
        int count = -1;
        EXPECT_FALSE(VerifyFSXFiles(root, &count));
        EXPECT_EQ(count, 0);
    }
}

TEST(VerifyFSXFiles, LongRoots)
{
    for (size_t length : {247u, 255u, 300u}) {
        const std::wstring root = testfix::MakeFolderOfLength(testfix::MakeScratchFolder(L"longsim"), length);
        for (const wchar_t* file : GetFSXCoreFiles().files)
            testfix::WriteBytes(root + L"\\" + file, "core");
        int present = -1;
        EXPECT_TRUE(VerifyFSXFiles(root, &present)) << length;
        EXPECT_EQ(present, 10) << length;
    }
}
