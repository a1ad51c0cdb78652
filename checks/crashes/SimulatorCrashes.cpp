#include "checks/crashes/SimulatorCrashes.h"

#include "checks/common/CheckPaths.h"
#include "checks/crashes/CrashHistory.h"
#include "checks/loaderlists/LoaderListReview.h"
#include "checks/simulator/ProgramFileCheck.h"
#include "checks/title/TitleCheck.h"
#include "core/Paths.h"
#include "core/TextFormat.h"

void CheckSimulatorCrashes(const SupportFacts& facts, const LoaderListReviews& reviews, SupportFindings& findings)
{
    CrashOwners owners;
    for (const auto& review : reviews)
        for (const auto& [module, owner] : review->CrashOwners())
            owners.emplace(module, owner);
    const std::wstring title = FormatText(L"the %s", {facts.title.name});
    for (const GaugeFileFacts& gauge : facts.gauges)
        if (gauge.exists && IsGaugeModule(gauge.file))
            owners.emplace(FoldCase(FileNameOf(gauge.file)), title);
    CheckCrashHistory(facts.crashes, SimProgramFile(facts.platform), facts.simPath, owners, findings);
}
