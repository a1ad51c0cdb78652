#include "core/RegistrySentinel.h"
#include "sim/SimRootLocations.h"

#include <gtest/gtest.h>
#include <map>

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

TEST(FindSimRootCandidates, EmptyValuesRecordNothing)
{
    const struct {
        const char* name;
        int platform;
        std::map<std::wstring, std::wstring> values;
        std::vector<std::wstring> paths;
    } cases[] = {
        {"Steam, both",
         11,
         {{kSteamFirst, L"E:\\First"}, {kSteamSecond, L"E:\\Second"}},
         {L"E:\\First", L"E:\\Second"}},
        {"Steam, empty first", 11, {{kSteamFirst, L""}, {kSteamSecond, L"E:\\Second"}}, {L"E:\\Second"}},
        {"P3D, empty SetupPath, AppPath", 12, {{kP3DFirst, L""}, {kP3DThird, L"P:\\3"}}, {L"P:\\3"}},
        {"P3D, none", 12, {}, {}},
        {"FSX, empty", 10, {{L"HKLM|Software\\Microsoft\\Microsoft Games\\Flight Simulator\\10.0|SetupPath", L""}}, {}},
    };
    for (const auto& c : cases) {
        FakeRegistry registry{c.values, {}};
        std::vector<std::wstring> paths;
        for (const SimRootCandidate& candidate : FindSimRootCandidates(c.platform, registry.Reader()))
            paths.push_back(candidate.path);
        EXPECT_EQ(paths, c.paths) << c.name;
        EXPECT_EQ(LookUpSimRootWith(c.platform, registry.Reader()), c.paths.empty() ? kNoStringFound : c.paths[0])
            << c.name;
    }
}

// When start-up's own locations record nothing that holds the simulator, the locations that other
// installers and tools read are tried next, after start-up's, never before them.
TEST(FindSimRootCandidates, OtherToolsLocationsComeAfterStartUps)
{
    const std::wstring fsxAppPath = L"HKCU|Software\\Microsoft\\Microsoft Games\\Flight Simulator\\10.0|AppPath";
    const std::wstring dovetail = L"HKLM|SOFTWARE\\Dovetail Games\\FSX\\10.0|Install_Path";
    const std::wstring p3dAppPath = L"HKCU|Software\\Lockheed Martin\\Prepar3D v2|AppPath";
    const struct {
        const char* name;
        int platform;
        std::map<std::wstring, std::wstring> values;
        std::vector<std::wstring> paths;
    } cases[] = {
        {"FSX, only its AppPath", 10, {{fsxAppPath, L"D:\\FSX"}}, {L"D:\\FSX"}},
        {"Steam, Dovetail's key after start-up's",
         11,
         {{dovetail, L"E:\\Dovetail"}, {kSteamSecond, L"E:\\Second"}},
         {L"E:\\Second", L"E:\\Dovetail"}},
        {"P3D v2, only its AppPath", 12, {{p3dAppPath, L"P:\\v2"}}, {L"P:\\v2"}},
    };
    for (const auto& c : cases) {
        FakeRegistry registry{c.values, {}};
        std::vector<std::wstring> paths;
        for (const SimRootCandidate& candidate : FindSimRootCandidates(c.platform, registry.Reader()))
            paths.push_back(candidate.path);
        EXPECT_EQ(paths, c.paths) << c.name;
    }
}
