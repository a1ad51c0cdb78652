#include "checks/simulator/SimulatorsOnMachineCheck.h"

#include "checks/SupportSection.h"
#include "tests/core/checks/SupportFactsFixture.h"

#include <gtest/gtest.h>

namespace {
const SimRootLocation kPrepar3Dv4User{RegistryRoot::CurrentUser, L"Software\\Lockheed Martin\\Prepar3D v4",
                                      L"AppPath"};
const SimRootLocation kPrepar3Dv4Machine{RegistryRoot::LocalMachine, L"SOFTWARE\\Lockheed Martin\\Prepar3D v4",
                                         L"SetupPath", RegistryView::Bits64};

SimulatorFacts Prepar3D(const wchar_t* version, NativeGauges gauges, const std::wstring& folder)
{
    SimulatorFacts simulator;
    simulator.name = std::wstring(L"Lockheed Martin Prepar3D ") + version;
    simulator.gauges = gauges;
    simulator.folder = folder;
    simulator.folderExists = true;
    simulator.programFile = L"Prepar3D.exe";
    simulator.programPresent = true;
    simulator.programKind = gauges == NativeGauges::Bits64 ? ModuleKind::Image64 : ModuleKind::Exe32;
    simulator.recordedIn = {kPrepar3Dv4User};
    return simulator;
}

SimulatorFacts Msfs2020Steam(const std::wstring& packages)
{
    SimulatorFacts simulator;
    simulator.name = L"Microsoft Flight Simulator 2020 (Steam)";
    simulator.gauges = NativeGauges::None;
    simulator.folder = packages;
    simulator.folderExists = true;
    simulator.packagesConfirmed = true;
    simulator.communityFolders = {packages + L"\\Community"};
    simulator.userCfg = L"C:\\Users\\pilot\\AppData\\Roaming\\Microsoft Flight Simulator\\UserCfg.opt";
    return simulator;
}

SimulatorFacts TheFsx()
{
    SimulatorFacts fsx;
    fsx.name = L"Microsoft Flight Simulator X";
    fsx.platform = SimPlatformFSX;
    fsx.folder = L"C:\\FSX\\";
    fsx.folderExists = true;
    fsx.programFile = L"fsx.exe";
    fsx.programPresent = true;
    fsx.programKind = ModuleKind::Exe32;
    fsx.recordedIn = {{RegistryRoot::LocalMachine, L"Software\\Microsoft\\Microsoft Games\\Flight Simulator\\10.0",
                       L"SetupPath"}};
    return fsx;
}

// The healthy FSX with the title installed, beside Prepar3D v5 and the 2020 simulator.
SupportFacts BesideNewerSimulators()
{
    SupportFacts facts = HealthyFacts();
    facts.title.index = 7;
    facts.simulators = {TheFsx(), Prepar3D(L"v5", NativeGauges::Bits64, L"D:\\P3D v5"),
                        Msfs2020Steam(L"E:\\MSFS Packages")};
    return facts;
}

void Uninstall(SupportFacts& facts)
{
    for (TitleFolderFacts& folder : facts.title.folders)
        folder.exists = false;
}

} // namespace

