#include "checks/modules/ImportResolution.h"

#include <gtest/gtest.h>

#include <map>

#include "checks/common/CheckPaths.h"

namespace {
// The files of a made-up machine, looked up without regard to case as Windows does.
class FakeLookup : public ImportFileLookup {
public:
    FakeLookup(std::initializer_list<std::pair<const wchar_t*, ImportFile>> files)
    {
        for (const auto& [path, file] : files)
            m_files[FoldCase(path)] = file;
    }
    ImportFile Find(const std::wstring& folder, const std::wstring& dll) override
    {
        const auto found = m_files.find(FoldCase(folder + L"\\" + dll));
        return found == m_files.end() ? ImportFile::Absent : found->second;
    }
    void Add(const std::wstring& path, ImportFile file) { m_files[FoldCase(path)] = file; }

private:
    std::map<std::wstring, ImportFile> m_files;
};

ImportSearch MachineSearch()
{
    ImportSearch search;
    search.programFolder = L"C:\\FSX";
    search.systemFolder = L"C:\\Windows\\SysWOW64";
    search.windowsFolder = L"C:\\Windows";
    search.pathFolders = {L"D:\\Tools", L""};
    search.knownDlls = {L"KERNEL32.DLL", L"USER32.DLL"};
    return search;
}

const std::atomic<bool> kGoingOn{false};

const wchar_t* const kModuleFolder = L"C:\\FSX\\Modules";

FakeLookup MachineFiles()
{
    return FakeLookup{
        {L"C:\\FSX\\both.dll", ImportFile::Present32},
        {L"C:\\Windows\\SysWOW64\\both.dll", ImportFile::Present32},
        {L"C:\\FSX\\Modules\\Beside.dll", ImportFile::Present32},
        {L"C:\\Windows\\SysWOW64\\d3d9.dll", ImportFile::Present32},
        {L"C:\\Windows\\old.dll", ImportFile::Present32},
        {L"D:\\Tools\\onpath.dll", ImportFile::Present32},
        {L"C:\\FSX\\wide.dll", ImportFile::Present64},
        {L"C:\\Windows\\SysWOW64\\wide.dll", ImportFile::Present32},
        {L"C:\\FSX\\Modules\\only64.dll", ImportFile::Present64},
        {L"C:\\FSX\\Modules\\twice64.dll", ImportFile::Present64},
        {L"D:\\Tools\\twice64.dll", ImportFile::Present64},
        {L"C:\\FSX\\odd.dll", ImportFile::PresentOther},
        {L"C:\\Windows\\SysWOW64\\odd.dll", ImportFile::Present32},
    };
}
} // namespace

TEST(ResolveImport, SearchesAsTheLoaderOfA32BitProcess)
{
    using Where = ImportResolution::Where;
    const struct {
        const wchar_t* dll;
        Where where;
        const wchar_t* path;
        ImportFile file;
    } cases[] = {
        {L"api-ms-win-core-synch-l1-2-0.dll", Where::ApiSet, L"", ImportFile::Absent},
        {L"EXT-MS-WIN-NTUSER-WINDOW-L1-1-0.DLL", Where::ApiSet, L"", ImportFile::Absent},
        {L"kernel32.dll", Where::KnownDll, L"", ImportFile::Absent},
        {L"User32", Where::KnownDll, L"", ImportFile::Absent},
        // The program's folder comes before the others, the module's own folder before the system's.
        {L"both.dll", Where::Folder, L"C:\\FSX\\both.dll", ImportFile::Present32},
        {L"BESIDE.DLL", Where::Folder, L"C:\\FSX\\Modules\\BESIDE.DLL", ImportFile::Present32},
        {L"beside", Where::Folder, L"C:\\FSX\\Modules\\beside.dll", ImportFile::Present32},
        {L"d3d9.dll", Where::Folder, L"C:\\Windows\\SysWOW64\\d3d9.dll", ImportFile::Present32},
        {L"old.dll", Where::Folder, L"C:\\Windows\\old.dll", ImportFile::Present32},
        {L"onpath.dll", Where::Folder, L"D:\\Tools\\onpath.dll", ImportFile::Present32},
        // A 64-bit copy is passed by for a 32-bit one further on; the first one is named when there is none.
        {L"wide.dll", Where::Folder, L"C:\\Windows\\SysWOW64\\wide.dll", ImportFile::Present32},
        {L"only64.dll", Where::Nowhere, L"C:\\FSX\\Modules\\only64.dll", ImportFile::Present64},
        {L"twice64.dll", Where::Nowhere, L"C:\\FSX\\Modules\\twice64.dll", ImportFile::Present64},
        // Something else under the name ends the search, unjudged.
        {L"odd.dll", Where::Folder, L"C:\\FSX\\odd.dll", ImportFile::PresentOther},
        {L"missing.dll", Where::Nowhere, L"", ImportFile::Absent},
    };
    const ImportSearch search = MachineSearch();
    FakeLookup files = MachineFiles();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dll);
        const ImportResolution found = ResolveImport(c.dll, kModuleFolder, search, files);
        EXPECT_EQ(found.where, c.where);
        EXPECT_EQ(found.path, c.path);
        EXPECT_EQ(found.file, c.file);
    }
}

