#include "checks/modules/ImportResolution.h"

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <optional>

#include "checks/common/CheckPaths.h"
#include "checks/common/ProblemSentences.h"
#include "checks/modules/RuntimePresence.h"
#include "checks/modules/SimConnectVersions.h"
#include "core/Paths.h"
#include "core/TextFormat.h"

namespace {
const wchar_t* const kReinstall = L"reinstall the add-on";

// The side-by-side assemblies of the Visual C++ 2005 and 2008 libraries and the DLLs each holds. A module
// whose manifest names one of them gets these DLLs from WinSxS, never from the folders searched here.
struct AssemblyDlls {
    const wchar_t* assembly; // folded
    const wchar_t* dlls[5];  // folded, up to the first null
};
const AssemblyDlls kVisualCppAssemblies[] = {
    {L"MICROSOFT.VC80.CRT", {L"MSVCR80.DLL", L"MSVCP80.DLL", L"MSVCM80.DLL", nullptr}},
    {L"MICROSOFT.VC80.DEBUGCRT", {L"MSVCR80D.DLL", L"MSVCP80D.DLL", L"MSVCM80D.DLL", nullptr}},
    {L"MICROSOFT.VC80.MFC", {L"MFC80.DLL", L"MFC80U.DLL", L"MFCM80.DLL", L"MFCM80U.DLL", nullptr}},
    {L"MICROSOFT.VC80.DEBUGMFC", {L"MFC80D.DLL", L"MFC80UD.DLL", L"MFCM80D.DLL", L"MFCM80UD.DLL", nullptr}},
    {L"MICROSOFT.VC80.ATL", {L"ATL80.DLL", nullptr}},
    {L"MICROSOFT.VC80.OPENMP", {L"VCOMP.DLL", nullptr}},
    {L"MICROSOFT.VC80.DEBUGOPENMP", {L"VCOMPD.DLL", nullptr}},
    {L"MICROSOFT.VC90.CRT", {L"MSVCR90.DLL", L"MSVCP90.DLL", L"MSVCM90.DLL", nullptr}},
    {L"MICROSOFT.VC90.DEBUGCRT", {L"MSVCR90D.DLL", L"MSVCP90D.DLL", L"MSVCM90D.DLL", nullptr}},
    {L"MICROSOFT.VC90.MFC", {L"MFC90.DLL", L"MFC90U.DLL", L"MFCM90.DLL", L"MFCM90U.DLL", nullptr}},
    {L"MICROSOFT.VC90.DEBUGMFC", {L"MFC90D.DLL", L"MFC90UD.DLL", L"MFCM90D.DLL", L"MFCM90UD.DLL", nullptr}},
    {L"MICROSOFT.VC90.ATL", {L"ATL90.DLL", nullptr}},
    {L"MICROSOFT.VC90.OPENMP", {L"VCOMP90.DLL", nullptr}},
    {L"MICROSOFT.VC90.DEBUGOPENMP", {L"VCOMP90D.DLL", nullptr}},
};
const wchar_t* const kSimConnectDll = L"SIMCONNECT.DLL";

// The libraries of the legacy DirectX SDK that its End-User Runtime installs, every release up to June
// 2010 (the runtime is cumulative): a name prefix and the highest number after it, or any.
struct DirectXFamily {
    const wchar_t* prefix; // folded
    int highest;           // -1: any number
};
const DirectXFamily kDirectXFamilies[] = {
    {L"D3DX9_", -1},    {L"D3DX10_", -1},      {L"D3DX11_", -1},      {L"XINPUT1_", 3}, {L"XAUDIO2_", 7},
    {L"X3DAUDIO1_", 7}, {L"XACTENGINE2_", -1}, {L"XACTENGINE3_", -1}, {L"XAPOFX1_", 5},
};

// The Visual C++ runtime libraries by the number in their names ("msvcr100", "vcruntime140_1").
const wchar_t* const kVisualCppPrefixes[] = {L"VCRUNTIME", L"CONCRT", L"MSVCR", L"MSVCP", L"MSVCM",
                                             L"MFCM",      L"MFC",    L"ATL",   L"VCOMP"};
struct VisualCppRelease {
    const wchar_t* year;
    unsigned number;
    bool redistributable; // 2002 and 2003 had no runtime installer: programs carry the DLLs in their folders
};
const VisualCppRelease kVisualCppReleases[] = {
    {L"2002", 70, false}, {L"2003", 71, false}, {L"2005", 80, true},  {L"2008", 90, true},
    {L"2010", 100, true}, {L"2012", 110, true}, {L"2013", 120, true}, {L"2015-2022", 140, true},
};

std::wstring WithDllExtension(const std::wstring& dll)
{
    return dll.find(L'.') == std::wstring::npos ? dll + L".dll" : dll;
}

std::wstring JoinedFolder(const std::wstring& folder, const std::wstring& name)
{
    return folder.empty() || folder.back() == L'\\' ? folder + name : folder + L"\\" + name;
}

// The folded name without its ".DLL".
std::wstring BaseName(const std::wstring& dll)
{
    std::wstring name = FoldCase(dll);
    if (name.ends_with(L".DLL"))
        name.resize(name.size() - 4);
    return name;
}

bool AllDigits(std::wstring_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

bool IsDirectXLibrary(const std::wstring& base)
{
    for (const DirectXFamily& family : kDirectXFamilies) {
        if (!base.starts_with(family.prefix))
            continue;
        const std::wstring_view number = std::wstring_view(base).substr(std::wcslen(family.prefix));
        if (!AllDigits(number) || number.size() > 3)
            return false;
        return family.highest < 0 || std::stoi(std::wstring(number)) <= family.highest;
    }
    return false;
}

// What follows the release number in a debug build's name: "d", "ud" (MFC), "d_atomic_wait", "_1d".
bool IsDebugSuffix(std::wstring_view rest)
{
    if (rest == L"D" || rest == L"UD" || rest.starts_with(L"D_"))
        return true;
    return rest.size() >= 3 && rest.front() == L'_' && rest.back() == L'D' &&
           AllDigits(rest.substr(1, rest.size() - 2));
}

struct VisualCppLibrary {
    const VisualCppRelease* release;
    bool debug;
};

std::optional<VisualCppLibrary> VisualCppLibraryOf(const std::wstring& base)
{
    for (const wchar_t* prefix : kVisualCppPrefixes) {
        if (!base.starts_with(prefix))
            continue;
        const std::wstring_view after = std::wstring_view(base).substr(std::wcslen(prefix));
        const size_t digits =
            std::find_if(after.begin(), after.end(), [](wchar_t c) { return c < L'0' || c > L'9'; }) - after.begin();
        if (digits < 2 || digits > 3)
            return std::nullopt;
        const unsigned number = static_cast<unsigned>(std::stoul(std::wstring(after.substr(0, digits))));
        for (const VisualCppRelease& release : kVisualCppReleases)
            if (release.number == number)
                return VisualCppLibrary{&release, IsDebugSuffix(after.substr(digits))};
        return std::nullopt;
    }
    return std::nullopt;
}

// The DLLs, folded, that the side-by-side assemblies named in the module's manifest provide.
std::unordered_set<std::wstring> SideBySideDlls(const ModuleFacts& module)
{
    std::unordered_set<std::wstring> dlls;
    for (const ModuleFacts::Dependency& dependency : module.dependencies) {
        if (IsSimConnectAssembly(dependency.name)) {
            dlls.insert(kSimConnectDll);
            continue;
        }
        const std::wstring assembly = FoldCase(dependency.name);
        for (const AssemblyDlls& known : kVisualCppAssemblies)
            if (assembly == known.assembly)
                for (size_t i = 0; known.dlls[i]; ++i)
                    dlls.insert(known.dlls[i]);
    }
    return dlls;
}
} // namespace

bool IsApiSetName(const std::wstring& dll)
{
    const std::wstring name = FoldCase(dll);
    return name.starts_with(L"API-MS-WIN-") || name.starts_with(L"EXT-MS-");
}

ImportResolution ResolveImport(const std::wstring& dll, const std::wstring& moduleFolder, const ImportSearch& search,
                               ImportFileLookup& lookup)
{
    ImportResolution found;
    const std::wstring name = WithDllExtension(dll);
    if (IsApiSetName(name)) {
        found.where = ImportResolution::Where::ApiSet;
        return found;
    }
    if (search.knownDlls.count(FoldCase(name)) > 0) {
        found.where = ImportResolution::Where::KnownDll;
        return found;
    }
    const std::wstring* const fixedFolders[] = {&search.programFolder, &moduleFolder, &search.systemFolder,
                                                &search.windowsFolder};
    auto tryFolder = [&](const std::wstring& folder) {
        if (folder.empty())
            return false;
        const ImportFile file = lookup.Find(folder, name);
        if (file == ImportFile::Absent)
            return false;
        if (file == ImportFile::Present64) {
            if (found.path.empty()) {
                found.path = JoinedFolder(folder, name);
                found.file = file;
            }
            return false;
        }
        found = {ImportResolution::Where::Folder, JoinedFolder(folder, name), file};
        return true;
    };
    for (const std::wstring* folder : fixedFolders)
        if (tryFolder(*folder))
            return found;
    for (const std::wstring& folder : search.pathFolders)
        if (tryFolder(folder))
            return found;
    return found;
}

std::wstring ImportRemedy(const std::wstring& dll)
{
    const std::wstring base = BaseName(WithDllExtension(dll));
    if (base == L"SIMCONNECT")
        return L"install SimConnect.msi from the simulator's SDK";
    if (IsDirectXLibrary(base))
        return L"install the DirectX End-User Runtime (June 2010)";
    if (const std::optional<VisualCppLibrary> library = VisualCppLibraryOf(base)) {
        if (library->debug)
            return L"ask the add-on's maker for a release build (the debug Visual C++ runtimes are not "
                   L"redistributable)";
        if (!library->release->redistributable)
            return FormatText(L"reinstall the add-on, which should bring it in its own folder (Visual C++ %s has no "
                              L"runtime installer)",
                              {library->release->year});
        return FormatText(L"install the Visual C++ Redistributable (x86) of %s", {library->release->year});
    }
    return kReinstall;
}

namespace {
// The imports the loader searches the folders for: a name with a folder in it is taken as it is, and an
// import table rarely holds one.
bool IsSearchedName(const std::wstring& import)
{
    return !import.empty() && import.find_first_of(L"\\/:") == std::wstring::npos;
}

bool CanLoad(const ModuleFacts& module)
{
    return module.kind == ModuleKind::Dll32 || module.kind == ModuleKind::Exe32;
}
} // namespace

void ResolveModuleImports(const std::wstring& modulePath, const ImportSearch& search, ImportFileLookup& lookup,
                          const std::atomic<bool>& stop, ModuleFacts& module)
{
    module.resolvedImports.clear();
    if (!CanLoad(module))
        return;
    const std::wstring moduleFolder = FolderOfPath(modulePath);
    module.resolvedImports.reserve(module.imports.size());
    for (const std::wstring& import : module.imports) {
        if (stop) {
            module.resolvedImports.clear();
            return;
        }
        module.resolvedImports.push_back(IsSearchedName(import) ? ResolveImport(import, moduleFolder, search, lookup)
                                                                : ImportResolution{});
    }
}

namespace {
// The DLLs of one module that the loader would not take, and the remedies they need, each once, in the
// order of the imports.
struct UnloadableImports {
    std::vector<std::wstring> dlls;
    std::wstring firstPath; // where the first 64-bit copy lies
    std::vector<std::wstring> remedies;

