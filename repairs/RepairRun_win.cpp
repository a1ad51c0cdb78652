#include "repairs/RepairRun_win.h"

#include <windows.h>

#include "checks/repairs/RepairOffers.h"
#include "core/TextFormat.h"
#include "repairs/LoaderListRepair_win.h"
#include "repairs/SimulatorRunning_win.h"
#include "repairs/TrustRepairs_win.h"

namespace {
RepairResult Refused(const RepairOffer& offer, std::wstring why)
{
    RepairResult result;
    result.offer = offer;
    result.failure = std::move(why);
    return result;
}

RepairResult Repair(const RepairOffer& offer, const std::wstring& stamp)
{
    switch (offer.kind) {
    case RepairKind::LoaderList:
        return RepairLoaderList(offer, stamp);
    case RepairKind::WinTrustState:
        return RepairWinTrustState(offer);
    case RepairKind::MistrustedLines:
        return RepairMistrustedLines(offer, stamp);
    }
    return Refused(offer, L"Tarvik does not know this repair.");
}
} // namespace

std::wstring RepairStamp()
{
    SYSTEMTIME now = {};
    GetLocalTime(&now);
    wchar_t stamp[32];
    swprintf(stamp, 32, L"%04u%02u%02u-%02u%02u%02u", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
             now.wSecond);
    return stamp;
}

std::vector<RepairResult> RunRepairs(const RepairPlan& plan, const std::vector<RepairOffer>& chosen,
                                     const std::wstring& stamp, const std::atomic<bool>& stop)
{
    std::vector<RepairResult> results;
    // The simulator writes its configuration back when it exits, over whatever was repaired meanwhile.
    const bool simulatorRunning = IsProgramRunning(plan.simulatorProgram);
    for (const RepairOffer& offer : chosen) {
        if (simulatorRunning)
            results.push_back(Refused(offer, FormatText(L"The simulator is running (%s): close it first, then "
                                                        L"repair again.",
                                                        {plan.simulatorProgram})));
        else if (stop)
            results.push_back(Refused(offer, L"Tarvik was closed before this repair began."));
        else
            results.push_back(Repair(offer, stamp));
    }
    return results;
}

RepairPlan ReviewRepairOffers(const RepairPlan& plan, std::vector<RepairResult>& refused)
{
    RepairPlan reviewed;
    reviewed.simulatorProgram = plan.simulatorProgram;
    for (const RepairOffer& offer : plan.offers) {
        RepairOffer now = offer;
        std::wstring why;
        bool possible = true;
        if (offer.kind == RepairKind::LoaderList) {
            possible = CheckLoaderListRewrite(offer.path, now.entries, why);
            now.change = LoaderListRewriteChange(offer.path, now.entries);
        } else if (offer.kind == RepairKind::MistrustedLines) {
            possible = CountMistrustedLines(offer.path, now.entries, why);
            now.change = MistrustedLinesChange(offer.path, now.entries);
        }
        if (possible)
            reviewed.offers.push_back(std::move(now));
        else
            refused.push_back(Refused(offer, std::move(why)));
    }
    return reviewed;
}
