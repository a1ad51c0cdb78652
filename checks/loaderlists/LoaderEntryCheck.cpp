#include "checks/loaderlists/LoaderEntryCheck.h"

#include "checks/common/CheckPaths.h"
#include "core/TextFormat.h"

namespace {
std::wstring EntryLabel(const LoaderEntryFacts& entry)
{
    return entry.name.empty() ? L"an entry without a name" : FormatText(L"\"%s\"", {entry.name});
}

// Composes a problem's sentence only when the list will show it.
template <typename Compose> void AddProblem(ProblemList& problems, ProblemKind kind, Compose compose)
{
    problems.Add(kind, problems.Shows(kind) ? compose() : std::wstring());
}
} // namespace

void CheckLoaderEntry(const std::wstring& fileName, const LoaderEntryFacts& entry, bool listedBefore,
                      ProblemList& problems)
{
    if (listedBefore)
        AddProblem(problems, ProblemKind::ListedTwice, [&] {
            return FormatText(L"%s lists %s twice: remove one of the two entries.", {fileName, entry.resolvedPath});
        });
    if (entry.path.empty()) {
        if (IsEntryEnabled(entry))
            AddProblem(problems, ProblemKind::EntryWithoutPath, [&] {
                return FormatText(
                    L"%s has an entry without a path (%s), which the simulator cannot load: correct or remove it.",
                    {fileName, EntryLabel(entry)});
            });
        return;
    }
    if (entry.path.find_first_of(L"\r\n") != std::wstring::npos) {
        // Whatever the line break stands for, no file has it in its path.
        if (IsEntryEnabled(entry))
            AddProblem(problems, ProblemKind::PathOnTwoLines, [&] {
                return FormatText(
                    L"%s gives the path of %s%s on more than one line: write it on one line.",
                    {fileName, EntryLabel(entry),
                     entry.line ? FormatText(L" (line %d)", {static_cast<long long>(entry.line)}) : std::wstring()});
            });
        return;
    }
    if (entry.device) {
        if (IsEntryEnabled(entry))
            AddProblem(problems, ProblemKind::EntryIsDevice, [&] {
                return FormatText(L"%s loads %s from %s, a device name, not a file, which the simulator cannot "
                                  L"load: remove its entry.",
                                  {fileName, EntryLabel(entry), entry.resolvedPath});
            });
        return;
    }
    if (entry.hostSilent) {
        if (IsEntryEnabled(entry))
            AddProblem(problems, ProblemKind::EntryHostSilent, [&] {
                return FormatText(L"%s loads %s from %s, but %s did not answer, so the simulator cannot load it "
                                  L"either: connect that computer or remove the entry.",
                                  {fileName, EntryLabel(entry), entry.resolvedPath, NetworkHost(entry.resolvedPath)});
            });
        return;
    }
    if (!entry.exists) {
        if (IsEntryEnabled(entry))
            AddProblem(problems, ProblemKind::EntryFileMissing, [&] {
                return FormatText(L"%s loads %s from %s, but that file does not exist: reinstall the add-on or "
                                  L"remove its entry.",
                                  {fileName, EntryLabel(entry), entry.resolvedPath});
            });
        return;
    }
    if (fileName != L"dll.xml")
        return;
    if (entry.module.kind == ModuleKind::Image64)
        AddProblem(problems, ProblemKind::Module64, [&] {
            return FormatText(L"%s loads %s from %s, a 64-bit module that the 32-bit simulator cannot load: install "
                              L"the add-on's version for this simulator.",
                              {fileName, EntryLabel(entry), entry.resolvedPath});
        });
    else if (entry.module.kind == ModuleKind::NotPe)
        AddProblem(problems, ProblemKind::NotAModule, [&] {
            return FormatText(L"%s loads %s from %s, which is not a Windows module: reinstall the add-on.",
                              {fileName, EntryLabel(entry), entry.resolvedPath});
        });
    else if (entry.module.kind == ModuleKind::OtherMachine)
        AddProblem(problems, ProblemKind::OtherProcessor, [&] {
            return FormatText(L"%s loads %s from %s, a module built for another processor: install the add-on's "
                              L"version for this simulator.",
                              {fileName, EntryLabel(entry), entry.resolvedPath});
        });
}

bool IsEntryEnabled(const LoaderEntryFacts& entry)
{
    return FoldCase(entry.disabled) != L"TRUE";
}
