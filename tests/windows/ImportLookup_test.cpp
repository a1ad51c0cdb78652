#include "tests/windows/WineFixture.h"
#include "checks/common/CheckPaths.h"
#include "checks/modules/ImportResolution.h"
#include "core/Paths.h"
#include "core/TextFormat.h"
#include "probes/ImportLookup_win.h"
#include "probes/ModuleInspector_win.h"
#include "probes/PeFile_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {
const wchar_t* const kKnownDllsKey = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\KnownDLLs";

void Copy(const std::wstring& module, const std::wstring& to)
{
    testfix::MakeFolders(FolderOfPath(to));
    ASSERT_TRUE(CopyFileW((testfix::PeTestModuleFolder() + L"\\" + module).c_str(), to.c_str(), FALSE))
        << testfix::Narrow(to);
}

// The facts of a module file as the support probes read them.
// PATH as a test sets it, put back afterwards.
class PathVariable {
public:
    explicit PathVariable(const wchar_t* value) : m_previous(32767, L'\0')
    {
        m_previous.resize(GetEnvironmentVariableW(L"PATH", m_previous.data(), 32767));
        SetEnvironmentVariableW(L"PATH", value);
    }
    ~PathVariable() { SetEnvironmentVariableW(L"PATH", m_previous.c_str()); }

private:
    std::wstring m_previous;
};
} // namespace

TEST(ReadImportSearch, TheFoldersAndKnownDllsOfThisMachine)
{
    testfix::RegistryValueRestorer name(HKEY_LOCAL_MACHINE, kKnownDllsKey, L"tarvik");
    testfix::RegistryValueRestorer folder(HKEY_LOCAL_MACHINE, kKnownDllsKey, L"DllDirectory32");
    testfix::SetRegistryText(HKEY_LOCAL_MACHINE, kKnownDllsKey, L"tarvik", L"TarvikKnown.dll");
    testfix::SetRegistryText(HKEY_LOCAL_MACHINE, kKnownDllsKey, L"DllDirectory32", L"%SystemRoot%\\SysWOW64");
    ImportSearch search;
    {
        PathVariable path(L"C:\\first;;relative\\folder;\"C:\\quoted folder\";\\\\host\\share\\bin;C:\\last\\");
        search = ReadImportSearch(L"C:\\Sim");
    }
    EXPECT_EQ(search.programFolder, L"C:\\Sim");
    // The prefix is a 64-bit Windows: the simulator's System32 is SysWOW64.
    EXPECT_TRUE(SamePath(search.systemFolder, testfix::WindowsFolder() + L"\\SysWOW64"))
        << testfix::Narrow(search.systemFolder);
    EXPECT_EQ(search.windowsFolder, testfix::WindowsFolder());
    EXPECT_EQ(search.pathFolders,
              (std::vector<std::wstring>{L"C:\\first", L"C:\\quoted folder", L"\\\\host\\share\\bin", L"C:\\last\\"}));
    EXPECT_EQ(search.knownDlls.count(L"TARVIKKNOWN.DLL"), 1u);
    for (const std::wstring& known : search.knownDlls)
        EXPECT_EQ(known.find_first_of(L"\\%"), std::wstring::npos) << testfix::Narrow(known);
}

