#include "checks/simulator/RecordedRootsCheck.h"

#include "checks/common/CheckPaths.h"
#include "checks/common/ProblemSentences.h"
#include "core/SimPlatform.h"
#include "core/TextFormat.h"

namespace {
const wchar_t* RootName(RegistryRoot root)
{
    return root == RegistryRoot::LocalMachine ? L"HKEY_LOCAL_MACHINE" : L"HKEY_CURRENT_USER";
}

const wchar_t* StateText(RecordedRootFacts::State state)
{
    switch (state) {
    case RecordedRootFacts::State::Missing:
        return L"missing";
    case RecordedRootFacts::State::NoSimulator:
        return L"holds no simulator";
    case RecordedRootFacts::State::HoldsSimulator:
        return L"holds the simulator";
    case RecordedRootFacts::State::NotRecorded:
        break;
    }
    return L"not recorded";
}
} // namespace

std::wstring RegistryLocationText(const SimRootLocation& location)
{
    return FormatText(L"%s\\%s, value %s%s", {RootName(location.root), location.keyPath, location.valueName,
                                              location.view == RegistryView::Bits64 ? L" (64-bit view)" : L""});
}

void CheckRecordedRoots(const SupportFacts& facts, SupportFindings& findings)
{
    std::vector<std::wstring>& d = findings.details;
    d.push_back(L"Recorded simulator folders:");
    for (const RecordedRootFacts& root : facts.recordedRoots) {
        const std::wstring where = RegistryLocationText(root.location);
        if (!root.recorded) {
            d.push_back(FormatText(L"  %s: %s: not recorded", {GetSimDisplayName(root.platform), where}));
            continue;
        }
        d.push_back(FormatText(L"  %s: %s: %s (%s)", {GetSimDisplayName(root.platform), where, QuotedValue(root.folder),
                                                      StateText(root.state)}));
        // Evidence both ways: the recorded folder lacks the simulator, and the report's folder has it.
        const bool stale =
            root.state == RecordedRootFacts::State::Missing || root.state == RecordedRootFacts::State::NoSimulator;
        if (root.platform == facts.platform && stale && facts.program.present && !SamePath(root.folder, facts.simPath))
            findings.problems.Add(
                ProblemKind::StaleRecordedFolder,
                FormatText(ProblemPattern(ProblemSentence::StaleRecordedFolder),
                           {where, root.folder,
                            root.state == RecordedRootFacts::State::Missing ? L"is missing" : L"holds no simulator",
                            facts.simPath, facts.simPath}));
    }
    d.push_back(L"");
}
