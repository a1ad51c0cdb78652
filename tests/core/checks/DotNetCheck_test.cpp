#include "checks/modules/DotNetCheck.h"

#include <gtest/gtest.h>

TEST(FrameworkForRuntime, ByTheMetadataVersion)
{
    const struct {
        const wchar_t* runtime;
        DotNetFramework framework;
    } cases[] = {
        {L"v1.0.3705", DotNetFramework::V35},
        {L"v1.1.4322", DotNetFramework::V35},
        {L"v2.0.50727", DotNetFramework::V35},
        {L"V2.0.50727", DotNetFramework::V35},
        {L"v4.0.30319", DotNetFramework::V4},
        {L"v4.0", DotNetFramework::V4},
        {L"v3.5", DotNetFramework::Unknown},
        {L"v10.0.1", DotNetFramework::Unknown},
        {L"v4", DotNetFramework::Unknown},
        {L"v4.", DotNetFramework::Unknown},
        {L"Standard CLI 2005", DotNetFramework::Unknown},
        {L"", DotNetFramework::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.runtime);
        EXPECT_EQ(FrameworkForRuntime(c.runtime), c.framework);
    }
}

TEST(CheckDotNetNeeds, AModuleWhoseFrameworkIsNotInstalled)
{
    const std::wstring label = L"Modules\\Bridge.dll (dll.xml entry \"Bridge\")";
    const std::wstring needs35 =
        label + L" is a .NET module for runtime v2.0.50727, and the .NET Framework 3.5 is not installed: install the "
                L".NET Framework 3.5 (Windows 10 and later do not turn it on by default: Control Panel, \"Turn "
                L"Windows features on or off\").";
    const std::wstring needs4 = label + L" is a .NET module for runtime v4.0.30319, and no .NET Framework 4 is "
                                        L"installed: install the latest .NET Framework 4 that this Windows supports.";
    const DotNetFacts none{true, false, false, L""};
    const DotNetFacts only4{true, false, true, L""};
    const DotNetFacts only35{true, true, false, L""};
    const DotNetFacts unread{false, false, false, L"Access is denied."};
    const struct {
        const char* what;
        const wchar_t* runtime;
        DotNetFacts dotNet;
        std::vector<std::wstring> lines;
    } cases[] = {
        {"2.0 module, only 4 installed", L"v2.0.50727", only4, {needs35}},
        {"2.0 module, 3.5 installed", L"v2.0.50727", only35, {}},
        {"4 module, only 3.5 installed", L"v4.0.30319", only35, {needs4}},
        {"4 module, 4 installed", L"v4.0.30319", only4, {}},
        {"4 module, none installed", L"v4.0.30319", none, {needs4}},
        {"unknown runtime", L"v9.9", none, {}},
        {"registry not read", L"v2.0.50727", unread, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProblemList problems;
        CheckDotNetNeeds(label, c.runtime, c.dotNet, problems);
        EXPECT_EQ(problems.Lines(), c.lines);
    }
}

TEST(DotNetDetail, WhatIsInstalledOrWhyItIsNotKnown)
{
    EXPECT_EQ(DotNetDetail({true, true, false, L""}), L".NET Framework: 3.5 installed, 4.x not installed");
    EXPECT_EQ(DotNetDetail({true, false, true, L""}), L".NET Framework: 3.5 not installed, 4.x installed");
    EXPECT_EQ(DotNetDetail({false, false, false, L"Access is denied."}),
              L".NET Framework: could not be read: Access is denied.");
}