// The same answers whether the folder is listed once or, past the names a listing keeps, asked name by name.
TEST(DiskImportLookup, WhatAFolderHoldsUnderAName)
{
    const std::wstring folder = testfix::MakeScratchFolder(L"import-lookup");
    Copy(L"Plain32.dll", folder + L"\\thirty.dll");
    Copy(L"Plain64.dll", folder + L"\\sixty.dll");
    Copy(L"Plain32.dll", folder + L"\\\u00c9t\u00e9.dll");
    testfix::WriteBytes(folder + L"\\notes.dll", "This add-on needs SimConnect.\r\n");
    testfix::MakeFolders(folder + L"\\folder.dll");
    const struct {
        std::wstring folder;
        const wchar_t* dll;
        ImportFile file;
    } cases[] = {
        {folder, L"thirty.dll", ImportFile::Present32},
        {folder, L"THIRTY.DLL", ImportFile::Present32},
        {folder, L"thirty.dll.", ImportFile::Present32}, // Windows drops the dots at the end of a name
        {folder, L"\u00e9T\u00c9.DLL", ImportFile::Present32},
        {folder, L"sixty.dll", ImportFile::Present64},
        {folder, L"notes.dll", ImportFile::PresentOther},
        {folder, L"folder.dll", ImportFile::Absent},
        {folder, L"none.dll", ImportFile::Absent},
        {folder, L"thirty*.dll", ImportFile::Absent},
        {folder + L"\\no such folder", L"thirty.dll", ImportFile::Absent},
        {folder + L"\\thirty.dll", L"thirty.dll", ImportFile::Absent},
        // A device is never opened.
        {folder, L"con.dll", ImportFile::PresentOther},
    };
    for (const size_t listedNames : {DiskImportLookup::kListedNames, size_t{2}}) {
        SCOPED_TRACE(listedNames);
        // Each name is looked at once: the answer stays while the lookup lives.
        Copy(L"Plain32.dll", folder + L"\\thirty.dll");
        DiskImportLookup lookup(listedNames);
        for (const auto& c : cases) {
            SCOPED_TRACE(testfix::Narrow(c.folder + L"\\" + c.dll));
            EXPECT_EQ(lookup.Find(c.folder, c.dll), c.file);
        }
        ASSERT_TRUE(DeleteFileW((folder + L"\\thirty.dll").c_str()));
        EXPECT_EQ(lookup.Find(folder, L"Thirty.dll"), ImportFile::Present32);
        EXPECT_EQ(DiskImportLookup(listedNames).Find(folder, L"thirty.dll"), ImportFile::Absent);
    }
}

// A client of d3dx9_99.dll, a name that neither Windows nor Wine carries (Wine has its own d3dx9_43.dll), in
// the Modules folder of a simulator: judged with this machine's folders, as the simulator's loader finds it.
TEST(CheckImportsOnDisk, AModuleWhoseImportIsMissingPresentOr64Bit)
{
    const std::wstring remedy = L"install the DirectX End-User Runtime (June 2010).";
    const struct {
        const char* what;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> files; // module, place under the simulator folder
        std::wstring problem;                                         // {modules} stands for the Modules folder
    } cases[] = {
        {"absent", {}, L"Modules\\Client.dll needs d3dx9_99.dll, which is not on this machine: " + remedy},
        {"beside the module", {{L"d3dx9_99.dll", L"Modules\\d3dx9_99.dll"}}, L""},
        {"in the simulator's folder", {{L"d3dx9_99.dll", L"d3dx9_99.dll"}}, L""},
        {"64-bit beside the module",
         {{L"Plain64.dll", L"Modules\\d3dx9_99.dll"}},
         L"Modules\\Client.dll needs d3dx9_99.dll, found at {modules}\\d3dx9_99.dll, which is a 64-bit module: " +
             remedy},
        {"64-bit in the simulator's folder, 32-bit beside the module",
         {{L"Plain64.dll", L"d3dx9_99.dll"}, {L"d3dx9_99.dll", L"Modules\\d3dx9_99.dll"}},
         L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring sim = testfix::MakeScratchFolder(L"import-sim");
        const std::wstring modules = sim + L"\\Modules";
        Copy(L"ImportClient32.dll", modules + L"\\Client.dll");
        for (const auto& [module, place] : c.files)
            Copy(module, sim + L"\\" + place);
        const std::atomic<bool> stop{false};
        ModuleInspector inspector(sim, stop);
        const ModuleFacts client = inspector.Read(modules + L"\\Client.dll");
        ASSERT_EQ(client.kind, ModuleKind::Dll32);
        // The linker may write the two descriptors in either order.
        std::vector<std::wstring> imports = client.imports;
        std::sort(imports.begin(), imports.end());
        ASSERT_EQ(imports, (std::vector<std::wstring>{L"KERNEL32.dll", L"d3dx9_99.dll"}));

        ProblemList problems;
        CheckImports(L"Modules\\Client.dll", client, false, problems);
        std::wstring expected = c.problem;
        if (const size_t at = expected.find(L"{modules}"); at != std::wstring::npos)
            expected.replace(at, 9, modules);
        EXPECT_EQ(problems.Lines(),
                  expected.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{expected});
    }
}
