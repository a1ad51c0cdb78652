#include "checks/modules/RuntimePresence.h"

#include "checks/common/CheckPaths.h"
#include "checks/common/ProblemSentences.h"
#include "checks/formats/SideBySide.h"
#include "core/TextFormat.h"

#include <iterator>

namespace {
const VisualCppRuntime kRuntimes[] = {
    {L"2005", L"x86_microsoft.vc80.crt_", {L"MSVCR80.DLL", L"MSVCP80.DLL", nullptr}},
    {L"2008", L"x86_microsoft.vc90.crt_", {L"MSVCR90.DLL", L"MSVCP90.DLL", nullptr}},
    {L"2010", nullptr, {L"MSVCR100.DLL", L"MSVCP100.DLL", nullptr}},
    {L"2012", nullptr, {L"MSVCR110.DLL", L"MSVCP110.DLL", nullptr}},
    {L"2013", nullptr, {L"MSVCR120.DLL", L"MSVCP120.DLL", nullptr}},
    {L"2015 or later", nullptr, {L"VCRUNTIME140.DLL", L"MSVCP140.DLL", nullptr}},
};

static_assert(std::size(kRuntimes) == 6, "RuntimePresence keeps one flag a runtime");

// The runtime an import belongs to, and which of its files it is; null for any other DLL.
const VisualCppRuntime* RuntimeOfImport(const std::wstring& import, size_t& fileIndex)
{
    const std::wstring name = FoldCase(import);
    for (const VisualCppRuntime& runtime : kRuntimes)
        for (size_t i = 0; runtime.files[i]; ++i)
            if (name == runtime.files[i]) {
                fileIndex = static_cast<size_t>(&runtime - kRuntimes) * 2 + i;
                return &runtime;
            }
    return nullptr;
}
} // namespace

std::span<const VisualCppRuntime> VisualCppRuntimes()
{
    return kRuntimes;
}

const RuntimeFileFacts* InstalledRuntimeFile(const SupportFacts& facts, const std::wstring& file)
{
    for (const RuntimeFileFacts& present : facts.systemRuntimes)
        if (SamePath(present.fileName, file))
            return &present;
    return nullptr;
}

bool IsRuntimeImport(const std::wstring& import)
{
    size_t fileIndex = 0;
    return RuntimeOfImport(import, fileIndex) != nullptr;
}

RuntimePresence::RuntimePresence(const SupportFacts& facts)
{
    for (size_t r = 0; r < std::size(kRuntimes); ++r) {
        const VisualCppRuntime& runtime = kRuntimes[r];
        if (runtime.assemblyPrefix)
            m_assemblies[r] = !SideBySideVersions(facts.sideBySide.folderNames, runtime.assemblyPrefix).empty();
        for (size_t i = 0; runtime.files[i]; ++i)
            m_systemFiles[r * 2 + i] = InstalledRuntimeFile(facts, runtime.files[i]) != nullptr;
    }
}

bool RuntimePresence::Provides(const std::wstring& import) const
{
    size_t fileIndex = 0;
    const VisualCppRuntime* runtime = RuntimeOfImport(import, fileIndex);
    if (!runtime)
        return true;
    return runtime->assemblyPrefix ? m_assemblies[static_cast<size_t>(runtime - kRuntimes)] : m_systemFiles[fileIndex];
}

void CheckRuntimeNeeds(const LoaderEntryFacts& entry, const RuntimePresence& present, ProblemList& problems)
{
    for (const std::wstring& import : entry.module.imports) {
        if (present.Provides(import))
            continue;
        size_t fileIndex = 0;
        const VisualCppRuntime* runtime = RuntimeOfImport(import, fileIndex);
        problems.Add(ProblemKind::RuntimeMissing,
                     problems.Shows(ProblemKind::RuntimeMissing)
                         ? FormatText(ProblemPattern(ProblemSentence::RuntimeMissing),
                                      {entry.resolvedPath, runtime->year, import, runtime->year})
                         : std::wstring());
    }
}

const wchar_t* const kSystemRuntimeFiles[] = {L"msvcr100.dll", L"msvcp100.dll", L"msvcr110.dll",     L"msvcp110.dll",
                                              L"msvcr120.dll", L"msvcp120.dll", L"vcruntime140.dll", L"msvcp140.dll"};
const size_t kSystemRuntimeFileCount = std::size(kSystemRuntimeFiles);
const wchar_t* const kRuntimeAssemblyPrefixes[] = {L"x86_microsoft.vc80.crt_", L"x86_microsoft.vc90.crt_"};
const size_t kRuntimeAssemblyPrefixCount = std::size(kRuntimeAssemblyPrefixes);
