#include "checks/crashes/CrashHistory.h"

#include <gtest/gtest.h>

namespace {
constexpr uint64_t kMinute = 600'000'000;
constexpr uint64_t kDay = 864'000'000'000;
constexpr uint64_t kNow = 134415504000000000; // 2026-12-12 12:00 UTC
const std::wstring kSim = L"D:\\Sims\\FSX";

CrashReportFacts Crash(uint64_t time, const std::wstring& module, const std::wstring& path = L"",
                       const std::wstring& program = L"fsx.exe")
{
    CrashReportFacts report;
    report.folder = L"C:\\ProgramData\\Microsoft\\Windows\\WER\\ReportArchive\\AppCrash_" + program + L"_1f2e";
    report.folderTimeKnown = true;
    report.folderTime = time + kMinute;
    WerReportFacts& wer = report.report;
    wer.looksLikeReport = true;
    wer.eventType = L"APPCRASH";
    wer.eventTimeKnown = time != 0;
    wer.eventTime = time;
    wer.applicationName = program;
    wer.applicationVersion = L"10.0.61637.0";
    wer.faultModuleName = module;
    wer.faultModuleVersion = L"1.2.0.0";
    wer.exceptionCode = L"c0000005";
    wer.exceptionOffset = L"0001a2b4";
    wer.faultModulePath = path;
    wer.appPath = kSim + L"\\" + program;
    return report;
}

CrashReportFacts Hang(uint64_t time)
{
    CrashReportFacts report = Crash(time, L"");
    report.report.eventType = L"AppHangB1";
    report.report.hang = true;
    report.report.exceptionCode.clear();
    report.report.faultModuleVersion.clear();
    return report;
}

CrashHistoryFacts History(std::vector<CrashReportFacts> reports)
{
    CrashHistoryFacts facts;
    facts.recorded = true;
    facts.nowFileTime = kNow;
    facts.reports = std::move(reports);
    return facts;
}

SupportFindings Check(const CrashHistoryFacts& facts, const CrashOwners& owners = {},
                      const std::wstring& program = L"fsx.exe")
{
    SupportFindings findings;
    CheckCrashHistory(facts, program, kSim, owners, findings);
    return findings;
}

const std::wstring kHeading = L"Crashes and hangs of fsx.exe in the last 90 days, times in UTC:";
} // namespace

// A simulator that crashed in add-ons of both kinds, in its own module and in Windows', and hung once;
// beside reports of another program and one too old to count.
TEST(CrashHistory, TypicalHistory)
{
    const CrashHistoryFacts facts = History({
        Crash(kNow - 2 * kDay, L"Corvel_Radio.dll", kSim + L"\\Modules\\corvel_radio.DLL"),
        Crash(kNow - 3 * kDay, L"g3d.dll", kSim + L"\\g3d.dll"),
        Hang(kNow - 4 * kDay),
        Crash(kNow - 5 * kDay, L"FSUIPC4.dll"),
        Crash(kNow - 6 * kDay, L"CORVEL_RADIO.DLL"),
        Crash(kNow - 7 * kDay, L"ntdll.dll", L"C:\\Windows\\SYSTEM32\\ntdll.dll"),
        Crash(kNow - 8 * kDay, L"g3d.dll", kSim + L"\\g3d.dll"),
        Crash(kNow - 9 * kDay, L"Corvel_Radio.dll"),
        Crash(kNow - 1 * kDay, L"Corvel_Radio.dll", L"", L"Prepar3D.exe"),
        Crash(kNow - 91 * kDay, L"FSUIPC4.dll"),
    });
    const SupportFindings findings = Check(facts, {{L"FSUIPC4.DLL", L"FSUIPC (dll.xml)"}});
    const std::vector<std::wstring> details = {
        kHeading,
        L"  2026-12-10 12:00 crash in Corvel_Radio.dll 1.2.0.0, exception c0000005",
        L"  2026-12-09 12:00 crash in g3d.dll 1.2.0.0, exception c0000005",
        L"  2026-12-08 12:00 hang",
        L"  2026-12-07 12:00 crash in FSUIPC4.dll 1.2.0.0, exception c0000005",
        L"  2026-12-06 12:00 crash in CORVEL_RADIO.DLL 1.2.0.0, exception c0000005",
        L"  2026-12-05 12:00 crash in ntdll.dll 1.2.0.0, exception c0000005",
        L"  2026-12-04 12:00 crash in g3d.dll 1.2.0.0, exception c0000005",
        L"  2026-12-03 12:00 crash in Corvel_Radio.dll 1.2.0.0, exception c0000005",
        L"  Corvel_Radio.dll: 3",
        L"  g3d.dll: 2",
        L"  FSUIPC4.dll: 1",
        L"  ntdll.dll: 1",
        L"",
    };
    EXPECT_EQ(findings.details, details);
    const std::vector<std::wstring> problems = {
        L"fsx.exe crashed 3 times in Corvel_Radio.dll (from Modules): update or remove it.",
        L"fsx.exe crashed 1 time in FSUIPC4.dll (from FSUIPC (dll.xml)): update or remove it.",
    };
    EXPECT_EQ(findings.problems.Lines(), problems);
    EXPECT_EQ(CrashedModules(facts, L"fsx.exe"),
              (std::vector<std::wstring>{L"CORVEL_RADIO.DLL", L"G3D.DLL", L"FSUIPC4.DLL", L"NTDLL.DLL"}));
}

