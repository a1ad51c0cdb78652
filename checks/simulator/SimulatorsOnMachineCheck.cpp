#include "checks/simulator/SimulatorsOnMachineCheck.h"

#include "catalogue/TitleCatalogue.h"
#include "checks/common/CheckPaths.h"
#include "checks/common/ProblemSentences.h"
#include "checks/simulator/RecordedRootsCheck.h"
#include "core/SimPlatform.h"
#include "core/TextFormat.h"

namespace {
// "A", "A and B", "A, B and C"; with another last word, "A, B or C".
std::wstring Listed(const std::vector<std::wstring>& items, const wchar_t* last = L" and ")
{
    std::wstring text;
    for (size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? L"" : i + 1 == items.size() ? last : L", ") + items[i];
    return text;
}

std::wstring ProgramText(const SimulatorFacts& simulator)
{
    if (simulator.programFile.empty())
        return {};
    if (!simulator.programPresent)
        return simulator.programFile + L" not found";
    switch (simulator.programKind) {
    case ModuleKind::Dll32:
    case ModuleKind::Exe32:
        return simulator.programFile + L" present, 32-bit";
    case ModuleKind::Image64:
        return simulator.programFile + L" present, 64-bit";
    case ModuleKind::NotPe:
        return simulator.programFile + L" present, not a Windows program";
    case ModuleKind::OtherMachine:
        return simulator.programFile + L" present, built for another processor";
    case ModuleKind::NotRead:
        break;
    }
    return simulator.programFile + L" present, could not be read";
}

std::wstring SimulatorLine(const SimulatorFacts& simulator)
{
    std::wstring state;
    if (!simulator.folderExists)
        state = L"folder missing";
    else if (!simulator.userCfg.empty())
        state = simulator.packagesConfirmed ? L"its own packages there" : L"none of its own packages there";
    else
        state = ProgramText(simulator);
    std::vector<std::wstring> where;
    for (const SimRootLocation& location : simulator.recordedIn)
        where.push_back(RegistryLocationText(location));
    if (!simulator.userCfg.empty())
        where.push_back(simulator.userCfg);
    return FormatText(L"  %s: %s%s: %s; recorded in %s",
                      {simulator.name, simulator.userCfg.empty() ? L"" : L"packages in ", QuotedValue(simulator.folder),
                       state, Listed(where)});
}

std::wstring TitleName(const SupportFacts& facts)
{
    return facts.title.name.empty() ? L"title" : facts.title.name;
}

// The other simulators here, "{name} at {folder}". The report's own folder counts when another
// simulator is recorded there: the customer ticked one box and browsed to another simulator's folder.
std::vector<std::wstring> OtherSimulators(const SupportFacts& facts)
{
    std::vector<std::wstring> others;
    for (const SimulatorFacts& simulator : facts.simulators)
        if (HoldsSimulator(simulator) &&
            !(simulator.platform == facts.platform && SameFolder(simulator.folder, facts.simPath)))
            others.push_back(FormatText(L"%s at %s", {simulator.name, simulator.folder}));
    return others;
}

// Where the title should go instead: the simulators here that it supports, or, with none here, those it
// supports by name.
std::wstring WhereInstead(const SupportFacts& facts)
{
    std::vector<std::wstring> here;
    std::vector<std::wstring> supported;
    std::vector<std::wstring> folders, files;
    std::wstring refusal;
    for (int platform : {SimPlatformFS2004, SimPlatformFSX, SimPlatformFSXSE, SimPlatformPrepar3Dv2}) {
        if (GetTitleEntry(facts.title.index, platform, folders, files, refusal) != TitleAccepted)
            continue;
        supported.push_back(GetSimDisplayName(platform));
        for (const SimulatorFacts& simulator : facts.simulators)
            if (simulator.platform == platform && HoldsSimulator(simulator))
                here.push_back(FormatText(L"%s at %s", {simulator.name, simulator.folder}));
    }
    if (!here.empty())
        return FormatText(L"install it into %s instead", {Listed(here, L" or ")});
    if (!supported.empty())
        return FormatText(L"install it into %s, the simulators it supports", {Listed(supported, L" or ")});
    return L"install it into a simulator it supports";
}

void CheckTitleElsewhere(const SupportFacts& facts, SupportFindings& findings)
{
    for (const TitleElsewhereFacts& there : facts.title.elsewhere) {
        if (there.gauges == NativeGauges::Bits64)
            findings.problems.Add(ProblemKind::TitleIn64BitSimulator,
                                  FormatText(ProblemPattern(ProblemSentence::TitleIn64BitSimulator),
                                             {TitleName(facts), there.simulator, there.simPath, WhereInstead(facts)}));
        else if (there.gauges == NativeGauges::None)
            findings.problems.Add(ProblemKind::TitleInCommunityFolder,
                                  FormatText(ProblemPattern(ProblemSentence::TitleInCommunityFolder),
                                             {TitleName(facts), there.simPath, there.simulator, WhereInstead(facts)}));
    }
}
} // namespace

bool HoldsSimulator(const SimulatorFacts& simulator)
{
    return simulator.folderExists && (simulator.userCfg.empty() ? simulator.programPresent : simulator.packagesConfirmed);
}

bool ChosenSimulatorElsewhere(const SupportFacts& facts)
{
    return facts.rootSource.kind != SimRootSource::Kind::Registry && !facts.program.present &&
           !OtherSimulators(facts).empty();
}

void DescribeSimulatorsOnMachine(const SupportFacts& facts, SupportFindings& findings)
{
    findings.details.push_back(L"Simulators on this machine:");
    for (const SimulatorFacts& simulator : facts.simulators)
        findings.details.push_back(SimulatorLine(simulator));
    if (facts.simulators.empty())
        findings.details.push_back(L"  none recorded");
    findings.details.push_back(L"");
}

void CheckSimulatorsOnMachine(const SupportFacts& facts, SupportFindings& findings)
{
    if (ChosenSimulatorElsewhere(facts)) {
        const std::vector<std::wstring> others = OtherSimulators(facts);
        findings.problems.Add(ProblemKind::ChosenSimulatorNotFound,
                              FormatText(ProblemPattern(ProblemSentence::ChosenSimulatorNotFound),
                                         {GetSimDisplayName(facts.platform), facts.program.fileName, facts.simPath,
                                          Listed(others), others.size() == 1 ? L"is" : L"are"}));
    }
    CheckTitleElsewhere(facts, findings);
}
