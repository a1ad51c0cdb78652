// Every simulator and edition laid under Wine as its installer or its first start leaves it: the registry
// values in the view they are written in, the UserCfg.opt in its place, and the folder with its program
// or its packages. The report must give each one line, and only that one.
#include "tests/windows/WineFixture.h"
#include "checks/simulator/SimulatorsOnMachineCheck.h"
#include "probes/SimulatorsOnMachine_win.h"

#include <gtest/gtest.h>

#include <functional>

using testfix::kView32;
using testfix::kView64;

namespace {
const wchar_t* const kHklm = L"HKEY_LOCAL_MACHINE\\";
const wchar_t* const kHkcu = L"HKEY_CURRENT_USER\\";

void Record(HKEY root, const std::wstring& key, const std::wstring& value, const std::wstring& folder,
            REGSAM view = 0)
{
    testfix::SetRegistryText(root, key, value, folder, view);
}

// A simulator folder holding its program: a 32-bit or a 64-bit module under the program's name.
std::wstring LayProgram(const wchar_t* program, bool bits64)
{
    const std::wstring folder = testfix::MakeScratchFolder(L"sim") + L"\\My  Simulator";
    testfix::MakeFolders(folder);
    const std::wstring from = bits64 ? testfix::PeTestModule(L"Plain64.dll") : testfix::SystemFilePath(L"version.dll");
    EXPECT_TRUE(CopyFileW(from.c_str(), (folder + L"\\" + program).c_str(), FALSE));
    return folder;
}

// A packages folder with several blanks in a row, holding the simulator's own packages, and the UserCfg.opt
// of the named edition pointing at it, beside the key of a move still to come.
std::wstring LayPackages(const wchar_t* simulator, const wchar_t* official)
{
    const std::wstring packages = testfix::MakeScratchFolder(L"packages") + L"\\Flight  Sim   Packages";
    testfix::MakeFolders(packages + L"\\" + official);
    testfix::WriteBytes(testfix::UserCfgPathOf(testfix::KnownSimulatorNamed(simulator)),
                        "Version 64\r\nInstalledPackagesPathNextBoot \"Z:\\Elsewhere\"\r\nInstalledPackagesPath \"" +
                            testfix::Narrow(packages) + "\"\r\n");
    return packages;
}

std::vector<std::wstring> SimulatorLines()
{
    SupportFacts facts;
    facts.simulators = FindSimulatorsOnMachine();
    SupportFindings findings;
    DescribeSimulatorsOnMachine(facts, findings);
    // The heading and the blank line after the block are not the simulators' lines.
    return std::vector<std::wstring>(findings.details.begin() + 1, findings.details.end() - 1);
}

class SimulatorsOnMachineTest : public testing::Test {
protected:
    void SetUp() override { testfix::ForgetSimulators(); }
    void TearDown() override { testfix::ForgetSimulators(); }
};
} // namespace

