#include "checks/SupportSection.h"

#include "checks/crashes/SimulatorCrashes.h"
#include "checks/loaderlists/LoaderListCheck.h"
#include "checks/loaderlists/LoaderListReview.h"
#include "checks/machine/AccountCheck.h"
#include "checks/machine/FreeSpaceCheck.h"
#include "checks/machine/ProgramFilesCheck.h"
#include "checks/modules/ModuleNeedsCheck.h"
#include "checks/modules/RuntimeCheck.h"
#include "checks/modules/SimConnectCheck.h"
#include "checks/repairs/RepairOffers.h"
#include "checks/simulator/ProgramFileCheck.h"
#include "checks/simulator/RecordedRootsCheck.h"
#include "checks/simulator/RootSourceCheck.h"
#include "checks/simulator/SimulatorsOnMachineCheck.h"
#include "checks/title/GaugeDetailsCheck.h"
#include "checks/title/TitleCheck.h"
#include "checks/trust/TrustCheck.h"
#include "checks/trust/WinTrustCheck.h"
#include "core/TextFormat.h"

SupportFindings RunSupportChecks(const SupportFacts& facts)
{
    SupportFindings findings;
    const LoaderListReviews reviews = ReviewLoaderLists(facts);
    // Whether the title is there at all is what support asks first. The trust answers, indexed once for
    // the loader lists, serve its gauges too.
    if (reviews.empty())
        CheckTitle(facts, findings);
    else
        CheckTitle(facts, reviews.front()->Context().trust, findings);
    CheckSimulatorsOnMachine(facts, findings);
    CheckLoaderLists(facts, reviews, findings);
    CheckTrust(facts, reviews, findings);
    CheckWinTrust(facts.platform, facts.winTrust, findings);
    CheckSimConnect(facts, reviews, findings);
    CheckRuntimes(facts, reviews, findings);
    CheckModuleNeeds(facts, reviews, findings);
    CheckSimulatorCrashes(facts, reviews, findings);
    CheckProgramFile(facts, findings);
    DescribeRootSource(facts, findings);
    CheckRecordedRoots(facts, findings);
    DescribeSimulatorsOnMachine(facts, findings);
    CheckFreeSpace(facts, findings);
    CheckProgramFiles(facts, findings);
    CheckAccount(facts, findings);
    findings.details.push_back(L"");
    DescribeTitleFolders(facts, findings);
    DescribeGauges(facts, findings);
    // Support can tell which program, and so which checks, wrote the section.
    findings.details.push_back(L"");
    findings.details.push_back(
        FormatText(L"Written by Tarvik %s", {facts.toolVersion.empty() ? L"(version not known)" : facts.toolVersion}));
    findings.repairs = OfferRepairs(facts, findings.problems);
    return findings;
}

std::wstring ComposeSupportSection(const SupportFindings& findings)
{
    // The sentences and details quote names read from files and the registry; no check writes a control
    // character of its own into one, so every such character here came from outside and is shown, never
    // obeyed: one problem or detail stays one line of the report.
    std::wstring text = L"\n\n------------------------\n\nSUPPORT CHECKS\n\n";
    text += FormatText(L"Problems found: %d\n", {static_cast<long long>(findings.problems.Count())});
    // Each value from outside is quoted within its own limit where the line is composed; a line that
    // several long ones meet on is still held to the line limit here.
    for (const std::wstring& problem : findings.problems.Lines())
        text += LineWithin(L"- " + WithControlsVisible(problem)) + L"\n";
    text += L"\n";
    for (const std::wstring& line : findings.details)
        text += LineWithin(WithControlsVisible(line)) + L"\n";
    return text;
}
