#include "checks/modules/SimConnectCheck.h"

#include "checks/common/CheckPaths.h"
#include "checks/common/ProblemSentences.h"
#include "checks/loaderlists/LoaderListReview.h"
#include "checks/modules/SimConnectVersions.h"
#include "core/SimPlatform.h"
#include "core/TextFormat.h"

namespace {
// A details line names this many versions, then counts the rest.
constexpr size_t kVersionsShown = 10;
} // namespace

void CheckSimConnect(const SupportFacts& facts, const LoaderListReviews& reviews, SupportFindings& findings)
{
    std::vector<std::wstring>& d = findings.details;
    if (!facts.sideBySide.listed) {
        d.push_back(
            FormatText(L"SimConnect: the side-by-side folder could not be searched: %s", {facts.sideBySide.error}));
        d.push_back(L"");
        return;
    }
    const SimConnectVersions installed(facts.sideBySide);
    std::vector<std::wstring> named;
    for (size_t i = 0; i < installed.Installed().size() && i < kVersionsShown; ++i)
        named.push_back(SimConnectVersionName(installed.Installed()[i]));
    named.resize(installed.Installed().size()); // the rest are only counted
    d.push_back(FormatText(L"SimConnect installed: %s",
                           {installed.Installed().empty() ? L"none" : JoinedFirst(named, kVersionsShown)}));
    d.push_back(L"");

    if (installed.Installed().empty() && (facts.platform == SimPlatformFSX || facts.platform == SimPlatformFSXSE))
        findings.problems.Add(ProblemKind::NoSimConnect, ProblemPattern(ProblemSentence::NoSimConnect));
    for (const auto& review : reviews)
        findings.problems.Append(review->SimConnectProblems());
}