TEST(SimulatorsOnMachine, HealthyBesideNewerSimulatorsNamesNothing)
{
    SupportFacts facts = BesideNewerSimulators();
    // A record of a simulator that is gone is a detail, and so is one whose packages folder is empty.
    SimulatorFacts gone = Prepar3D(L"v3", NativeGauges::Bits32, L"F:\\Old P3D v3");
    gone.folderExists = false;
    gone.programPresent = false;
    facts.simulators.push_back(gone);
    const SupportFindings findings = RunSupportChecks(facts);
    EXPECT_TRUE(findings.problems.Empty()) << testing::PrintToString(findings.problems.Lines());
    EXPECT_NE(ComposeSupportSection(findings).find(
                  L"Simulators on this machine:\n"
                  L"  Microsoft Flight Simulator X: C:\\FSX\\: fsx.exe present, 32-bit; recorded in "
                  L"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Microsoft Games\\Flight Simulator\\10.0, value "
                  L"SetupPath\n"
                  L"  Lockheed Martin Prepar3D v5: D:\\P3D v5: Prepar3D.exe present, 64-bit; recorded in "
                  L"HKEY_CURRENT_USER\\Software\\Lockheed Martin\\Prepar3D v4, value AppPath\n"
                  L"  Microsoft Flight Simulator 2020 (Steam): packages in E:\\MSFS Packages: its own packages "
                  L"there; recorded in C:\\Users\\pilot\\AppData\\Roaming\\Microsoft Flight Simulator\\UserCfg.opt\n"
                  L"  Lockheed Martin Prepar3D v3: F:\\Old P3D v3: folder missing; recorded in "
                  L"HKEY_CURRENT_USER\\Software\\Lockheed Martin\\Prepar3D v4, value AppPath\n\n"),
              std::wstring::npos)
        << testing::PrintToString(ComposeSupportSection(findings));
}