TEST(ImportRemedy, EachFamilyItsPackage)
{
    const std::wstring directX = L"install the DirectX End-User Runtime (June 2010)";
    const std::wstring reinstall = L"reinstall the add-on";
    const std::wstring debug =
        L"ask the add-on's maker for a release build (the debug Visual C++ runtimes are not redistributable)";
    auto redist = [](const wchar_t* year) {
        return L"install the Visual C++ Redistributable (x86) of " + std::wstring(year);
    };
    auto carried = [](const wchar_t* year) {
        return L"reinstall the add-on, which should bring it in its own folder (Visual C++ " + std::wstring(year) +
               L" has no runtime installer)";
    };
    const struct {
        const wchar_t* dll;
        std::wstring remedy;
    } cases[] = {
        {L"d3dx9_43.dll", directX},
        {L"D3DX9_30.DLL", directX},
        {L"d3dx10_43.dll", directX},
        {L"d3dx11_43.dll", directX},
        {L"xinput1_3.dll", directX},
        {L"xinput1_4.dll", reinstall}, // part of Windows 8 and later, not of the runtime
        {L"xaudio2_7.dll", directX},
        {L"x3daudio1_7.dll", directX},
        {L"XACTENGINE3_7.DLL", directX},
        {L"d3dx9_.dll", reinstall},
        {L"msvcr70.dll", carried(L"2002")},
        {L"MSVCR71.dll", carried(L"2003")},
        {L"msvcp80.dll", redist(L"2005")},
        {L"mfc90u.dll", redist(L"2008")},
        {L"msvcr100.dll", redist(L"2010")},
        {L"msvcp110.dll", redist(L"2012")},
        {L"msvcr120.dll", redist(L"2013")},
        {L"MSVCP140.dll", redist(L"2015-2022")},
        {L"vcruntime140.dll", redist(L"2015-2022")},
        {L"VCRUNTIME140_1.dll", redist(L"2015-2022")},
        {L"msvcp140_atomic_wait.dll", redist(L"2015-2022")},
        {L"mfc140u.dll", redist(L"2015-2022")},
        {L"msvcr100d.dll", debug},
        {L"MSVCP140D.dll", debug},
        {L"vcruntime140_1d.dll", debug},
        {L"mfc140ud.dll", debug},
        {L"msvcp140d_atomic_wait.dll", debug},
        {L"msvcrt.dll", reinstall},
        {L"mfc42.dll", reinstall},
        {L"SimConnect.dll", L"install SimConnect.msi from the simulator's SDK"},
        {L"simconnect", L"install SimConnect.msi from the simulator's SDK"},
        {L"bar.dll", reinstall},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dll);
        EXPECT_EQ(ImportRemedy(c.dll), c.remedy);
    }
}

