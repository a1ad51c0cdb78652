#include "checks/trust/WinTrustCheck.h"

#include <gtest/gtest.h>

#include "core/SimPlatform.h"

TEST(CheckWinTrust, TheFlagThatStopsTheSimulatorAsking)
{
    const std::wstring never63c00 =
        L"The WinTrust Software Publishing State is 0x63c00: the simulator marks every new or updated module not to "
        L"be loaded without asking; reset it to 0x23c00, then delete the module's line in [Trusted].";
    const WinTrustFacts neverAsks{true, true, 0x63C00, L""};
    const struct {
        const char* what;
        int platform;
        WinTrustFacts winTrust;
        const wchar_t* detail;
        std::vector<std::wstring> problems;
    } cases[] = {
        {"FSX, flag set", SimPlatformFSX, neverAsks, L"WinTrust Software Publishing State: 0x63c00", {never63c00}},
        {"FSX Steam Edition, flag set",
         SimPlatformFSXSE,
         neverAsks,
         L"WinTrust Software Publishing State: 0x63c00",
         {never63c00}},
        {"Prepar3D v2, flag set",
         SimPlatformPrepar3Dv2,
         neverAsks,
         L"WinTrust Software Publishing State: 0x63c00",
         {never63c00}},
        {"FS2004 keeps no trust list",
         SimPlatformFS2004,
         neverAsks,
         L"WinTrust Software Publishing State: 0x63c00",
         {}},
        {"only the flag: the other flags are kept as they are",
         SimPlatformFSX,
         {true, true, 0x40000, L""},
         L"WinTrust Software Publishing State: 0x40000",
         {L"The WinTrust Software Publishing State is 0x40000: the simulator marks every new or updated module not "
          L"to be loaded without asking; reset it to 0x0, then delete the module's line in [Trusted]."}},
        {"Windows' default",
         SimPlatformFSX,
         {true, true, 0x23C00, L""},
         L"WinTrust Software Publishing State: 0x23c00",
         {}},
        {"not set", SimPlatformFSX, {true, false, 0, L""}, L"WinTrust Software Publishing State: not set", {}},
        {"not read",
         SimPlatformFSX,
         {false, false, 0x63C00, L"Access is denied."},
         L"WinTrust Software Publishing State: could not be read: Access is denied.",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SupportFindings findings;
        CheckWinTrust(c.platform, c.winTrust, findings);
        EXPECT_EQ(findings.details, (std::vector<std::wstring>{c.detail, L""}));
        EXPECT_EQ(findings.problems.Lines(), c.problems);
    }
}
