#include "checks/loaderlists/LoaderListCheck.h"

#include "checks/common/CheckPaths.h"
#include "checks/common/ProblemSentences.h"
#include "checks/formats/XmlErrorWords.h"
#include "checks/loaderlists/LoaderEntryCheck.h"
#include "checks/loaderlists/LoaderListDamageCheck.h"
#include "checks/loaderlists/LoaderListReview.h"
#include "checks/modules/ImportResolution.h"
#include "core/SimPlatform.h"
#include "core/TextFormat.h"

namespace {
const wchar_t* const kRootElement = L"SimBase.Document";

const wchar_t* EntryState(const LoaderEntryFacts& entry)
{
    if (entry.device)
        return L"a device name, not a file";
    if (entry.hostSilent)
        return L"its computer did not answer";
    return entry.exists ? L"found" : L"not found";
}

std::wstring Counted(size_t count, const wchar_t* what)
{
    return FormatText(L"%d %s", {static_cast<long long>(count), what});
}

// What the lenient reading of a list that is not well-formed made of it.
void DescribeRecovery(const LoaderListFacts& list, int platform, std::vector<std::wstring>& d)
{
    const LoaderListRecovery& recovery = *list.recovery;
    d.push_back(FormatText(L"  not well-formed at line %d, column %d (%s); its entries as a lenient reading "
                           L"recovered them:",
                           {static_cast<long long>(list.errorLine), static_cast<long long>(list.errorColumn),
                            XmlErrorWords(list.errorCode)}));
    d.push_back(
        FormatText(L"  recovered %d entries, %s; %s",
                   {static_cast<long long>(recovery.entries),
                    recovery.readUpTo ? FormatText(L"read up to line %d", {static_cast<long long>(recovery.readUpTo)})
                                      : std::wstring(L"read to the end"),
                    recovery.certain ? std::wstring(L"every character of the file has its place in the recovery")
                                     : L"a list written anew would lose part of it: " + recovery.uncertainWhy}));
    // What a vendor's knowledge base shows of FSX and its dll.xml; nothing is known of the others.
    if (platform == SimPlatformFSX && list.fileName == L"dll.xml")
        d.push_back(L"  FSX reads a dll.xml that is not well-formed as long as its tags come in order, but "
                    L"installers that add their entries later fail on it (PMDG Ops, \"How to Fix Your FSX DLL.XML "
                    L"File\").");
}

void Describe(const LoaderListFacts& list, int platform, const LoaderListReview& review, SupportFindings& findings)
{
    std::vector<std::wstring>& d = findings.details;
    if (!list.present) {
        d.push_back(FormatText(L"%s: not present (looked for %s)", {list.fileName, list.path}));
        return;
    }
    d.push_back(FormatText(L"%s: %s", {list.fileName, list.path}));
    if (!list.readError.empty()) {
        d.push_back(FormatText(L"  could not be read: %s", {list.readError}));
        return;
    }
    if (!list.wellFormed && list.recovery)
        DescribeRecovery(list, platform, d);
    else if (!list.wellFormed)
        d.push_back(FormatText(L"  not well-formed at line %d, column %d (%s); entries before that point:",
                               {static_cast<long long>(list.errorLine), static_cast<long long>(list.errorColumn),
                                XmlErrorWords(list.errorCode)}));
    const LoaderListCounts& counts = review.Counts();
    if (counts.entries == 0)
        d.push_back(L"  no entries");
    for (const LoaderEntryFacts& entry : review.ShownEntries()) {
        if (entry.recovered)
            d.push_back(FormatText(
                L"  Entry: %s (recovered from the damaged list, %s)",
                {QuotedValue(entry.name), entry.lastLine > entry.line
                                              ? FormatText(L"lines %d to %d", {static_cast<long long>(entry.line),
                                                                               static_cast<long long>(entry.lastLine)})
                                              : FormatText(L"line %d", {static_cast<long long>(entry.line)})}));
        else
            d.push_back(FormatText(L"  Entry: %s", {QuotedValue(entry.name)}));
        d.push_back(FormatText(L"    Path: %s", {QuotedValue(entry.path)}));
        d.push_back(FormatText(L"    Resolved: %s (%s)", {QuotedValue(entry.resolvedPath), EntryState(entry)}));
        d.push_back(FormatText(L"    Disabled: %s, ManualLoad: %s",
                               {entry.disabled.empty() ? L"(not given)" : QuotedValue(entry.disabled),
                                entry.manualLoad.empty() ? L"(not given)" : QuotedValue(entry.manualLoad)}));
        if (entry.exists && entry.module.kind != ModuleKind::NotRead) {
            d.push_back(FormatText(L"    Module: %s", {ModuleKindText(entry.module.kind)}));
            if (!entry.module.clrRuntime.empty())
                d.push_back(FormatText(L"    .NET runtime: %s", {entry.module.clrRuntime}));
            if (std::wstring imports = DescribeImports(entry.module); !imports.empty())
                d.push_back(std::move(imports));
            for (std::wstring& missing : DescribeMissingImports(entry.module))
                d.push_back(std::move(missing));
        } else if (entry.exists && !entry.module.readError.empty())
            d.push_back(FormatText(L"    Module: could not be read: %s", {entry.module.readError}));
    }
    if (counts.entries <= review.ShownEntries().size())
        return;
    // A list too long to describe entry by entry is summed up over all its entries.
    d.push_back(FormatText(L"  ... and %d more entries; of all %d entries: %s, %s, %s, %s, %s",
                           {static_cast<long long>(counts.entries - review.ShownEntries().size()),
                            static_cast<long long>(counts.entries), Counted(counts.found, L"found"),
                            Counted(counts.notFound, L"not found"), Counted(counts.withoutPath, L"without a path"),
                            Counted(counts.disabled, L"disabled"), Counted(counts.listedTwice, L"listed twice")}));
    if (list.fileName == L"dll.xml")
        d.push_back(FormatText(L"  Modules found: %s, %s, %s, %s, %s, %s",
                               {Counted(counts.dll32, L"32-bit DLL"), Counted(counts.exe32, L"32-bit program"),
                                Counted(counts.image64, L"64-bit"), Counted(counts.notPe, L"not a Windows module"),
                                Counted(counts.otherMachine, L"for another processor"),
                                Counted(counts.unreadable, L"not read")}));
}
} // namespace

