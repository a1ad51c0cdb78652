#include "checks/trust/WinTrustCheck.h"

#include "checks/common/ProblemSentences.h"
#include "checks/trust/TrustIndex.h"
#include "core/TextFormat.h"

std::wstring WinTrustHex(uint32_t value)
{
    std::wstring digits;
    do {
        digits.insert(digits.begin(), L"0123456789abcdef"[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return L"0x" + digits;
}

std::wstring WinTrustDetail(const WinTrustFacts& winTrust)
{
    if (!winTrust.read)
        return FormatText(L"WinTrust Software Publishing State: could not be read: %s", {winTrust.error});
    return FormatText(L"WinTrust Software Publishing State: %s",
                      {winTrust.present ? WinTrustHex(winTrust.state) : std::wstring(L"not set")});
}

void CheckWinTrust(int platform, const WinTrustFacts& winTrust, SupportFindings& findings)
{
    findings.details.push_back(WinTrustDetail(winTrust));
    findings.details.push_back(L"");
    // The simulators that keep a [Trusted] section are those with a configuration file of their own.
    if (!SimConfigFile(platform) || !winTrust.read || !winTrust.present ||
        (winTrust.state & kWinTrustOnlyPersonalTrust) == 0)
        return;
    findings.problems.Add(
        ProblemKind::TrustNeverAsks,
        FormatText(ProblemPattern(ProblemSentence::TrustNeverAsks),
                   {WinTrustHex(winTrust.state), WinTrustHex(winTrust.state & ~kWinTrustOnlyPersonalTrust)}));
}