// Which reports count: those of the program (by its name, its path, NsAppName or TargetAppId), within the 90 days,
// placed by their event time or else by their folder's.
TEST(CrashHistory, WhichReportsCount)
{
    const auto eventOnly = [](uint64_t time) {
        CrashReportFacts report = Crash(time, L"x.dll");
        report.folderTimeKnown = false;
        report.folderTime = 0;
        return report;
    };
    const auto folderOnly = [](uint64_t folderTime) {
        CrashReportFacts report = Crash(0, L"x.dll");
        report.folderTime = folderTime;
        return report;
    };
    const struct {
        const char* name;
        CrashReportFacts report;
        const wchar_t* programFile;
        bool counted;
    } cases[] = {
        {"exactly 90 days old", eventOnly(kNow - 90 * kDay), L"fsx.exe", true},
        {"a moment older than 90 days", eventOnly(kNow - 90 * kDay - 1), L"fsx.exe", false},
        {"after the clock's now", eventOnly(kNow + kDay), L"fsx.exe", true},
        {"the event time rules over the folder's", Crash(kNow - 100 * kDay, L"x.dll"), L"fsx.exe", false},
        {"no event time: the folder's, recent", folderOnly(kNow - kDay), L"fsx.exe", true},
        {"no event time: the folder's, old", folderOnly(kNow - 91 * kDay), L"fsx.exe", false},
        {"the program named in another case", Crash(kNow - kDay, L"x.dll", L"", L"FSX.EXE"), L"fsx.exe", true},
        {"the program given as a path", Crash(kNow - kDay, L"x.dll"), L"D:\\Sims\\FSX\\fsx.exe", true},
        {"another program", Crash(kNow - kDay, L"x.dll", L"", L"fsxtool.exe"), L"fsx.exe", false},
        {"no application name, the program's path",
         [] {
             CrashReportFacts report = Crash(kNow - kDay, L"x.dll");
             report.report.applicationName.clear();
             return report;
         }(),
         L"fsx.exe", true},
        {"only NsAppName",
         [] {
             CrashReportFacts report = Crash(kNow - kDay, L"x.dll");
             report.report.applicationName.clear();
             report.report.appPath.clear();
             report.report.nsAppName = L"FSX.exe";
             return report;
         }(),
         L"fsx.exe", true},
        {"only the end of TargetAppId",
         [] {
             CrashReportFacts report = Crash(kNow - kDay, L"x.dll");
             report.report.applicationName.clear();
             report.report.appPath.clear();
             report.report.targetAppName = L"fsx.exe";
             return report;
         }(),
         L"fsx.exe", true},
        {"neither name nor path",
         [] {
             CrashReportFacts report = Crash(kNow - kDay, L"x.dll");
             report.report.applicationName.clear();
             report.report.appPath.clear();
             return report;
         }(),
         L"fsx.exe", false},
    };
    for (const auto& c : cases) {
        const std::vector<std::wstring> modules = CrashedModules(History({c.report}), c.programFile);
        EXPECT_EQ(modules, c.counted ? std::vector<std::wstring>{L"X.DLL"} : std::vector<std::wstring>{}) << c.name;
    }
}

// The newest ten are listed, newest first whatever order they were found in; the rest are counted.
TEST(CrashHistory, NewestFirstAndCapped)
{
    std::vector<CrashReportFacts> reports;
    for (uint64_t day : {5, 1, 12, 3, 7, 2, 11, 9, 4, 8, 6, 10})
        reports.push_back(Crash(kNow - day * kDay, L"m" + std::to_wstring(day) + L".dll"));
    const std::vector<std::wstring> details = Check(History(reports)).details;
    ASSERT_GE(details.size(), 12u);
    for (uint64_t day = 1; day <= 10; ++day)
        EXPECT_EQ(details[day], L"  2026-12-" + std::wstring(day >= 3 ? L"0" : L"") + std::to_wstring(12 - day) +
                                    L" 12:00 crash in m" + std::to_wstring(day) + L".dll 1.2.0.0, exception c0000005")
            << day;
    EXPECT_EQ(details[11], L"  ... and 2 more");
}

