#include "checks/repairs/RepairOffers.h"

#include <algorithm>

#include "checks/formats/LoaderListRewrite.h"
#include "checks/trust/TrustIndex.h"
#include "checks/trust/WinTrustCheck.h"
#include "core/TextFormat.h"

namespace {
void OfferLoaderLists(const SupportFacts& facts, std::vector<RepairOffer>& offers)
{
    for (const LoaderListFacts& list : facts.loaderLists) {
        // A rewrite needs an entry to give back, and a list it can hold in memory.
        if (!list.present || !list.readError.empty() || !list.recovery || list.recovery->damages.empty() ||
            !list.recovery->certain || list.recovery->entries == 0 ||
            list.recovery->characters > kLongestRewrittenList)
            continue;
        offers.push_back({RepairKind::LoaderList, list.path, LoaderListRewriteChange(list.path, list.recovery->entries),
                          0, list.recovery->entries});
    }
}

void OfferWinTrust(const SupportFacts& facts, const ProblemList& problems, std::vector<RepairOffer>& offers)
{
    if (problems.Count(ProblemKind::TrustNeverAsks) == 0)
        return;
    const uint32_t state = facts.winTrust.state;
    offers.push_back({RepairKind::WinTrustState,
                      {},
                      FormatText(L"Clear the flag 0x40000 of the WinTrust Software Publishing State: %s becomes %s",
                                 {WinTrustHex(state), WinTrustHex(state & ~kWinTrustOnlyPersonalTrust)}),
                      state,
                      0});
}

void OfferMistrustedLines(const SupportFacts& facts, const ProblemList& problems, std::vector<RepairOffer>& offers)
{
    if (problems.Count(ProblemKind::NeverToLoad) == 0 || !facts.trust.read)
        return;
    const std::vector<TrustedModule> trusted = ReadTrustedSection(facts.trust.configText);
    const auto lines = static_cast<size_t>(std::count_if(
        trusted.begin(), trusted.end(), [](const TrustedModule& module) { return IsMistrusted(module.value); }));
    if (lines == 0)
        return;
    offers.push_back(
        {RepairKind::MistrustedLines, facts.trust.configPath, MistrustedLinesChange(facts.trust.configPath, lines), 0, lines});
}
} // namespace

std::wstring LoaderListRewriteChange(const std::wstring& path, size_t entries)
{
    return FormatText(entries == 1 ? L"Rewrite %s as a well-formed list that keeps its %d entry"
                                   : L"Rewrite %s as a well-formed list that keeps all of its %d entries",
                      {path, static_cast<long long>(entries)});
}

std::wstring MistrustedLinesChange(const std::wstring& path, size_t lines)
{
    return FormatText(lines == 1 ? L"Delete the %d line of [Trusted] in %s that marks a module never to be loaded, "
                                   L"so that the simulator asks again"
                                 : L"Delete the %d lines of [Trusted] in %s that mark a module never to be loaded, so "
                                   L"that the simulator asks again",
                      {static_cast<long long>(lines), path});
}

RepairPlan OfferRepairs(const SupportFacts& facts, const ProblemList& problems)
{
    RepairPlan plan;
    OfferLoaderLists(facts, plan.offers);
    OfferWinTrust(facts, problems, plan.offers);
    OfferMistrustedLines(facts, problems, plan.offers);
    if (!plan.offers.empty())
        plan.simulatorProgram = facts.program.path;
    return plan;
}

void WithdrawOffers(RepairPlan& plan, const std::vector<RepairOffer>& withdrawn)
{
    std::erase_if(plan.offers, [&](const RepairOffer& offer) {
        return std::any_of(withdrawn.begin(), withdrawn.end(), [&](const RepairOffer& refused) {
            return refused.kind == offer.kind && refused.path == offer.path;
        });
    });
}