const wchar_t* ModuleKindText(ModuleKind kind)
{
    switch (kind) {
    case ModuleKind::NotPe:
        return L"not a Windows module";
    case ModuleKind::Dll32:
        return L"32-bit DLL";
    case ModuleKind::Exe32:
        return L"32-bit program";
    case ModuleKind::Image64:
        return L"64-bit module";
    case ModuleKind::OtherMachine:
        return L"module for another processor";
    case ModuleKind::NotRead:
        break;
    }
    return L"not read";
}

void CheckLoaderLists(const SupportFacts& facts, const LoaderListReviews& reviews, SupportFindings& findings)
{
    if (facts.loaderLists.empty())
        return;
    findings.details.push_back(L"Loader lists:");
    for (size_t i = 0; i < facts.loaderLists.size(); ++i) {
        const LoaderListFacts& list = facts.loaderLists[i];
        if (list.tooLarge)
            findings.problems.Add(ProblemKind::ListTooLarge,
                                  FormatText(ProblemPattern(ProblemSentence::ListTooLarge), {list.fileName}));
        if (list.present && list.readError.empty()) {
            if (!list.wellFormed && !CheckLoaderListDamage(list, findings.problems))
                findings.problems.Add(
                    ProblemKind::ListNotWellFormed,
                    FormatText(ProblemPattern(ProblemSentence::ListNotWellFormed),
                               {list.fileName, static_cast<long long>(list.errorLine),
                                static_cast<long long>(list.errorColumn), XmlErrorWords(list.errorCode)}));
            else if (list.rootElement != kRootElement)
                findings.problems.Add(
                    ProblemKind::WrongRootElement,
                    FormatText(ProblemPattern(ProblemSentence::WrongRootElement),
                               {list.fileName, list.rootElement.empty() ? L"(none)" : list.rootElement}));
            findings.problems.Append(reviews[i]->EntryProblems());
        }
        Describe(list, facts.platform, *reviews[i], findings);
    }
    findings.details.push_back(L"");
}
