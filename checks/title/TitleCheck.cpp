#include "checks/title/TitleCheck.h"

#include <algorithm>

#include "checks/common/CheckPaths.h"
#include "checks/common/ProblemSentences.h"
#include "checks/trust/TrustIndex.h"
#include "core/SimPlatform.h"
#include "core/TextFormat.h"

namespace {
bool EndsWithFolded(const std::wstring& file, const wchar_t* extension)
{
    const std::wstring folded = FoldCase(file);
    const std::wstring end = FoldCase(extension);
    return folded.size() > end.size() && folded.ends_with(end);
}

std::wstring TitleName(const SupportFacts& facts)
{
    return facts.title.name.empty() ? L"title" : facts.title.name;
}

// Why the 32-bit simulator cannot load a gauge module; empty when it can, or when the file was not read.
std::wstring WhyNotLoadable(const GaugeFileFacts& gauge)
{
    if (gauge.size == 0)
        return L"empty";
    switch (gauge.module) {
    case ModuleKind::NotPe:
        return L"not a Windows module";
    case ModuleKind::Image64:
        return L"a 64-bit module";
    case ModuleKind::OtherMachine:
        return L"a module built for another processor";
    case ModuleKind::NotRead:
    case ModuleKind::Dll32:
    case ModuleKind::Exe32:
        break;
    }
    return {};
}

std::wstring PlaceText(const TitleElsewhereFacts& there)
{
    return FormatText(L"%s at %s",
                      {there.simulator.empty() ? GetSimDisplayName(there.platform) : there.simulator, there.simPath});
}

// The other places holding the title that could load its gauges: 32-bit simulators. The others, which
// cannot, are problems of their own.
std::vector<const TitleElsewhereFacts*> LoadablePlaces(const SupportFacts& facts)
{
    std::vector<const TitleElsewhereFacts*> places;
    for (const TitleElsewhereFacts& there : facts.title.elsewhere)
        if (there.gauges == NativeGauges::Bits32)
            places.push_back(&there);
    return places;
}

// "Microsoft Flight Simulator X at C:\FSX and Prepar3D v2 at D:\P3D".
std::wstring PlacesElsewhere(const std::vector<const TitleElsewhereFacts*>& elsewhere)
{
    std::wstring places;
    for (size_t i = 0; i < elsewhere.size(); ++i)
        places += (i == 0 ? L"" : i + 1 == elsewhere.size() ? L" and " : L", ") + PlaceText(*elsewhere[i]);
    return places;
}

void CheckFolders(const SupportFacts& facts, SupportFindings& findings)
{
    const std::vector<TitleFolderFacts>& folders = facts.title.folders;
    std::wstring missing;
    size_t missingCount = 0;
    for (const TitleFolderFacts& folder : folders) {
        if (folder.exists)
            continue;
        missing += (missing.empty() ? L"" : L", ") + folder.folder;
        ++missingCount;
    }
    if (missingCount == 0)
        return;
    const std::vector<const TitleElsewhereFacts*> loadable = LoadablePlaces(facts);
    // Found only where it cannot work: those problems say where it is and where it should go.
    if (missingCount == folders.size() && loadable.empty() && !facts.title.elsewhere.empty())
        return;
    if (missingCount == folders.size() && loadable.empty())
        findings.problems.Add(
            ProblemKind::TitleNotInstalled,
            FormatText(ProblemPattern(ProblemSentence::TitleNotInstalled), {TitleName(facts), facts.simPath}));
    else if (missingCount == folders.size())
        findings.problems.Add(ProblemKind::TitleNotInstalled,
                              FormatText(ProblemPattern(ProblemSentence::TitleNotInstalledFoundElsewhere),
                                         {TitleName(facts), facts.simPath, PlacesElsewhere(loadable)}));
    else
        findings.problems.Add(
            ProblemKind::TitlePartlyInstalled,
            FormatText(ProblemPattern(ProblemSentence::TitlePartlyInstalled),
                       {TitleName(facts), facts.simPath, missing, missingCount == 1 ? L"is" : L"are"}));
}
} // namespace

