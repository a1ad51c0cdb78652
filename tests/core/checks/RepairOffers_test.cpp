#include "checks/repairs/RepairOffers.h"
#include "tests/core/checks/SupportFactsFixture.h"

#include "checks/SupportSection.h"
#include "checks/formats/LoaderListRewrite.h"
#include "core/SimPlatform.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
// The dll.xml found not well-formed, its recovery certain or not.
void DamagedList(SupportFacts& facts, bool certain)
{
    LoaderListFacts& list = facts.loaderLists[0];
    list.wellFormed = false;
    list.recovery.emplace();
    list.recovery->damages.push_back({LoaderListDamageKind::EntryNotClosed, 4, 7, 0, true, L"A", L"a.dll", {}, {}});
    list.recovery->damageCount = 1;
    list.recovery->entries = 2;
    list.recovery->certain = certain;
}
} // namespace

// Each repair is offered where the report's problem shows it, and only there.
TEST(RepairOffers, OnlyWhereAProblemShowsIt)
{
    const std::wstring list = L"C:\\Users\\pilot\\AppData\\Roaming\\Microsoft\\FSX\\dll.xml";
    const std::wstring config = L"C:\\Users\\pilot\\AppData\\Roaming\\Microsoft\\FSX\\fsx.cfg";
    const struct {
        const char* name;
        std::function<void(SupportFacts&)> change;
        std::vector<std::wstring> offers;
    } cases[] = {
        {"healthy", [](SupportFacts&) {}, {}},
        {"damaged list, every character accounted for",
         [](SupportFacts& f) { DamagedList(f, true); },
         {L"Rewrite " + list + L" as a well-formed list that keeps all of its 2 entries"}},
        {"damaged list, some text has no place", [](SupportFacts& f) { DamagedList(f, false); }, {}},
        {"damaged list, no entry recovered: a rewrite would give nothing back",
         [](SupportFacts& f) {
             DamagedList(f, true);
             f.loaderLists[0].recovery->entries = 0;
         },
         {}},
        {"damaged list longer than a rewrite may hold",
         [](SupportFacts& f) {
             DamagedList(f, true);
             f.loaderLists[0].recovery->characters = kLongestRewrittenList + 1;
         },
         {}},
        {"WinTrust flag set",
         [](SupportFacts& f) { f.winTrust.state = 0x63c00; },
         {L"Clear the flag 0x40000 of the WinTrust Software Publishing State: 0x63c00 becomes 0x23c00"}},
        {"WinTrust flag set on FS2004, which keeps no [Trusted] section",
         [](SupportFacts& f) {
             f.winTrust.state = 0x63c00;
             f.platform = SimPlatformFS2004;
             f.loaderLists.clear();
         },
         {}},
        {"a listed module marked never, and another line of an unlisted one",
         [](SupportFacts& f) {
             f.trust.configText = L"[Trusted]\r\nC:\\FSX\\Modules\\cafe.dll.abcd=-1\r\nD:\\Other\\x.dll.ab=-2\r\n";
         },
         {L"Delete the 2 lines of [Trusted] in " + config +
          L" that mark a module never to be loaded, so that the simulator asks again"}},
        {"a never line of a module no list names: nothing the report blames",
         [](SupportFacts& f) { f.trust.configText = L"[Trusted]\r\nD:\\Other\\x.dll.ab=-1\r\n"; },
         {}},
    };
    for (const auto& c : cases) {
        SupportFacts facts = HealthyFacts();
        c.change(facts);
        const RepairPlan plan = RunSupportChecks(facts).repairs;
        std::vector<std::wstring> changes;
        for (const RepairOffer& offer : plan.offers)
            changes.push_back(offer.change);
        EXPECT_EQ(changes, c.offers) << c.name;
        EXPECT_EQ(plan.simulatorProgram, c.offers.empty() ? L"" : L"C:\\FSX\\fsx.exe") << c.name;
    }
}

// A repair refused is not offered again, whatever a later reading offers, until the next report; others stay.
TEST(RepairOffers, RefusedOffersWithdrawn)
{
    RepairPlan plan{{{RepairKind::LoaderList, L"C:\\a\\dll.xml", L"", 0, 2},
                     {RepairKind::LoaderList, L"C:\\a\\exe.xml", L"", 0, 1},
                     {RepairKind::MistrustedLines, L"C:\\a\\fsx.cfg", L"", 0, 3},
                     {RepairKind::WinTrustState, L"", L"", 0x63c00, 0}},
                    L"C:\\FSX\\fsx.exe"};
    WithdrawOffers(plan, {{RepairKind::LoaderList, L"C:\\a\\dll.xml", L"", 0, 5},
                          {RepairKind::WinTrustState, L"", L"", 0x23c00, 0}});
    ASSERT_EQ(plan.offers.size(), 2u);
    EXPECT_EQ(plan.offers[0].path, L"C:\\a\\exe.xml");
    EXPECT_EQ(plan.offers[1].kind, RepairKind::MistrustedLines);
}
