#include "checks/loaderlists/LoaderEntryCheck.h"

#include "checks/common/CheckPaths.h"
#include "checks/common/ProblemSentences.h"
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
            return FormatText(ProblemPattern(ProblemSentence::ListedTwice), {fileName, entry.resolvedPath});
        });
    if (entry.path.empty()) {
        if (IsEntryEnabled(entry))
            AddProblem(problems, ProblemKind::EntryWithoutPath, [&] {
                return FormatText(ProblemPattern(ProblemSentence::EntryWithoutPath), {fileName, EntryLabel(entry)});
            });
        return;
    }
    if (entry.path.find_first_of(L"\r\n") != std::wstring::npos) {
        // Whatever the line break stands for, no file has it in its path.
        if (IsEntryEnabled(entry))
            AddProblem(problems, ProblemKind::PathOnTwoLines, [&] {
                return FormatText(
                    ProblemPattern(ProblemSentence::PathOnTwoLines),
                    {fileName, EntryLabel(entry),
                     entry.line ? FormatText(L" (line %d)", {static_cast<long long>(entry.line)}) : std::wstring()});
            });
        return;
    }
    if (entry.device) {
        if (IsEntryEnabled(entry))
            AddProblem(problems, ProblemKind::EntryIsDevice, [&] {
                return FormatText(ProblemPattern(ProblemSentence::EntryIsDevice),
                                  {fileName, EntryLabel(entry), entry.resolvedPath});
            });
        return;
    }
    if (entry.hostSilent) {
        if (IsEntryEnabled(entry))
            AddProblem(problems, ProblemKind::EntryHostSilent, [&] {
                return FormatText(ProblemPattern(ProblemSentence::EntryHostSilent),
                                  {fileName, EntryLabel(entry), entry.resolvedPath, NetworkHost(entry.resolvedPath)});
            });
        return;
    }
    if (!entry.exists) {
        if (IsEntryEnabled(entry))
            AddProblem(problems, ProblemKind::EntryFileMissing, [&] {
                return FormatText(ProblemPattern(ProblemSentence::EntryFileMissing),
                                  {fileName, EntryLabel(entry), entry.resolvedPath});
            });
        return;
    }
    if (fileName != L"dll.xml")
        return;
    if (entry.module.kind == ModuleKind::Image64)
        AddProblem(problems, ProblemKind::Module64, [&] {
            return FormatText(ProblemPattern(ProblemSentence::Module64),
                              {fileName, EntryLabel(entry), entry.resolvedPath});
        });
    else if (entry.module.kind == ModuleKind::NotPe)
        AddProblem(problems, ProblemKind::NotAModule, [&] {
            return FormatText(ProblemPattern(ProblemSentence::NotAModule),
                              {fileName, EntryLabel(entry), entry.resolvedPath});
        });
    else if (entry.module.kind == ModuleKind::OtherMachine)
        AddProblem(problems, ProblemKind::OtherProcessor, [&] {
            return FormatText(ProblemPattern(ProblemSentence::OtherProcessor),
                              {fileName, EntryLabel(entry), entry.resolvedPath});
        });
}

bool IsEntryEnabled(const LoaderEntryFacts& entry)
{
    return FoldCase(entry.disabled) != L"TRUE";
}