// Where the title is besides the chosen simulator, and whether that simulator is here at all: each case
// with every problem it must give, in order.
TEST(SimulatorsOnMachine, TitleAndChosenSimulatorElsewhere)
{
    const std::wstring title = L"The Morvane Z-14 Serrin";
    const TitleElsewhereFacts inV3{0, L"D:\\P3D v3", 2, 3, L"Lockheed Martin Prepar3D v3", NativeGauges::Bits32};
    const TitleElsewhereFacts inV4{0, L"D:\\P3D v4", 3, 3, L"Lockheed Martin Prepar3D v4", NativeGauges::Bits64};
    const TitleElsewhereFacts inCommunity{0, L"E:\\MSFS Packages\\Community", 1, 3,
                                          L"Microsoft Flight Simulator 2020 (Steam)", NativeGauges::None};
    const std::wstring intoFsx = L"install it into Microsoft Flight Simulator X at C:\\FSX\\ instead.";
    const std::wstring notRecorded = L"Microsoft Flight Simulator X is not recorded on this machine and fsx.exe is not in ";
    const std::wstring wrongBox = L": the box ticked may be the wrong one; run Tarvik again and tick the simulator the "
                                  L"title was installed into.";
    const struct {
        const char* name;
        void (*arrange)(SupportFacts&, const TitleElsewhereFacts&, const TitleElsewhereFacts&,
                        const TitleElsewhereFacts&);
        std::vector<std::wstring> problems;
    } cases[] = {
        {"in a 32-bit Prepar3D the title does not list",
         [](SupportFacts& f, const TitleElsewhereFacts& v3, const TitleElsewhereFacts&, const TitleElsewhereFacts&) {
             Uninstall(f);
             f.title.elsewhere = {v3};
         },
         {title + L" is not installed in C:\\FSX, but it is in Lockheed Martin Prepar3D v3 at D:\\P3D v3: choose that "
                  L"simulator, or install the title into this one."}},
        {"in a 64-bit Prepar3D",
         [](SupportFacts& f, const TitleElsewhereFacts&, const TitleElsewhereFacts& v4, const TitleElsewhereFacts&) {
             Uninstall(f);
             f.title.elsewhere = {v4};
         },
         {title + L" is installed in Lockheed Martin Prepar3D v4 at D:\\P3D v4, a 64-bit simulator, which cannot load "
                  L"the title's 32-bit gauges: " + intoFsx}},
        {"in a Community folder",
         [](SupportFacts& f, const TitleElsewhereFacts&, const TitleElsewhereFacts&, const TitleElsewhereFacts& c) {
             Uninstall(f);
             f.title.elsewhere = {c};
         },
         {title + L" is in the Community folder E:\\MSFS Packages\\Community of Microsoft Flight Simulator 2020 "
                  L"(Steam), which loads no native gauges at all, so the title cannot work there: " + intoFsx}},
        {"in all three: each named",
         [](SupportFacts& f, const TitleElsewhereFacts& v3, const TitleElsewhereFacts& v4,
            const TitleElsewhereFacts& c) {
             Uninstall(f);
             f.title.elsewhere = {v3, v4, c};
         },
         {title + L" is not installed in C:\\FSX, but it is in Lockheed Martin Prepar3D v3 at D:\\P3D v3: choose that "
                  L"simulator, or install the title into this one.",
          title + L" is installed in Lockheed Martin Prepar3D v4 at D:\\P3D v4, a 64-bit simulator, which cannot load "
                  L"the title's 32-bit gauges: " + intoFsx,
          title + L" is in the Community folder E:\\MSFS Packages\\Community of Microsoft Flight Simulator 2020 "
                  L"(Steam), which loads no native gauges at all, so the title cannot work there: " + intoFsx}},
        {"in a 64-bit Prepar3D, none of the simulators it supports here",
         [](SupportFacts& f, const TitleElsewhereFacts&, const TitleElsewhereFacts& v4, const TitleElsewhereFacts&) {
             Uninstall(f);
             f.title.elsewhere = {v4};
             f.simulators.erase(f.simulators.begin());
         },
         {title + L" is installed in Lockheed Martin Prepar3D v4 at D:\\P3D v4, a 64-bit simulator, which cannot load "
                  L"the title's 32-bit gauges: install it into Microsoft Flight Simulator X, Microsoft Flight Simulator "
                  L"X Steam Edition or Lockheed Martin Prepar3D V2, the simulators it supports."}},
        {"the chosen simulator browsed to, not here, others are",
         [](SupportFacts& f, const TitleElsewhereFacts&, const TitleElsewhereFacts&, const TitleElsewhereFacts&) {
             f.rootSource = {SimRootSource::Kind::FolderPicker, {}};
             f.program.present = false;
             f.simulators.erase(f.simulators.begin());
         },
         {notRecorded + L"C:\\FSX, while Lockheed Martin Prepar3D v5 at D:\\P3D v5 and Microsoft Flight Simulator "
                        L"2020 (Steam) at E:\\MSFS Packages are" + wrongBox}},
        {"the folder browsed to is another simulator's",
         [](SupportFacts& f, const TitleElsewhereFacts&, const TitleElsewhereFacts&, const TitleElsewhereFacts&) {
             f.rootSource = {SimRootSource::Kind::FolderPicker, {}};
             f.program.present = false;
             f.simPath = L"D:\\P3D v5\\";
             f.simulators = {f.simulators[1]};
             f.drives[0].path = f.simPath;
         },
         {notRecorded + L"D:\\P3D v5\\, while Lockheed Martin Prepar3D v5 at D:\\P3D v5 is" + wrongBox}},
        {"the chosen simulator recorded, its program missing",
         [](SupportFacts& f, const TitleElsewhereFacts&, const TitleElsewhereFacts&, const TitleElsewhereFacts&) {
             f.program.present = false;
         },
         {L"The simulator's program file fsx.exe is missing from C:\\FSX: repair or reinstall the simulator."}},
        {"browsed to, its program missing, no other simulator",
         [](SupportFacts& f, const TitleElsewhereFacts&, const TitleElsewhereFacts&, const TitleElsewhereFacts&) {
             f.rootSource = {SimRootSource::Kind::FolderPicker, {}};
             f.program.present = false;
             f.simulators = {f.simulators[0]};
             f.simulators[0].programPresent = false;
         },
         {L"The simulator's program file fsx.exe is missing from C:\\FSX: repair or reinstall the simulator."}},
    };
    for (const auto& c : cases) {
        SupportFacts facts = BesideNewerSimulators();
        c.arrange(facts, inV3, inV4, inCommunity);
        EXPECT_EQ(RunSupportChecks(facts).problems.Lines(), c.problems) << c.name;
    }
}