// Whose a faulting module is decides whether it is a problem, and how the problem names it.
TEST(CrashHistory, Owners)
{
    const CrashOwners owners = {{L"FSUIPC4.DLL", L"FSUIPC (dll.xml)"}, {L"HM_NAV.GAU", L"Morvane Z-14 Serrin"}};
    const struct {
        const char* name;
        const wchar_t* module;
        std::wstring path;
        std::wstring problem; // empty: none
    } cases[] = {
        {"named in the owners", L"fsuipc4.dll", L"", L"fsx.exe crashed 1 time in fsuipc4.dll (from FSUIPC (dll.xml))"},
        {"the owners' name rules over the path", L"HM_Nav.gau", kSim + L"\\Gauges\\HM_Nav.gau",
         L"fsx.exe crashed 1 time in HM_Nav.gau (from Morvane Z-14 Serrin)"},
        {"below the simulator folder", L"Z14Panel.dll", kSim + L"\\SimObjects\\Airplanes\\Z14\\panel\\Z14Panel.dll",
         L"fsx.exe crashed 1 time in Z14Panel.dll (from SimObjects\\Airplanes\\Z14\\panel)"},
        {"below it, with another case and forward slashes", L"radio.gau", L"d:/sims/fsx/Modules/radio.gau",
         L"fsx.exe crashed 1 time in radio.gau (from Modules)"},
        {"the simulator's own gauges folder", L"Bendix_Radio.dll", kSim + L"\\GAUGES\\Bendix_Radio.dll", L""},
        {"the simulator's own folder", L"g3d.dll", kSim + L"\\g3d.dll", L""},
        {"Windows'", L"ntdll.dll", L"C:\\Windows\\SYSTEM32\\ntdll.dll", L""},
        {"a folder that only begins like the simulator's", L"x.dll", L"D:\\Sims\\FSX2\\Modules\\x.dll", L""},
        {"where it was loaded from is not known", L"x.dll", L"", L""},
    };
    for (const auto& c : cases) {
        const std::vector<std::wstring> problems =
            Check(History({Crash(kNow - kDay, c.module, c.path)}), owners).problems.Lines();
        const std::vector<std::wstring> expected =
            c.problem.empty() ? std::vector<std::wstring>{}
                              : std::vector<std::wstring>{c.problem + L": update or remove it."};
        EXPECT_EQ(problems, expected) << c.name;
    }
}

// Hangs are listed, but name no faulting module and are no problem.
TEST(CrashHistory, HangsAreDetailsOnly)
{
    const CrashHistoryFacts facts = History({Hang(kNow - kDay), Hang(kNow - 2 * kDay)});
    const SupportFindings findings = Check(facts);
    EXPECT_EQ(findings.details,
              (std::vector<std::wstring>{kHeading, L"  2026-12-11 12:00 hang", L"  2026-12-10 12:00 hang", L""}));
    EXPECT_TRUE(findings.problems.Empty());
    EXPECT_TRUE(CrashedModules(facts, L"fsx.exe").empty());
}

TEST(CrashHistory, NothingToList)
{
    CrashHistoryFacts xp;
    EXPECT_EQ(Check(xp).details, (std::vector<std::wstring>{kHeading, L"  not recorded on this Windows", L""}));
    EXPECT_EQ(Check(History({})).details, (std::vector<std::wstring>{kHeading, L"  none recorded", L""}));
    EXPECT_EQ(Check(History({Crash(kNow - 200 * kDay, L"x.dll")})).details,
              (std::vector<std::wstring>{kHeading, L"  none recorded", L""}));
}

// What could not be read or placed is said, not passed over in silence.
TEST(CrashHistory, WhatCouldNotBeRead)
{
    CrashReportFacts unreadable = Crash(kNow - kDay, L"");
    unreadable.report = {};
    unreadable.readError = L"Failed with error 5: Access is denied.";
    CrashReportFacts oldUnreadable = unreadable;
    oldUnreadable.folderTime = kNow - 100 * kDay;
    CrashReportFacts timeless = Crash(0, L"x.dll");
    timeless.folderTimeKnown = false;
    CrashHistoryFacts facts = History({unreadable, oldUnreadable, timeless, timeless});
    facts.foldersLeftOut = 1;
    const std::wstring searchError = L"C:\\Users\\pilot\\AppData\\Local\\Microsoft\\Windows\\WER\\ReportQueue: Failed "
                                     L"with error 5: Access is denied.";
    facts.searchErrors = {searchError};
    const std::vector<std::wstring> details = {
        kHeading,
        L"  2 reports have no time and are left out",
        L"  Could not read " + unreadable.folder + L"\\Report.wer: Failed with error 5: Access is denied.",
        L"  1 older report folder was not read",
        L"  Could not search " + searchError,
        L"",
    };
    EXPECT_EQ(Check(facts).details, details);
}

