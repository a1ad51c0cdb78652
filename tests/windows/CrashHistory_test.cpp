#include "tests/windows/WineFixture.h"
#include "checks/crashes/CrashHistory.h"
#include "probes/CrashHistory_win.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace {
constexpr uint64_t kDay = 864'000'000'000;

std::wstring ShellFolder(int csidl)
{
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)))
        throw std::runtime_error("no shell folder");
    return path;
}

uint64_t Now()
{
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    return (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

void SetLastWrite(const std::wstring& path, uint64_t time)
{
    HANDLE folder = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(folder, INVALID_HANDLE_VALUE) << testfix::Narrow(path);
    const FILETIME written = {static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
    EXPECT_TRUE(SetFileTime(folder, nullptr, nullptr, &written));
    CloseHandle(folder);
}

std::wstring HangLines(uint64_t time)
{
    return L"Version=1\nEventType=AppHangB1\nEventTime=" + std::to_wstring(time) +
           L"\nSig[0].Name=Application Name\nSig[0].Value=fsx.exe\nSig[3].Name=Hang Signature\nSig[3].Value=31f9\n"
           L"Sig[4].Name=Hang Type\nSig[4].Value=134742016\nAppPath=D:\\Sims\\FSX\\fsx.exe\n";
}

// Lays report folders into the prefix's own WER folders (a new prefix has none), and takes away what it laid.
class CrashHistoryTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_machine = ShellFolder(CSIDL_COMMON_APPDATA) + L"\\Microsoft\\Windows\\WER\\";
        m_user = ShellFolder(CSIDL_LOCAL_APPDATA) + L"\\Microsoft\\Windows\\WER\\";
        for (const std::wstring& wer : {m_machine, m_user})
            if (!testfix::PathExists(wer))
                m_laid.push_back(wer);
    }
    void TearDown() override
    {
        for (const std::wstring& laid : m_laid)
            if (!DeleteFileW(laid.c_str()))
                testfix::RemoveTree(laid.ends_with(L'\\') ? laid.substr(0, laid.size() - 1) : laid);
    }

    std::wstring Lay(const std::wstring& store, const std::wstring& name, const std::wstring& lines, uint64_t lastWrite)
    {
        const std::wstring folder = store + name;
        // In a WER folder that was there before, each report folder laid is taken away on its own. A folder
        // is within one laid only below it: "..._2" does not hold "..._20".
        const auto holds = [&](const std::wstring& laid) {
            return (folder + L'\\').starts_with(laid.ends_with(L'\\') ? laid : laid + L'\\');
        };
        if (std::none_of(m_laid.begin(), m_laid.end(), holds))
            m_laid.push_back(folder);
        testfix::MakeFolders(folder);
        if (!lines.empty())
            testfix::WriteBytes(folder + L"\\Report.wer", testfix::WerFileBytes(lines));
        SetLastWrite(folder, lastWrite);
        return folder;
    }

    std::vector<std::wstring> m_laid;
    std::wstring m_machine;
    std::wstring m_user;
    std::atomic<bool> m_noStop{false};
};
} // namespace