TEST(CheckImports, NamesWhatTheLoaderWouldNotFind)
{
    const std::wstring label = L"Modules\\Foo.dll (dll.xml entry \"Foo\")";
    const std::wstring missingD3dx =
        label + L" needs d3dx9_43.dll, which is not on this machine: install the DirectX End-User Runtime (June 2010).";
    const std::wstring only64 = label + L" needs only64.dll, found at C:\\FSX\\Modules\\only64.dll, which is a 64-bit "
                                        L"module: reinstall the add-on.";
    ModuleFacts module;
    module.kind = ModuleKind::Dll32;
    module.imports = {L"KERNEL32.dll", L"d3dx9_43.dll", L"msvcr100.dll",
                      L"MSVCR90.dll",  L"mfc90.dll",    L"SimConnect.dll",
                      L"only64.dll",   L"D3DX9_43.DLL", L"api-ms-win-crt-runtime-l1-1-0.dll",
                      L"both.dll",     L"..\\up.dll",   L""};
    ModuleFacts withManifest = module;
    withManifest.dependencies = {{L"Microsoft.VC90.CRT", L"9.0.21022.8"},
                                 {L"Microsoft.VC90.MFC", L"9.0.21022.8"},
                                 {L"Microsoft.FlightSimulator.SimConnect", L"10.0.61259.0"}};
    ModuleFacts module64 = module;
    module64.kind = ModuleKind::Image64;
    ModuleFacts unread = module;
    unread.kind = ModuleKind::NotRead;

    const struct {
        const char* what;
        ModuleFacts module;
        std::vector<std::wstring> lines;
        bool simConnectJudged = false;
    } cases[] = {
        // The runtime rule judges msvcr100 and msvcr90 with or without a manifest.
        {"without a manifest",
         module,
         {label + L" needs d3dx9_43.dll, mfc90.dll, SimConnect.dll, which are not on this machine: install the "
                  L"DirectX End-User Runtime (June 2010); install the Visual C++ Redistributable (x86) of 2008; "
                  L"install SimConnect.msi from the simulator's SDK.",
          only64}},
        {"whose manifest names the MFC and SimConnect assemblies", withManifest, {missingD3dx, only64}},
        {"SimConnect left to its own rules",
         module,
         {label + L" needs d3dx9_43.dll, mfc90.dll, which are not on this machine: install the DirectX End-User "
                  L"Runtime (June 2010); install the Visual C++ Redistributable (x86) of 2008.",
          only64},
         true},
        {"64-bit, a problem of its own", module64, {}},
        {"unread", unread, {}},
    };
    const ImportSearch search = MachineSearch();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeLookup files = MachineFiles();
        ProblemList problems;
        ModuleFacts resolved = c.module;
        ResolveModuleImports(L"C:\\FSX\\Modules\\Foo.dll", search, files, kGoingOn, resolved);
        CheckImports(label, resolved, c.simConnectJudged, problems);
        EXPECT_EQ(problems.Lines(), c.lines);
    }
}