    void Add(const std::wstring& dll, const std::wstring& path)
    {
        if (dlls.empty())
            firstPath = path;
        dlls.push_back(dll);
        std::wstring remedy = ImportRemedy(dll);
        if (std::find(remedies.begin(), remedies.end(), remedy) == remedies.end())
            remedies.push_back(std::move(remedy));
    }
    std::wstring Remedies() const
    {
        std::wstring text;
        for (const std::wstring& remedy : remedies)
            text += (text.empty() ? L"" : L"; ") + remedy;
        return text;
    }
};

void AddImportProblem(ProblemList& problems, ProblemKind kind, const std::wstring& moduleLabel,
                      const UnloadableImports& imports)
{
    if (imports.dlls.empty())
        return;
    if (!problems.Shows(kind)) {
        problems.Add(kind, std::wstring());
        return;
    }
    const std::wstring named = JoinedFirst(imports.dlls, kImportsNamed);
    const bool one = imports.dlls.size() == 1;
    if (kind == ProblemKind::Import64)
        problems.Add(kind, FormatText(ProblemPattern(ProblemSentence::Import64),
                                      {moduleLabel, named, imports.firstPath, one ? L"" : L" and elsewhere",
                                       one ? L"is a 64-bit module" : L"are 64-bit modules", imports.Remedies()}));
    else
        problems.Add(kind, FormatText(ProblemPattern(ProblemSentence::ImportMissing),
                                      {moduleLabel, named, one ? L"is" : L"are", imports.Remedies()}));
}
} // namespace

void CheckImports(const std::wstring& moduleLabel, const ModuleFacts& module, bool simConnectJudged,
                  ProblemList& problems)
{
    if (!CanLoad(module) || module.resolvedImports.size() != module.imports.size())
        return;
    const std::unordered_set<std::wstring> sideBySide = SideBySideDlls(module);
    std::unordered_set<std::wstring> judged;
    UnloadableImports missing, only64;
    for (size_t i = 0; i < module.imports.size(); ++i) {
        const std::wstring& import = module.imports[i];
        if (!IsSearchedName(import))
            continue;
        const std::wstring folded = FoldCase(WithDllExtension(import));
        if (!judged.insert(folded).second || sideBySide.count(folded) > 0 || IsRuntimeImport(import) ||
            (simConnectJudged && folded == kSimConnectDll))
            continue;
        const ImportResolution& found = module.resolvedImports[i];
        if (found.where != ImportResolution::Where::Nowhere)
            continue;
        (found.file == ImportFile::Present64 ? only64 : missing).Add(import, found.path);
    }
    AddImportProblem(problems, ProblemKind::ImportMissing, moduleLabel, missing);
    AddImportProblem(problems, ProblemKind::Import64, moduleLabel, only64);
}

std::wstring DescribeImports(const ModuleFacts& module)
{
    if (module.imports.empty() || module.resolvedImports.size() != module.imports.size())
        return {};
    const std::unordered_set<std::wstring> sideBySide = SideBySideDlls(module);
    std::wstring text = L"    Imports: ";
    const size_t described = std::min(module.imports.size(), kImportsDescribed);
    for (size_t i = 0; i < described; ++i) {
        const std::wstring& import = module.imports[i];
        const ImportResolution& found = module.resolvedImports[i];
        const wchar_t* state = L"found";
        if (sideBySide.count(FoldCase(WithDllExtension(import))) > 0)
            state = L"side by side";
        else if (found.where == ImportResolution::Where::ApiSet)
            state = L"API set";
        else if (found.where == ImportResolution::Where::KnownDll)
            state = L"known DLL";
        else if (found.where == ImportResolution::Where::Folder)
            state = found.file == ImportFile::PresentOther ? L"found, not a 32-bit module" : L"found";
        else if (found.file == ImportFile::Present64)
            state = L"64-bit only";
        else
            state = IsSearchedName(import) ? L"not found" : L"not looked for";
        text += FormatText(L"%s%s (%s)", {i == 0 ? L"" : L", ", QuotedValue(import), state});
    }
    if (module.imports.size() > described)
        text += FormatText(L", ... and %d more", {static_cast<long long>(module.imports.size() - described)});
    return text;
}

std::vector<std::wstring> DescribeMissingImports(const ModuleFacts& module)
{
    if (module.imports.size() <= kImportsDescribed || module.resolvedImports.size() != module.imports.size())
        return {};
    const std::unordered_set<std::wstring> sideBySide = SideBySideDlls(module);
    std::vector<std::wstring> notFound;
    std::unordered_set<std::wstring> named;
    for (size_t i = 0; i < module.imports.size(); ++i) {
        const std::wstring& import = module.imports[i];
        const ImportResolution& found = module.resolvedImports[i];
        const std::wstring folded = FoldCase(WithDllExtension(import));
        if (IsSearchedName(import) && found.where == ImportResolution::Where::Nowhere &&
            found.file != ImportFile::Present64 && sideBySide.count(folded) == 0 && named.insert(folded).second)
            notFound.push_back(import);
    }
    return NameLines(L"    Not found: ", notFound);
}