// The program's reports in all four folders, whatever they hold, and nothing of other programs or kinds.
TEST_F(CrashHistoryTest, GathersTheProgramsReports)
{
    const uint64_t now = Now();
    const std::wstring hash = L"_5347a24bc18591d1596bb90fe3a66b0e6ea35e0_feb022ab_";
    const std::wstring addon = Lay(m_machine + L"ReportArchive\\", L"AppCrash_fsx.exe" + hash + L"1",
                                   testfix::WerCrashLines(L"fsx.exe", now - 2 * kDay, L"Corvel_Radio.dll",
                                                          L"D:\\Sims\\FSX\\Modules\\Corvel_Radio.dll"),
                                   now - 2 * kDay);
    const std::wstring own =
        Lay(m_machine + L"ReportQueue\\", L"AppCrash_fsx.exe" + hash + L"2",
            testfix::WerCrashLines(L"fsx.exe", now - 3 * kDay, L"g3d.dll", L"D:\\Sims\\FSX\\g3d.dll"), now - 3 * kDay);
    const std::wstring old = Lay(m_machine + L"ReportArchive\\", L"AppCrash_fsx" + hash + L"3",
                                 testfix::WerCrashLines(L"fsx.exe", now - 120 * kDay, L"Corvel_Radio.dll",
                                                        L"D:\\Sims\\FSX\\Modules\\Corvel_Radio.dll"),
                                 now - 120 * kDay);
    const std::wstring hang =
        Lay(m_user + L"ReportArchive\\", L"AppHang_fsx.exe" + hash + L"4", HangLines(now - kDay), now - kDay);
    const std::wstring empty = Lay(m_user + L"ReportQueue\\", L"AppCrash_FSX.EXE" + hash + L"5", L"", now - 4 * kDay);
    Lay(m_machine + L"ReportArchive\\", L"AppCrash_fsxtool.exe" + hash + L"6",
        testfix::WerCrashLines(L"fsxtool.exe", now - kDay, L"x.dll", L"D:\\x.dll"), now - kDay);
    Lay(m_machine + L"ReportArchive\\", L"AppCrash_Prepar3D.exe" + hash + L"7",
        testfix::WerCrashLines(L"Prepar3D.exe", now - kDay, L"x.dll", L"D:\\x.dll"), now - kDay);
    Lay(m_machine + L"ReportArchive\\", L"Kernel_fsx.exe" + hash + L"8", HangLines(now - kDay), now - kDay);
    const std::wstring notAFolder = m_machine + L"ReportArchive\\AppCrash_fsx.exe" + hash + L"9";
    testfix::WriteBytes(notAFolder, "a file, not a folder");
    m_laid.push_back(notAFolder);

    const CrashHistoryFacts facts = GatherCrashHistory(L"D:\\Sims\\FSX\\fsx.exe", m_noStop);

    EXPECT_TRUE(facts.recorded);
    EXPECT_TRUE(facts.searchErrors.empty());
    EXPECT_EQ(facts.foldersLeftOut, 0u);
    EXPECT_GE(facts.nowFileTime, now);
    ASSERT_EQ(facts.reports.size(), 5u);
    const std::wstring newestFirst[] = {hang, addon, own, empty, old};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(facts.reports[i].folder, newestFirst[i]) << i;

    const CrashReportFacts& crash = facts.reports[1];
    EXPECT_TRUE(crash.readError.empty());
    EXPECT_TRUE(crash.folderTimeKnown);
    EXPECT_EQ(crash.folderTime, now - 2 * kDay);
    EXPECT_EQ(crash.report.eventType, L"APPCRASH");
    EXPECT_EQ(crash.report.eventTime, now - 2 * kDay);
    EXPECT_EQ(crash.report.applicationName, L"fsx.exe");
    EXPECT_EQ(crash.report.faultModuleName, L"Corvel_Radio.dll");
    EXPECT_EQ(crash.report.faultModuleVersion, L"2.1.0.7");
    EXPECT_EQ(crash.report.exceptionCode, L"c0000005");
    EXPECT_EQ(crash.report.faultModulePath, L"D:\\Sims\\FSX\\Modules\\Corvel_Radio.dll");
    EXPECT_TRUE(facts.reports[0].report.hang);
    EXPECT_EQ(facts.reports[3].readError.substr(0, 19), L"Failed with error 2")
        << testfix::Narrow(facts.reports[3].readError);

    SupportFindings findings;
    CheckCrashHistory(facts, L"fsx.exe", L"D:\\Sims\\FSX", {}, findings);
    EXPECT_EQ(
        findings.problems.Lines(),
        std::vector<std::wstring>{L"fsx.exe crashed 1 time in Corvel_Radio.dll (from Modules): update or remove it."});
}

// However many report folders a machine keeps, the newest are read and the rest only counted.
TEST_F(CrashHistoryTest, ReadsTheNewestFolders)
{
    const uint64_t now = Now();
    const size_t laid = kMaxCrashReportFolders + 6;
    for (size_t i = 0; i < laid; ++i) {
        // Spread over both folders of the machine, so that the newest are chosen over all of them.
        const std::wstring store = m_machine + (i % 2 ? L"ReportQueue\\" : L"ReportArchive\\");
        const uint64_t time = now - (i + 1) * kDay / 4;
        Lay(store, L"AppCrash_fsx.exe_" + std::to_wstring(i),
            testfix::WerCrashLines(L"fsx.exe", time, L"m.dll", L"C:\\m.dll"), time);
    }
    const CrashHistoryFacts facts = GatherCrashHistory(L"fsx.exe", m_noStop);
    ASSERT_EQ(facts.reports.size(), kMaxCrashReportFolders);
    EXPECT_EQ(facts.foldersLeftOut, laid - kMaxCrashReportFolders);
    for (size_t i = 0; i < kMaxCrashReportFolders; ++i) {
        EXPECT_TRUE(facts.reports[i].folder.ends_with(L"\\AppCrash_fsx.exe_" + std::to_wstring(i))) << i;
        EXPECT_EQ(facts.reports[i].report.faultModuleName, L"m.dll") << i;
    }
}

// A stop asked before the gathering leaves the facts empty rather than late.
TEST_F(CrashHistoryTest, Stops)
{
    const uint64_t now = Now();
    Lay(m_machine + L"ReportArchive\\", L"AppCrash_fsx.exe_1",
        testfix::WerCrashLines(L"fsx.exe", now, L"m.dll", L"C:\\m.dll"), now);
    const std::atomic<bool> stop{true};
    EXPECT_TRUE(GatherCrashHistory(L"fsx.exe", stop).reports.empty());
}
