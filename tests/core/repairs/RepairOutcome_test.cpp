#include "repairs/RepairOutcome.h"

#include <gtest/gtest.h>

namespace {
RepairResult ListRewritten()
{
    RepairResult result;
    result.offer = {RepairKind::LoaderList, L"C:\\Users\\Pawe\u0142\\dll.xml", L"", 0, 3};
    result.done = true;
    result.backupPath = L"C:\\Users\\Pawe\u0142\\dll.xml.20261213-194012.bak";
    return result;
}

RepairResult WinTrustDenied()
{
    RepairResult result;
    result.offer = {RepairKind::WinTrustState, L"", L"", 0x63c00, 0};
    result.failure = L"Access to its registry key was denied.";
    return result;
}
} // namespace

// Support reads what changed, and what did not and why, below the report.
TEST(RepairOutcome, BlockAndMessageSayWhatChangedAndWhatDidNot)
{
    RepairResult lines;
    lines.offer = {RepairKind::MistrustedLines, L"C:\\fsx.cfg", L"", 0, 2};
    lines.done = true;
    lines.removedLines = 2;
    lines.backupPath = L"C:\\fsx.cfg.20261213-194012-2.bak";
    RepairResult trust = WinTrustDenied();
    const std::vector<RepairResult> results = {ListRewritten(), trust, lines};

    EXPECT_EQ(ComposeRepairsBlock(results, L"on Sunday December 13, 2026 at 19:40:12", 1),
              L"\n\n------------------------\n\nREPAIRS on Sunday December 13, 2026 at 19:40:12\n\n"
              L"- Rewrote C:\\Users\\Pawe\u0142\\dll.xml as a well-formed list of its 3 entries; the original is kept "
              L"as C:\\Users\\Pawe\u0142\\dll.xml.20261213-194012.bak.\n"
              L"- The WinTrust Software Publishing State was not repaired: Access to its registry key was denied. "
              L"Nothing was changed for it.\n"
              L"- Deleted 2 lines of [Trusted] in C:\\fsx.cfg that marked a module never to be loaded; the original "
              L"is kept as C:\\fsx.cfg.20261213-194012-2.bak.\n"
              L"\nProblems found after the repairs: 1\n");
    // Closed before the checks could run again: no count is claimed.
    EXPECT_EQ(ComposeRepairsBlock({trust}, L"d", std::nullopt).find(L"Problems found"), std::wstring::npos);

    // What else a rewrite changed is said with it.
    RepairResult declared = ListRewritten();
    declared.note = L"its declaration named the encoding UTF-16 and now names Windows-1252";
    EXPECT_EQ(ComposeRepairMessage({declared}),
              L"Rewrote C:\\Users\\Pawe\u0142\\dll.xml as a well-formed list of its 3 entries (its declaration named "
              L"the encoding UTF-16 and now names Windows-1252); the original is kept as "
              L"C:\\Users\\Pawe\u0142\\dll.xml.20261213-194012.bak.");

    trust.done = true;
    trust.newState = 0x23c00;
    EXPECT_EQ(ComposeRepairMessage({trust, ListRewritten()}),
              L"Cleared the flag 0x40000 of the WinTrust Software Publishing State: it was 0x63c00 and is now "
              L"0x23c00.\n\nRewrote C:\\Users\\Pawe\u0142\\dll.xml as a well-formed list of its 3 entries; the "
              L"original is kept as C:\\Users\\Pawe\u0142\\dll.xml.20261213-194012.bak.");
}

// A name from the disk is data: a line break in it never starts a line of the block.
TEST(RepairOutcome, NamesNeverShapeTheBlock)
{
    RepairResult result = ListRewritten();
    result.offer.path = L"C:\\A\r\n- Rewrote\\dll.xml";
    const std::wstring block = ComposeRepairsBlock({result}, L"d", 0);
    EXPECT_NE(block.find(L"C:\\A<U+000D><U+000A>- Rewrote\\dll.xml"), std::wstring::npos) << block;
    EXPECT_NE(DescribeRepairChoice(result.offer, L"x\ny.bak").find(L"x<U+000A>y.bak"), std::wstring::npos);
}