bool NoneOfItsFolders(const TitleFacts& title)
{
    return !title.folders.empty() && std::none_of(title.folders.begin(), title.folders.end(),
                                                  [](const TitleFolderFacts& folder) { return folder.exists; });
}

std::wstring GaugePath(const SupportFacts& facts, const std::wstring& file)
{
    if (facts.simPath.empty())
        return file;
    return facts.simPath.ends_with(L'\\') ? facts.simPath + file : facts.simPath + L"\\" + file;
}

bool IsGaugeModule(const std::wstring& file)
{
    return EndsWithFolded(file, L".dll") || EndsWithFolded(file, L".gau");
}

bool IsGaugeCabinet(const std::wstring& file)
{
    return EndsWithFolded(file, L".cab");
}

void CheckTitle(const SupportFacts& facts, SupportFindings& findings)
{
    CheckTitle(facts, TrustIndex(facts.trust.read ? std::wstring_view(facts.trust.configText) : std::wstring_view()),
               findings);
}

void CheckTitle(const SupportFacts& facts, const TrustIndex& trust, SupportFindings& findings)
{
    CheckFolders(facts, findings);
    // A title that is not there at all has none of its gauges either: that is one problem, not one a file.
    if (NoneOfItsFolders(facts.title))
        return;
    for (const GaugeFileFacts& gauge : facts.gauges) {
        const std::wstring path = GaugePath(facts, gauge.file);
        if (!gauge.exists) {
            findings.problems.Add(ProblemKind::GaugeMissing,
                                  FormatText(ProblemPattern(ProblemSentence::GaugeMissing), {path, TitleName(facts)}));
            continue;
        }
        if (IsGaugeModule(gauge.file)) {
            const std::wstring why = WhyNotLoadable(gauge);
            if (!why.empty())
                findings.problems.Add(
                    ProblemKind::GaugeNotAModule,
                    FormatText(ProblemPattern(ProblemSentence::GaugeNotAModule), {path, why, TitleName(facts)}));
            const TrustAnswer* answer = trust.Find(FoldCase(path));
            if (answer && IsMistrusted(answer->value))
                findings.problems.Add(ProblemKind::NeverToLoad, FormatText(ProblemPattern(ProblemSentence::NeverToLoad),
                                                                           {path, facts.trust.configPath}));
        } else if (IsGaugeCabinet(gauge.file) && gauge.readError.empty() && !gauge.cabinetSignature) {
            findings.problems.Add(
                ProblemKind::GaugeNotACabinet,
                FormatText(ProblemPattern(ProblemSentence::GaugeNotACabinet), {path, TitleName(facts)}));
        }
    }
}

void DescribeTitleFolders(const SupportFacts& facts, SupportFindings& findings)
{
    if (facts.title.folders.empty())
        return;
    findings.details.push_back(FormatText(L"Title folders of the %s:", {TitleName(facts)}));
    for (const TitleFolderFacts& folder : facts.title.folders) {
        std::wstring state;
        if (!folder.exists)
            state = L"not present";
        else if (!folder.error.empty())
            state = L"could not be searched: " + folder.error;
        else if (folder.files == 0 && folder.folders == 0)
            state = L"empty";
        else
            state = FormatText(L"%d %s, %d %s",
                               {static_cast<long long>(folder.files), folder.files == 1 ? L"file" : L"files",
                                static_cast<long long>(folder.folders), folder.folders == 1 ? L"folder" : L"folders"});
        findings.details.push_back(FormatText(L"  ..\\%s: %s", {folder.folder, state}));
    }
    for (const TitleElsewhereFacts& there : facts.title.elsewhere)
        findings.details.push_back(FormatText(L"  Found in %s: %d of its %d folders",
                                              {PlaceText(there), static_cast<long long>(there.foldersFound),
                                               static_cast<long long>(there.foldersListed)}));
    findings.details.push_back(L"");
}
