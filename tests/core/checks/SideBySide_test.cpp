#include "checks/formats/SideBySide.h"
#include "checks/SupportSection.h"
#include "checks/modules/SimConnectVersions.h"
#include "tests/core/checks/SupportFactsFixture.h"

#include <gtest/gtest.h>

TEST(SideBySideVersions, FromFolderNames)
{
    const std::vector<std::wstring> folders = {
        L"x86_microsoft.flightsimulator.simconnect_67c7c14424d61b5b_10.0.60905.0_x-ww_8c8b0a1b",
        L"X86_Microsoft.FlightSimulator.SimConnect_67c7c14424d61b5b_10.0.61259.0_none_1234",
        L"x86_microsoft.flightsimulator.simconnect_67c7c14424d61b5b_10.0.61259.0_none_5678",
        L"x86_microsoft.flightsimulator.simconnect_67c7c14424d61b5b_notaversion_none_1",
        L"x86_microsoft.flightsimulator.simconnect_67c7c14424d61b5b",
        L"amd64_microsoft.flightsimulator.simconnect_67c7c14424d61b5b_10.0.62615.0_none_1",
        L"x86_microsoft.vc90.crt_1fc8b3b9a1e18e3b_9.0.21022.8_none_bcb86ed6ac711f91",
    };
    EXPECT_EQ(SideBySideVersions(folders, kSimConnectAssemblyPrefix),
              (std::vector<std::wstring>{L"10.0.60905.0", L"10.0.61259.0"}));
    EXPECT_EQ(SideBySideVersions(folders, L"x86_microsoft.vc90.crt_"), std::vector<std::wstring>{L"9.0.21022.8"});
    EXPECT_TRUE(SideBySideVersions(folders, L"x86_microsoft.vc80.crt_").empty());
}

TEST(SideBySideVersions, VersionsAndReleases)
{
    EXPECT_TRUE(SameVersion(L"10.0.61259.0", L"10.0.61259"));
    EXPECT_FALSE(SameVersion(L"10.0.61259.0", L"10.0.61242.0"));
    EXPECT_FALSE(SameVersion(L"", L""));
    EXPECT_FALSE(SameVersion(L"10.x", L"10.x"));
    EXPECT_STREQ(SimConnectRelease(L"10.0.61242.0"), L"FSX SP1");
    EXPECT_STREQ(SimConnectRelease(L"10.0.62608.0"), L"");
}

// A side-by-side folder of thousands of assemblies gives one short details line, and every
// version still counts for the modules that need it.
TEST(SideBySideVersions, ThousandsOfAssembliesGiveOneShortLine)
{
    SupportFacts facts = HealthyFacts();
    for (int i = 0; i < 5000; ++i)
        facts.sideBySide.folderNames.push_back(L"x86_microsoft.flightsimulator.simconnect_67c7c14424d61b5b_10.0." +
                                               std::to_wstring(i) + L".0_none_" + std::to_wstring(i));
    facts.loaderLists[0].entries[1].module.dependencies = {{L"Microsoft.FlightSimulator.SimConnect", L"10.0.4999.0"}};
    const SupportFindings findings = RunSupportChecks(facts);
    EXPECT_TRUE(findings.problems.Empty()) << testing::PrintToString(findings.problems.Lines());
    const std::wstring text = ComposeSupportSection(findings);
    const size_t line = text.find(L"SimConnect installed: 10.0.61259.0 (FSX SP2 / Acceleration), 10.0.0.0, ");
    ASSERT_NE(line, std::wstring::npos);
    EXPECT_EQ(text.substr(text.find(L'\n', line) - 14, 14), L" and 4991 more");
}
