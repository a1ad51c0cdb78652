#include "checks/RuntimeCheck.h"

#include "checks/CheckPaths.h"
#include "checks/SideBySide.h"
#include "core/TextFormat.h"

#include <iterator>

namespace {
struct Runtime {
    const wchar_t* year;
    const wchar_t* assemblyPrefix; // 2005 and 2008 live side by side
    const wchar_t* files[3];       // the DLLs a module imports from it, upper case
};
const Runtime kRuntimes[] = {
    {L"2005", L"x86_microsoft.vc80.crt_", {L"MSVCR80.DLL", L"MSVCP80.DLL", nullptr}},
    {L"2008", L"x86_microsoft.vc90.crt_", {L"MSVCR90.DLL", L"MSVCP90.DLL", nullptr}},
    {L"2010", nullptr, {L"MSVCR100.DLL", L"MSVCP100.DLL", nullptr}},
    {L"2012", nullptr, {L"MSVCR110.DLL", L"MSVCP110.DLL", nullptr}},
    {L"2013", nullptr, {L"MSVCR120.DLL", L"MSVCP120.DLL", nullptr}},
    {L"2015 or later", nullptr, {L"VCRUNTIME140.DLL", L"MSVCP140.DLL", nullptr}},
};

const Runtime* RuntimeOfImport(const std::wstring& import)
{
    const std::wstring name = FoldCase(import);
    for (const Runtime& runtime : kRuntimes)
        for (const wchar_t* const* file = runtime.files; *file; ++file)
            if (name == *file)
                return &runtime;
    return nullptr;
}
} // namespace

const wchar_t* const kSystemRuntimeFiles[] = {L"msvcr100.dll", L"msvcp100.dll", L"msvcr110.dll",     L"msvcp110.dll",
                                              L"msvcr120.dll", L"msvcp120.dll", L"vcruntime140.dll", L"msvcp140.dll"};
const size_t kSystemRuntimeFileCount = std::size(kSystemRuntimeFiles);
const wchar_t* const kRuntimeAssemblyPrefixes[] = {L"x86_microsoft.vc80.crt_", L"x86_microsoft.vc90.crt_"};
const size_t kRuntimeAssemblyPrefixCount = std::size(kRuntimeAssemblyPrefixes);

void CheckRuntimes(const SupportFacts& facts, SupportFindings& findings)
{
    std::vector<std::wstring>& d = findings.details;
    d.push_back(L"Visual C++ runtimes (x86):");
    auto installedFile = [&](const std::wstring& file) -> const RuntimeFileFacts* {
        for (const RuntimeFileFacts& present : facts.systemRuntimes)
            if (SamePath(present.fileName, file))
                return &present;
        return nullptr;
    };
    for (const Runtime& runtime : kRuntimes) {
        std::wstring found;
        if (runtime.assemblyPrefix) {
            for (const std::wstring& version : SideBySideVersions(facts.sideBySide.folderNames, runtime.assemblyPrefix))
                found += (found.empty() ? L"" : L", ") + version;
        } else {
            for (const wchar_t* const* file = runtime.files; *file; ++file)
                if (const RuntimeFileFacts* present = installedFile(*file))
                    found += (found.empty() ? L"" : L", ") + present->fileName +
                             (present->version.empty() ? L"" : L" " + present->version);
        }
        d.push_back(FormatText(L"  %s: %s", {runtime.year, found.empty() ? L"not installed" : found}));
    }
    d.push_back(L"");

    for (const LoaderListFacts& list : facts.loaderLists) {
        if (list.fileName != L"dll.xml")
            continue;
        for (const LoaderEntryFacts& entry : list.entries) {
            for (const std::wstring& import : entry.module.imports) {
                const Runtime* runtime = RuntimeOfImport(import);
                if (!runtime)
                    continue;
                const bool present =
                    runtime->assemblyPrefix
                        ? !SideBySideVersions(facts.sideBySide.folderNames, runtime->assemblyPrefix).empty()
                        : installedFile(import) != nullptr;
                if (!present)
                    findings.problems.push_back(FormatText(
                        L"%s needs the Visual C++ %s runtime (%s), which is not installed: install the Visual C++ %s "
                        L"Redistributable (x86).",
                        {entry.resolvedPath, runtime->year, import, runtime->year}));
            }
        }
    }
}