// One event found in both the machine's and the user's report folders counts once.
TEST(CrashHistory, OneEventInTwoFoldersCountsOnce)
{
    CrashReportFacts user = Crash(kNow - kDay, L"Corvel_Radio.dll", kSim + L"\\Modules\\Corvel_Radio.dll");
    user.folder = L"C:\\Users\\pilot\\AppData\\Local\\Microsoft\\Windows\\WER\\ReportArchive\\AppCrash_fsx.exe_1f2e";
    const CrashHistoryFacts facts =
        History({Crash(kNow - kDay, L"Corvel_Radio.dll", kSim + L"\\Modules\\Corvel_Radio.dll"), user,
                 Crash(kNow - kDay + 1, L"Corvel_Radio.dll")});
    EXPECT_EQ(
        Check(facts).problems.Lines(),
        std::vector<std::wstring>{L"fsx.exe crashed 2 times in Corvel_Radio.dll (from Modules): update or remove it."});
}

// Event times become UTC dates across leap days, centuries and the start of the FILETIME era.
TEST(CrashHistory, Dates)
{
    const struct {
        uint64_t time;
        const wchar_t* date;
    } cases[] = {
        {133537247990000000, L"2024-02-29 23:59"},
        {126226944000000000, L"2000-12-31 00:00"},
        {157520415000000000, L"2100-03-01 07:05"},
        {kMinute, L"1601-01-01 00:01"},
    };
    for (const auto& c : cases) {
        CrashHistoryFacts facts = History({Hang(c.time)});
        facts.nowFileTime = c.time;
        const std::vector<std::wstring> details = Check(facts).details;
        ASSERT_GE(details.size(), 2u);
        EXPECT_EQ(details[1], L"  " + std::wstring(c.date) + L" hang");
    }
}

// A crash in an add-on reads the same whatever language Windows wrote the report in: nothing is compared
// with a translated word.
TEST(CrashHistory, EveryDisplayLanguage)
{
    const auto report = [](const std::wstring& moduleField, const std::wstring& friendlyEventName) {
        const std::wstring text = L"Version=1\r\nEventType=APPCRASH\r\nEventTime=134414640000000000\r\n"
                                  L"Sig[0].Name=" +
                                  moduleField.substr(0, moduleField.find(L'|')) +
                                  L"\r\nSig[0].Value=fsx.exe\r\nSig[3].Name=" +
                                  moduleField.substr(moduleField.find(L'|') + 1) +
                                  L"\r\nSig[3].Value=Corvel_Radio.dll\r\n"
                                  L"LoadedModule[0]=D:\\Sims\\FSX\\Modules\\Corvel_Radio.dll\r\n"
                                  L"FriendlyEventName=" +
                                  friendlyEventName + L"\r\n";
        std::string bytes = "\xFF\xFE";
        for (wchar_t c : text) {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>(c >> 8);
        }
        CrashReportFacts crash;
        crash.folder = L"C:\\ProgramData\\Microsoft\\Windows\\WER\\ReportArchive\\AppCrash_fsx.exe_1f2e";
        crash.report = ParseWerReport(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        return crash;
    };
    const CrashReportFacts reports[] = {
        report(L"Application Name|Fault Module Name", L"Stopped working"),
        report(L"Anwendungsname|Fehlermodulname", L"Nicht mehr funktionsf\u00e4hig"),
        report(L"Nom de l\u2019application|Nom du module d\u00e9faillant", L"A cess\u00e9 de fonctionner"),
        report(L"\u5e94\u7528\u7a0b\u5e8f\u540d|\u6545\u969c\u6a21\u5757\u540d\u79f0",
               L"\u5df2\u505c\u6b62\u5de5\u4f5c"),
    };
    for (const CrashReportFacts& crash : reports) {
        const SupportFindings findings = Check(History({crash}));
        EXPECT_EQ(findings.problems.Lines(),
                  std::vector<std::wstring>{L"fsx.exe crashed 1 time in Corvel_Radio.dll (from Modules): update or "
                                            L"remove it."})
            << testing::PrintToString(crash.report.faultModuleName);
    }
}
