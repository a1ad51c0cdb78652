#include "core/RegistrySentinel.h"
#include "sim/InstallVerifier.h"
#include "sim/SimRootLocations.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {
// A registry of text values keyed by "HKLM|key|value"; records what was read.
struct FakeRegistry {
    std::map<std::wstring, std::wstring> values;
    std::vector<std::wstring> reads;

    static std::wstring Key(const SimRootLocation& l)
    {
        return std::wstring(l.root == RegistryRoot::LocalMachine ? L"HKLM|" : L"HKCU|") + l.keyPath + L"|" +
               l.valueName;
    }
    RegistryTextReader Reader()
    {
        return [this](const SimRootLocation& l) {
            reads.push_back(Key(l));
            auto found = values.find(Key(l));
            return found == values.end() ? std::wstring(kNoStringFound) : found->second;
        };
    }
};

const std::wstring kSteamFirst =
    L"HKCU|Software\\Microsoft\\Microsoft Games\\Flight Simulator - Steam Edition\\10.0|SetupPath";
const std::wstring kSteamSecond = L"HKLM|SOFTWARE\\DovetailGames\\FSX|Install_Path";
const std::wstring kP3DFirst = L"HKLM|Software\\Lockheed Martin\\Prepar3D v2|SetupPath";
const std::wstring kP3DSecond = L"HKCU|Software\\LockheedMartin\\Prepar3D|SetupPath";
const std::wstring kP3DThird = L"HKCU|Software\\LockheedMartin\\Prepar3D|AppPath";
} // namespace

TEST(LookUpSimRoot, LocationsAndFallbackOrder)
{
    const struct {
        const char* name;
        int platform;
        std::map<std::wstring, std::wstring> values;
        std::wstring expected;
        std::vector<std::wstring> reads;
    } cases[] = {
        {"FS2004",
         9,
         {{L"HKLM|Software\\Microsoft\\Microsoft Games\\Flight Simulator\\9.0|EXE Path", L"C:\\FS9"}},
         L"C:\\FS9",
         {L"HKLM|Software\\Microsoft\\Microsoft Games\\Flight Simulator\\9.0|EXE Path"}},
        {"FSX",
         10,
         {{L"HKLM|Software\\Microsoft\\Microsoft Games\\Flight Simulator\\10.0|SetupPath", L"D:\\FSX\\"}},
         L"D:\\FSX\\",
         {L"HKLM|Software\\Microsoft\\Microsoft Games\\Flight Simulator\\10.0|SetupPath"}},
        {"Steam, second only", 11, {{kSteamSecond, L"E:\\Steam\\FSX"}}, L"E:\\Steam\\FSX", {kSteamFirst, kSteamSecond}},
        {"Steam, both", 11, {{kSteamFirst, L"E:\\First"}, {kSteamSecond, L"E:\\Second"}}, L"E:\\First", {kSteamFirst}},
        {"Steam, none", 11, {}, kNoStringFound, {kSteamFirst, kSteamSecond}},
        {"P3D, first", 12, {{kP3DFirst, L"P:\\1"}, {kP3DThird, L"P:\\3"}}, L"P:\\1", {kP3DFirst}},
        {"P3D, AppPath only", 12, {{kP3DThird, L"P:\\3"}}, L"P:\\3", {kP3DFirst, kP3DSecond, kP3DThird}},
        {"P3D, none", 12, {}, kNoStringFound, {kP3DFirst, kP3DSecond, kP3DThird}},
        {"FSX missing",
         10,
         {},
         kNoStringFound,
         {L"HKLM|Software\\Microsoft\\Microsoft Games\\Flight Simulator\\10.0|SetupPath"}},
    };
    for (const auto& c : cases) {
        FakeRegistry registry{c.values, {}};
        EXPECT_EQ(LookUpSimRootWith(c.platform, registry.Reader()), c.expected) << c.name;
        EXPECT_EQ(registry.reads, c.reads) << c.name;
    }
}

TEST(VerifyCoreFiles, ThresholdsAndCounts)
{
    const auto& fsx = GetFSXCoreFiles();
    const auto& fs9 = GetFS2004CoreFiles();
    ASSERT_EQ(fsx.files.size(), 10u);
    ASSERT_EQ(fs9.files.size(), 10u);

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
        int count = -1;
        const bool verdict =
            VerifyCoreFiles(c.list, c.root, count, [&](const std::wstring& path) { return c.present.count(path) > 0; });
        EXPECT_EQ(count, c.count) << c.name;
        EXPECT_EQ(verdict, c.verdict) << c.name;
    }
}
