#include "tests/windows/WineFixture.h"
#include "checks/title/TitleCheck.h"
#include "core/Paths.h"
#include "probes/SupportProbes_win.h"
#include "probes/TitleProbes_win.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {
void Copy(const std::wstring& from, const std::wstring& to)
{
    testfix::MakeFolders(to.substr(0, to.rfind(L'\\')));
    ASSERT_TRUE(CopyFileW(from.c_str(), to.c_str(), FALSE)) << testfix::Narrow(from);
}
} // namespace

// A title laid on real files with one fault of each kind: the probe tells a missing folder from an empty
// one and reads what each gauge file is, and the checks name each fault.
TEST(TitleProbes, PartlyInstalledTitle)
{
    const std::wstring root = testfix::MakeInstallation(10, 10);
    const std::wstring aircraft = root + L"\\SimObjects\\Airplanes\\";
    testfix::WriteBytes(aircraft + L"Harrowmere Z14A\\aircraft.cfg", "x");
    testfix::WriteBytes(aircraft + L"Harrowmere Z14A\\panel\\panel.cfg", "x");
    testfix::MakeFolders(aircraft + L"Harrowmere Z14B");
    Copy(testfix::PeTestModule(L"Plain32.dll"), root + L"\\Gauges\\Z14Panel.dll");
    Copy(testfix::PeTestModule(L"Plain64.dll"), root + L"\\Gauges\\Mesorin.dll");
    testfix::WriteBytes(root + L"\\Gauges\\HMNavset.gau", "");
    testfix::WriteBytes(root + L"\\Gauges\\HarrowZ14.CAB", "MSCF and the rest of the cabinet");
    testfix::WriteBytes(root + L"\\Gauges\\HMRadioSet.CAB", "PK\x03\x04 a zip, not a cabinet");

    SupportSubject subject{10,
                           root,
                           {},
                           {L"Gauges\\HMRadioSet.CAB", L"Gauges\\HarrowZ14.CAB", L"Gauges\\HMNavset.gau",
                            L"Gauges\\Z14Panel.dll", L"Gauges\\Mesorin.dll", L"Gauges\\KV-30.dll"},
                           root,
                           L"Morvane Z-14 Serrin",
                           {L"SimObjects\\Airplanes\\Harrowmere Z14A", L"SimObjects\\Airplanes\\Harrowmere Z14B",
                            L"SimObjects\\Airplanes\\Harrowmere Z14C"}};
    std::atomic<bool> noStop{false};
    const SupportFacts facts = GatherSupportFacts(subject, noStop);

    ASSERT_EQ(facts.title.folders.size(), 3u);
    const TitleFolderFacts& full = facts.title.folders[0];
    EXPECT_TRUE(full.exists && full.error.empty());
    EXPECT_EQ(full.files, 1u);
    EXPECT_EQ(full.folders, 1u);
    EXPECT_TRUE(facts.title.folders[1].exists);
    EXPECT_EQ(facts.title.folders[1].files + facts.title.folders[1].folders, 0u);
    EXPECT_FALSE(facts.title.folders[2].exists);

    ASSERT_EQ(facts.gauges.size(), 6u);
    EXPECT_FALSE(facts.gauges[0].cabinetSignature);
    EXPECT_TRUE(facts.gauges[1].cabinetSignature);
    EXPECT_EQ(facts.gauges[2].module, ModuleKind::NotPe);
    EXPECT_EQ(facts.gauges[3].module, ModuleKind::Dll32);
    EXPECT_EQ(facts.gauges[4].module, ModuleKind::Image64);
    EXPECT_FALSE(facts.gauges[5].exists);

    SupportFindings findings;
    CheckTitle(facts, findings);
    const std::vector<std::wstring> expected = {
        L"The Morvane Z-14 Serrin is only partly installed in " + root +
            L": SimObjects\\Airplanes\\Harrowmere Z14C is missing: reinstall it.",
        L"The gauge file " + root + L"\\Gauges\\KV-30.dll is missing: reinstall the Morvane Z-14 Serrin.",
        L"The gauge file " + root +
            L"\\Gauges\\HMNavset.gau is empty, which the 32-bit simulator cannot load: reinstall the Morvane Z-14 "
            L"Serrin.",
        L"The gauge file " + root +
            L"\\Gauges\\Mesorin.dll is a 64-bit module, which the 32-bit simulator cannot load: reinstall the "
            L"Morvane Z-14 Serrin.",
        L"The gauge file " + root +
            L"\\Gauges\\HMRadioSet.CAB is not a cabinet file, so the simulator cannot read the gauges in it: "
            L"reinstall the Morvane Z-14 Serrin.",
    };
    EXPECT_EQ(findings.problems.Lines(), expected);
}

// A simulator without any of the title's folders has not got the title at all.
TEST(TitleProbes, TitleNotInstalled)
{
    const std::wstring root = testfix::MakeInstallation(9, 10);
    const std::vector<TitleFolderFacts> folders =
        LookAtTitleFolders(root, {L"Aircraft\\HM J5", L"Aircraft\\HM Vandle Classic"});
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_FALSE(folders[0].exists || folders[1].exists);
    testfix::WriteBytes(root + L"\\Aircraft\\HM J5", "a file where the folder should be");
    EXPECT_FALSE(LookAtTitleFolders(root, {L"Aircraft\\HM J5"})[0].exists);
}