TEST_F(SimulatorsOnMachineTest, EachSimulatorAndEdition)
{
    const std::wstring hkcuP3D = std::wstring(kHkcu) + L"Software\\Lockheed Martin\\Prepar3D ";
    const std::wstring hklmP3D = std::wstring(kHklm) + L"SOFTWARE\\Lockheed Martin\\Prepar3D ";
    const struct {
        const char* name;
        // Lays the simulator and answers the one line it must give.
        std::function<std::wstring()> lay;
    } cases[] = {
        {"Flight Simulator 2004",
         [] {
             const std::wstring folder = LayProgram(L"fs9.exe", false);
             testfix::RecordSimulatorRoot(9, folder);
             return L"  Microsoft Flight Simulator 2004: " + folder + L": fs9.exe present, 32-bit; recorded in " + kHklm +
                    L"Software\\Microsoft\\Microsoft Games\\Flight Simulator\\9.0, value EXE Path";
         }},
        {"FSX, recorded by its installer and by its first start",
         [] {
             const std::wstring folder = LayProgram(L"fsx.exe", false);
             testfix::RecordSimulatorRoot(10, folder);
             Record(HKEY_CURRENT_USER, L"Software\\Microsoft\\Microsoft Games\\Flight Simulator\\10.0", L"AppPath",
                    folder + L"\\");
             return L"  Microsoft Flight Simulator X: " + folder + L": fsx.exe present, 32-bit; recorded in " + kHklm +
                    L"Software\\Microsoft\\Microsoft Games\\Flight Simulator\\10.0, value SetupPath and " + kHkcu +
                    L"Software\\Microsoft\\Microsoft Games\\Flight Simulator\\10.0, value AppPath";
         }},
        {"FSX Steam Edition",
         [] {
             const std::wstring folder = LayProgram(L"fsx.exe", false);
             Record(HKEY_LOCAL_MACHINE, L"SOFTWARE\\DovetailGames\\FSX", L"Install_Path", folder);
             return L"  Microsoft Flight Simulator X Steam Edition: " + folder +
                    L": fsx.exe present, 32-bit; recorded in " + kHklm + L"SOFTWARE\\DovetailGames\\FSX, value Install_Path";
         }},
        {"the first Prepar3D",
         [] {
             const std::wstring folder = LayProgram(L"Prepar3D.exe", false);
             Record(HKEY_CURRENT_USER, L"Software\\LockheedMartin\\Prepar3D", L"AppPath", folder);
             return L"  Lockheed Martin Prepar3D v1: " + folder + L": Prepar3D.exe present, 32-bit; recorded in " +
                    kHkcu + L"Software\\LockheedMartin\\Prepar3D, value AppPath";
         }},
        {"Prepar3D v2",
         [] {
             const std::wstring folder = LayProgram(L"Prepar3D.exe", false);
             testfix::RecordSimulatorRoot(12, folder);
             return L"  Lockheed Martin Prepar3D V2: " + folder + L": Prepar3D.exe present, 32-bit; recorded in " +
                    kHklm + L"Software\\Lockheed Martin\\Prepar3D v2, value SetupPath";
         }},
        {"Prepar3D v3, per user",
         [hkcuP3D] {
             const std::wstring folder = LayProgram(L"Prepar3D.exe", false);
             Record(HKEY_CURRENT_USER, L"Software\\Lockheed Martin\\Prepar3D v3", L"AppPath", folder);
             return L"  Lockheed Martin Prepar3D v3: " + folder + L": Prepar3D.exe present, 32-bit; recorded in " +
                    hkcuP3D + L"v3, value AppPath";
         }},
        {"Prepar3D v4, per user and in the 64-bit view",
         [hkcuP3D, hklmP3D] {
             const std::wstring folder = LayProgram(L"Prepar3D.exe", true);
             Record(HKEY_CURRENT_USER, L"Software\\Lockheed Martin\\Prepar3D v4", L"AppPath", folder + L"\\");
             Record(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Lockheed Martin\\Prepar3D v4", L"SetupPath", folder, kView64);
             return L"  Lockheed Martin Prepar3D v4: " + folder + L"\\: Prepar3D.exe present, 64-bit; recorded in " +
                    hkcuP3D + L"v4, value AppPath and " + hklmP3D + L"v4, value SetupPath (64-bit view)";
         }},
        {"Prepar3D v5, only in the 64-bit view",
         [hklmP3D] {
             const std::wstring folder = LayProgram(L"Prepar3D.exe", true);
             Record(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Lockheed Martin\\Prepar3D v5", L"SetupPath", folder, kView64);
             return L"  Lockheed Martin Prepar3D v5: " + folder + L": Prepar3D.exe present, 64-bit; recorded in " +
                    hklmP3D + L"v5, value SetupPath (64-bit view)";
         }},
        {"Prepar3D v6, its program gone",
         [hkcuP3D] {
             const std::wstring folder = testfix::MakeScratchFolder(L"p3d6");
             Record(HKEY_CURRENT_USER, L"Software\\Lockheed Martin\\Prepar3D v6", L"AppPath", folder);
             return L"  Lockheed Martin Prepar3D v6: " + folder + L": Prepar3D.exe not found; recorded in " + hkcuP3D +
                    L"v6, value AppPath";
         }},
        {"a recorded folder that is gone",
         [hkcuP3D] {
             Record(HKEY_CURRENT_USER, L"Software\\Lockheed Martin\\Prepar3D v3", L"AppPath", L"Q:\\Gone\\P3D v3");
             return L"  Lockheed Martin Prepar3D v3: Q:\\Gone\\P3D v3: folder missing; recorded in " + hkcuP3D +
                    L"v3, value AppPath";
         }},
        {"the 2020 simulator from the Microsoft Store",
         [] {
             const wchar_t* name = L"Microsoft Flight Simulator 2020 (Microsoft Store)";
             const std::wstring packages = LayPackages(name, L"Official\\OneStore\\fs-base");
             return std::wstring(L"  ") + name + L": packages in " + packages + L": its own packages there; recorded in " +
                    testfix::UserCfgPathOf(testfix::KnownSimulatorNamed(name));
         }},
        {"the 2020 simulator from Steam",
         [] {
             const wchar_t* name = L"Microsoft Flight Simulator 2020 (Steam)";
             const std::wstring packages = LayPackages(name, L"Official\\Steam");
             return std::wstring(L"  ") + name + L": packages in " + packages + L": its own packages there; recorded in " +
                    testfix::UserCfgPathOf(testfix::KnownSimulatorNamed(name));
         }},
        {"the 2020 simulator from the disc",
         [] {
             const wchar_t* name = L"Microsoft Flight Simulator 2020 (boxed)";
             const std::wstring packages = LayPackages(name, L"Official\\OneStore");
             return std::wstring(L"  ") + name + L": packages in " + packages + L": its own packages there; recorded in " +
                    testfix::UserCfgPathOf(testfix::KnownSimulatorNamed(name));
         }},
        {"the 2024 simulator from the Microsoft Store",
         [] {
             const wchar_t* name = L"Microsoft Flight Simulator 2024 (Microsoft Store)";
             const std::wstring packages = LayPackages(name, L"Official2024");
             return std::wstring(L"  ") + name + L": packages in " + packages + L": its own packages there; recorded in " +
                    testfix::UserCfgPathOf(testfix::KnownSimulatorNamed(name));
         }},
        {"the 2024 simulator from Steam, its own packages not there",
         [] {
             const wchar_t* name = L"Microsoft Flight Simulator 2024 (Steam)";
             const std::wstring packages = LayPackages(name, L"Official");
             return std::wstring(L"  ") + name + L": packages in " + packages +
                    L": none of its own packages there; recorded in " +
                    testfix::UserCfgPathOf(testfix::KnownSimulatorNamed(name));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testfix::ForgetSimulators();
        const std::wstring line = c.lay();
        EXPECT_EQ(SimulatorLines(), std::vector<std::wstring>{line});
    }
}

// Prepar3D v4 and later are 64-bit programs whose installers write the 64-bit view: a value written only
// where a 32-bit installer would write it is not theirs.
TEST_F(SimulatorsOnMachineTest, Prepar3Dv4MachineValueOnlyIn64BitView)
{
    const std::wstring folder = LayProgram(L"Prepar3D.exe", true);
    Record(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Lockheed Martin\\Prepar3D v4", L"SetupPath", folder, kView32);
    EXPECT_EQ(SimulatorLines(), std::vector<std::wstring>{L"  none recorded"});
}
