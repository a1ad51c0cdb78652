#include "checks/trust/TrustCheck.h"

#include "checks/loaderlists/LoaderListReview.h"
#include "core/TextFormat.h"

void CheckTrust(const SupportFacts& facts, const LoaderListReviews& reviews, SupportFindings& findings)
{
    if (facts.loaderLists.empty())
        return;
    std::vector<std::wstring>& d = findings.details;
    if (!facts.trust.read) {
        d.push_back(FormatText(L"Trusted modules (%s): %s", {facts.trust.configPath, facts.trust.readError}));
        d.push_back(L"");
        return;
    }
    d.push_back(FormatText(L"Trusted modules (%s):", {facts.trust.configPath}));
    if (facts.trust.cut)
        d.push_back(L"  only the file's first 16 MB were read: a module not asked there may have an answer after it");
    bool any = false;
    for (const auto& review : reviews) {
        const LoaderListCounts& counts = review->Counts();
        any = any || counts.found > 0;
        d.insert(d.end(), review->TrustLines().begin(), review->TrustLines().end());
        if (counts.found > review->TrustLines().size())
            d.push_back(
                FormatText(L"  ... and %d more modules of %s; of all its modules %d trusted, %d never to be "
                           L"loaded, %d unknown answer, %d not asked yet",
                           {static_cast<long long>(counts.found - review->TrustLines().size()), review->FileName(),
                            static_cast<long long>(counts.trusted), static_cast<long long>(counts.mistrusted),
                            static_cast<long long>(counts.unknownAnswer), static_cast<long long>(counts.notAsked)}));
        findings.problems.Append(review->TrustProblems());
    }
    if (!any)
        d.push_back(L"  no module of the loader lists exists");
    d.push_back(L"");
}
