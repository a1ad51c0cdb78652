#include "checks/LoaderListCheck.h"

#include "checks/CheckPaths.h"
#include "checks/XmlErrorWords.h"
#include "core/TextFormat.h"

namespace {
const wchar_t* const kRootElement = L"SimBase.Document";

std::wstring EntryLabel(const LoaderEntryFacts& entry)
{
    return entry.name.empty() ? L"an entry without a name" : FormatText(L"\"%s\"", {entry.name});
}

void CheckEntries(const LoaderListFacts& list, SupportFindings& findings)
{
    const bool modules = list.fileName == L"dll.xml";
    for (size_t i = 0; i < list.entries.size(); ++i) {
        const LoaderEntryFacts& entry = list.entries[i];
        for (size_t j = 0; j < i && !entry.path.empty(); ++j) {
            if (SamePath(list.entries[j].resolvedPath, entry.resolvedPath)) {
                findings.problems.push_back(FormatText(L"%s lists %s twice: remove one of the two entries.",
                                                       {list.fileName, entry.resolvedPath}));
                break;
            }
        }
        if (entry.path.empty()) {
            if (IsEntryEnabled(entry))
                findings.problems.push_back(FormatText(
                    L"%s has an entry without a path (%s), which the simulator cannot load: correct or remove it.",
                    {list.fileName, EntryLabel(entry)}));
            continue;
        }
        if (!entry.exists) {
            if (IsEntryEnabled(entry))
                findings.problems.push_back(
                    FormatText(L"%s loads %s from %s, but that file does not exist: reinstall the add-on or "
                               L"remove its entry.",
                               {list.fileName, EntryLabel(entry), entry.resolvedPath}));
            continue;
        }
        if (!modules)
            continue;
        if (entry.module.kind == ModuleKind::Image64)
            findings.problems.push_back(
                FormatText(L"%s loads %s from %s, a 64-bit module that the 32-bit simulator cannot load: install "
                           L"the add-on's version for this simulator.",
                           {list.fileName, EntryLabel(entry), entry.resolvedPath}));
        else if (entry.module.kind == ModuleKind::NotPe)
            findings.problems.push_back(
                FormatText(L"%s loads %s from %s, which is not a Windows module: reinstall the add-on.",
                           {list.fileName, EntryLabel(entry), entry.resolvedPath}));
        else if (entry.module.kind == ModuleKind::OtherMachine)
            findings.problems.push_back(
                FormatText(L"%s loads %s from %s, a module built for another processor: install the add-on's "
                           L"version for this simulator.",
                           {list.fileName, EntryLabel(entry), entry.resolvedPath}));
    }
}

void Describe(const LoaderListFacts& list, SupportFindings& findings)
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
    if (!list.wellFormed)
        d.push_back(FormatText(L"  not well-formed at line %d, column %d (%s); entries before that point:",
                               {static_cast<long long>(list.errorLine), static_cast<long long>(list.errorColumn),
                                XmlErrorWords(list.errorCode)}));
    if (list.entries.empty())
        d.push_back(L"  no entries");
    for (const LoaderEntryFacts& entry : list.entries) {
        d.push_back(FormatText(L"  Entry: %s", {entry.name}));
        d.push_back(FormatText(L"    Path: %s", {entry.path}));
        d.push_back(FormatText(L"    Resolved: %s (%s)", {entry.resolvedPath, entry.exists ? L"found" : L"not found"}));
        d.push_back(FormatText(L"    Disabled: %s, ManualLoad: %s",
                               {entry.disabled.empty() ? L"(not given)" : entry.disabled,
                                entry.manualLoad.empty() ? L"(not given)" : entry.manualLoad}));
        if (entry.exists && entry.module.kind != ModuleKind::NotRead)
            d.push_back(FormatText(L"    Module: %s", {ModuleKindText(entry.module.kind)}));
        else if (entry.exists && !entry.module.readError.empty())
            d.push_back(FormatText(L"    Module: could not be read: %s", {entry.module.readError}));
    }
}
} // namespace

bool IsEntryEnabled(const LoaderEntryFacts& entry)
{
    return FoldCase(entry.disabled) != L"TRUE";
}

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

void CheckLoaderLists(const SupportFacts& facts, SupportFindings& findings)
{
    if (facts.loaderLists.empty())
        return;
    findings.details.push_back(L"Loader lists:");
    for (const LoaderListFacts& list : facts.loaderLists) {
        if (list.present && list.readError.empty()) {
            if (!list.wellFormed)
                findings.problems.push_back(
                    FormatText(L"%s is not well-formed: line %d, column %d: %s",
                               {list.fileName, static_cast<long long>(list.errorLine),
                                static_cast<long long>(list.errorColumn), XmlErrorWords(list.errorCode)}));
            else if (list.rootElement != kRootElement)
                findings.problems.push_back(
                    FormatText(L"%s has the root element %s instead of SimBase.Document, so the simulator loads "
                               L"nothing from it: correct the file.",
                               {list.fileName, list.rootElement.empty() ? L"(none)" : list.rootElement}));
            CheckEntries(list, findings);
        }
        Describe(list, findings);
    }
    findings.details.push_back(L"");
}