// However many DLLs a module lacks, it is one thing to fix: one problem a module, naming the first few
// and counting the rest; past what the report shows, modules are counted without their sentences.
TEST(CheckImports, OneProblemAModule)
{
    const struct {
        int missing;
        int wide; // 64-bit copies only
        std::vector<std::wstring> lines;
    } cases[] = {
        {2, 0, {L"Foo.dll needs gone0.dll, gone1.dll, which are not on this machine: reinstall the add-on."}},
        {500,
         0,
         {L"Foo.dll needs gone0.dll, gone1.dll, gone2.dll and 497 more, which are not on this machine: reinstall "
          L"the add-on."}},
        {1,
         4,
         {L"Foo.dll needs gone0.dll, which is not on this machine: reinstall the add-on.",
          L"Foo.dll needs wide0.dll, wide1.dll, wide2.dll and 1 more, found at C:\\FSX\\Modules\\wide0.dll and "
          L"elsewhere, which are 64-bit modules: reinstall the add-on."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        ModuleFacts module;
        module.kind = ModuleKind::Dll32;
        FakeLookup files = MachineFiles();
        for (int i = 0; i < c.wide; ++i) {
            module.imports.push_back(L"wide" + std::to_wstring(i) + L".dll");
            files.Add(L"C:\\FSX\\Modules\\" + module.imports.back(), ImportFile::Present64);
        }
        for (int i = 0; i < c.missing; ++i)
            module.imports.push_back(L"gone" + std::to_wstring(i) + L".dll");
        ResolveModuleImports(L"C:\\FSX\\Modules\\Foo.dll", MachineSearch(), files, kGoingOn, module);
        ProblemList problems;
        CheckImports(L"Foo.dll", module, false, problems);
        EXPECT_EQ(problems.Lines(), c.lines);
    }

    ModuleFacts module;
    module.kind = ModuleKind::Dll32;
    module.imports = {L"gone.dll", L"lost.dll"};
    FakeLookup files = MachineFiles();
    ResolveModuleImports(L"C:\\FSX\\Modules\\Foo.dll", MachineSearch(), files, kGoingOn, module);
    ProblemList problems;
    for (int i = 0; i < 25; ++i)
        CheckImports(L"Foo" + std::to_wstring(i) + L".dll", module, false, problems);
    EXPECT_EQ(problems.Count(), 25u);
    ASSERT_EQ(problems.Lines().size(), ProblemList::kShownPerKind + 1);
    EXPECT_EQ(problems.Lines().back(), L"... and 15 more like these");
}

// A stop leaves the imports unlooked-for, so that nothing is judged on half of them.
TEST(ResolveModuleImports, AStopLeavesTheImportsUnjudged)
{
    ModuleFacts module;
    module.kind = ModuleKind::Dll32;
    module.imports = {L"gone.dll", L"lost.dll"};
    FakeLookup files = MachineFiles();
    const std::atomic<bool> stopped{true};
    ResolveModuleImports(L"C:\\FSX\\Modules\\Foo.dll", MachineSearch(), files, stopped, module);
    EXPECT_TRUE(module.resolvedImports.empty());
    ProblemList problems;
    CheckImports(L"Foo.dll", module, false, problems);
    EXPECT_TRUE(problems.Empty());
}

// The details name each import with where the loader finds it, and stop after the first twenty.
TEST(DescribeImports, EachImportWithItsState)
{
    using Where = ImportResolution::Where;
    ModuleFacts module;
    module.kind = ModuleKind::Dll32;
    module.imports = {L"api-ms-win-core-synch-l1-2-0.dll",
                      L"KERNEL32.dll",
                      L"helper.dll",
                      L"d3dx9_43.dll",
                      L"wide.dll",
                      L"MSVCR90.dll",
                      L"..\\up.dll"};
    module.resolvedImports = {{Where::ApiSet, L"", ImportFile::Absent},
                              {Where::KnownDll, L"", ImportFile::Absent},
                              {Where::Folder, L"C:\\FSX\\Modules\\helper.dll", ImportFile::Present32},
                              {},
                              {Where::Nowhere, L"C:\\FSX\\wide.dll", ImportFile::Present64},
                              {},
                              {}};
    module.dependencies = {{L"Microsoft.VC90.CRT", L"9.0.21022.8"}};
    EXPECT_EQ(DescribeImports(module),
              L"    Imports: api-ms-win-core-synch-l1-2-0.dll (API set), KERNEL32.dll (known DLL), "
              L"helper.dll (found), d3dx9_43.dll (not found), wide.dll (64-bit only), "
              L"MSVCR90.dll (side by side), ..\\up.dll (not looked for)");

    ModuleFacts many;
    many.kind = ModuleKind::Dll32;
    for (int i = 0; i < 23; ++i) {
        many.imports.push_back(L"m" + std::to_wstring(i) + L".dll");
        many.resolvedImports.push_back({Where::Folder, L"", ImportFile::Present32});
    }
    EXPECT_TRUE(DescribeImports(many).ends_with(L"m19.dll (found), ... and 3 more"));
    EXPECT_TRUE(DescribeMissingImports(many).empty()) << "nothing missing";
    // Past the twenty described, a line names every import found nowhere, each once.
    for (const wchar_t* gone : {L"gone.dll", L"lost.dll", L"GONE.DLL"}) {
        many.imports.push_back(gone);
        many.resolvedImports.push_back({});
    }
    many.imports.push_back(L"wide.dll");
    many.resolvedImports.push_back({Where::Nowhere, L"C:\\FSX\\wide.dll", ImportFile::Present64});
    EXPECT_EQ(DescribeMissingImports(many), std::vector<std::wstring>{L"    Not found: gone.dll, lost.dll"});
    EXPECT_TRUE(DescribeMissingImports(module).empty()) << "a line that names every import needs no second one";

    // Thousands found nowhere are every one named, a bounded number a line.
    for (int i = 0; i < 45; ++i) {
        many.imports.push_back(L"x" + std::to_wstring(i) + L".dll");
        many.resolvedImports.push_back({});
    }
    const std::vector<std::wstring> lines = DescribeMissingImports(many);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].starts_with(L"    Not found: gone.dll, lost.dll, x0.dll, "))
        << testing::PrintToString(lines[0]);
    EXPECT_TRUE(lines[0].ends_with(L", x17.dll"));
    EXPECT_EQ(lines[2], L"    Not found: x38.dll, x39.dll, x40.dll, x41.dll, x42.dll, x43.dll, x44.dll");
    EXPECT_EQ(DescribeImports(ModuleFacts{}), L"") << "imports never looked for are not described";
}
