#include "repairs/RepairOutcome.h"

#include "checks/trust/WinTrustCheck.h"
#include "core/TextFormat.h"

namespace {
// What was done, as a sentence.
std::wstring Made(const RepairResult& result)
{
    const RepairOffer& offer = result.offer;
    switch (offer.kind) {
    case RepairKind::LoaderList:
        return FormatText(offer.entries == 1 ? L"Rewrote %s as a well-formed list of its %d entry%s; the original is "
                                               L"kept as %s."
                                             : L"Rewrote %s as a well-formed list of its %d entries%s; the original is "
                                               L"kept as %s.",
                          {offer.path, static_cast<long long>(offer.entries),
                           result.note.empty() ? std::wstring() : L" (" + result.note + L")", result.backupPath});
    case RepairKind::WinTrustState:
        return FormatText(L"Cleared the flag 0x40000 of the WinTrust Software Publishing State: it was %s and is "
                          L"now %s.",
                          {WinTrustHex(offer.winTrustState), WinTrustHex(result.newState)});
    case RepairKind::MistrustedLines:
        return FormatText(result.removedLines == 1 ? L"Deleted %d line of [Trusted] in %s that marked a module never "
                                                     L"to be loaded; the original is kept as %s."
                                                   : L"Deleted %d lines of [Trusted] in %s that marked a module never "
                                                     L"to be loaded; the original is kept as %s.",
                          {static_cast<long long>(result.removedLines), offer.path, result.backupPath});
    }
    return {};
}

std::wstring Target(const RepairOffer& offer)
{
    return offer.kind == RepairKind::WinTrustState ? std::wstring(L"The WinTrust Software Publishing State")
                                                   : offer.path;
}

std::wstring Outcome(const RepairResult& result)
{
    if (result.done)
        return Made(result);
    return FormatText(result.unchanged ? L"%s was not repaired: %s Nothing was changed for it."
                                       : L"%s was not repaired: %s",
                      {Target(result.offer), result.failure});
}
} // namespace

std::wstring DescribeRepairChoice(const RepairOffer& offer, const std::wstring& backupName)
{
    if (offer.kind == RepairKind::WinTrustState)
        return WithControlsVisible(offer.change) + L". Its old value is written to DataReport.txt.";
    return FormatText(L"%s. The original is kept beside it as %s.",
                      {WithControlsVisible(offer.change), WithControlsVisible(backupName)});
}

std::wstring ComposeRepairsBlock(const std::vector<RepairResult>& results, const std::wstring& dateText,
                                 std::optional<size_t> problemsAfter)
{
    std::wstring text = FormatText(L"\n\n------------------------\n\nREPAIRS %s\n\n", {dateText});
    for (const RepairResult& result : results)
        text += L"- " + WithControlsVisible(Outcome(result)) + L"\n";
    if (problemsAfter)
        text += FormatText(L"\nProblems found after the repairs: %d\n", {static_cast<long long>(*problemsAfter)});
    return text;
}

std::wstring ComposeRepairMessage(const std::vector<RepairResult>& results)
{
    std::wstring text;
    for (const RepairResult& result : results) {
        if (!text.empty())
            text += L"\n\n";
        text += WithControlsVisible(Outcome(result));
    }
    return text;
}
