#include "checks/machine/AccountCheck.h"

#include "checks/common/CheckPaths.h"
#include "checks/common/ProblemSentences.h"
#include "core/TextFormat.h"

void CheckAccount(const SupportFacts& facts, SupportFindings& findings)
{
    const AccountFacts& account = facts.account;
    if (account.sessionUser.empty()) {
        findings.details.push_back(FormatText(L"Account: Tarvik runs as %s; the session's user is not known: %s",
                                              {account.runningAs, account.sessionError}));
        return;
    }
    findings.details.push_back(
        FormatText(L"Account: Tarvik runs as %s; the session's user is %s", {account.runningAs, account.sessionUser}));
    // Account names compare without regard to case, as Windows compares them.
    if (FoldCase(account.runningAs) != FoldCase(account.sessionUser))
        findings.problems.Add(ProblemKind::OtherAccount, FormatText(ProblemPattern(ProblemSentence::OtherAccount),
                                                                    {account.runningAs, account.sessionUser,
                                                                     account.runningAs, account.sessionUser}));
}
