#include "checks/modules/ModuleNeedsCheck.h"

#include "checks/loaderlists/LoaderListReview.h"
#include "checks/modules/DotNetCheck.h"
#include "checks/modules/ModuleNeeds.h"
#include "checks/modules/SimConnectVersions.h"
#include "checks/title/TitleCheck.h"
#include "core/TextFormat.h"

void CheckModuleNeeds(const SupportFacts& facts, const LoaderListReviews& reviews, SupportFindings& findings)
{
    for (const auto& review : reviews)
        findings.problems.Append(review->ModuleNeedProblems());
    const bool simConnectJudged = reviews.empty()
                                      ? SimConnectJudgedElsewhere(facts.platform, SimConnectVersions(facts.sideBySide))
                                      : reviews.front()->Context().simConnectJudged;
    for (const GaugeFileFacts& gauge : facts.gauges)
        if (gauge.exists && IsGaugeModule(gauge.file))
            CheckNeedsOfModule(
                FormatText(L"The gauge file %s of the %s", {GaugePath(facts, gauge.file), facts.title.name}),
                gauge.contents, facts.dotNet, simConnectJudged, findings.problems);
    findings.details.push_back(DotNetDetail(facts.dotNet));
    findings.details.push_back(L"");
}
