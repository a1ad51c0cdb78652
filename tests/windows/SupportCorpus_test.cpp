// The support checks over a corpus of installations on real files: each row lays a healthy installation
// and plants one cause of trouble in it (or none), then reads the machine as a report does. A row
// must name its cause and nothing else; a healthy installation at its installer's default place must
// name nothing, or the customer stops trusting the count.
#include "tests/windows/WineFixture.h"
#include "catalogue/TitleCatalogue.h"
#include "checks/SupportSection.h"
#include "checks/simulator/ProgramFileCheck.h"
#include "core/SimPlatform.h"
#include "probes/loaderlists/LoaderListFiles.h"
#include "probes/SupportProbes_win.h"
#include "sim/InstallVerifier.h"
#include "tests/ImportingModule.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <functional>

namespace {
const wchar_t* const kSimConnectFolder =
    L"\\WinSxS\\x86_microsoft.flightsimulator.simconnect_67c7c14424d61b5b_10.0.61259.0_x-ww_5d3b8a9c";
const wchar_t* const kOlderSimConnectFolder =
    L"\\WinSxS\\x86_microsoft.flightsimulator.simconnect_67c7c14424d61b5b_10.0.60905.0_x-ww_3d9e1c7b";
const wchar_t* const kPublishingKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\WinTrust\\Trust Providers\\Software Publishing";
const wchar_t* const kListFolders[] = {L"Microsoft\\FSX", L"Microsoft\\FSX-SE", L"Lockheed Martin\\Prepar3D v2",
                                       L"Lockheed Martin\\Prepar3D"};
const std::string kHealthyList = "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\r\n"
                                 "<SimBase.Document Type=\"Launch\" version=\"1,0\">\r\n"
                                 "  <Launch.Addon>\r\n    <Name>Weather Radar</Name>\r\n"
                                 "    <Disabled>False</Disabled>\r\n    <Path>Modules\\Radar.dll</Path>\r\n"
                                 "  </Launch.Addon>\r\n</SimBase.Document>\r\n";
const std::string kEmptyList = "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\r\n"
                               "<SimBase.Document Type=\"Launch\" version=\"1,0\">\r\n</SimBase.Document>\r\n";

std::wstring KnownFolder(int csidl)
{
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

void Copy(const std::wstring& from, const std::wstring& to)
{
    testfix::MakeFolders(to.substr(0, to.rfind(L'\\')));
    EXPECT_TRUE(CopyFileW(from.c_str(), to.c_str(), FALSE)) << testfix::Narrow(from + L" to " + to);
}

// A copy of a 32-bit module whose header says it was built for another processor (ARM).
void WriteOtherProcessorModule(const std::wstring& to)
{
    std::string bytes = testfix::ReadBytes(testfix::SystemFilePath(L"version.dll"));
    ASSERT_GT(bytes.size(), 0x40u);
    const uint32_t peOffset = static_cast<uint8_t>(bytes[0x3C]) | static_cast<uint8_t>(bytes[0x3D]) << 8 |
                              static_cast<uint8_t>(bytes[0x3E]) << 16 |
                              static_cast<uint32_t>(static_cast<uint8_t>(bytes[0x3F])) << 24;
    ASSERT_LT(peOffset + 6u, bytes.size());
    bytes[peOffset + 4] = static_cast<char>(0xC4); // IMAGE_FILE_MACHINE_ARMNT
    bytes[peOffset + 5] = static_cast<char>(0x01);
    testfix::WriteBytes(to, bytes);
}

// One installation of the corpus, healthy until a row plants its cause.
struct Installation {
    int platform = SimPlatformFSX;
    std::wstring root;
    std::wstring lists;  // the roaming folder the simulator keeps its lists and configuration in
    std::wstring config; // its configuration file, where the trust answers are
    int title = 0;
    std::wstring titleName;
    std::vector<std::wstring> titleFolders;
    std::vector<std::wstring> gauges;
    std::wstring reportFolder;
    std::wstring elsewhere; // another simulator's folder a row lays

    std::wstring At(const std::wstring& relative) const { return root + L"\\" + relative; }
    // The title's first gauge file that ends so (".dll", ".CAB").
    std::wstring Gauge(const wchar_t* ending) const
    {
        for (const std::wstring& gauge : gauges)
            if (_wcsicmp(gauge.c_str() + gauge.size() - wcslen(ending), ending) == 0)
                return gauge;
        ADD_FAILURE() << "the title has no gauge ending " << testfix::Narrow(ending);
        return L"";
    }
    void WriteList(const wchar_t* file, const std::string& text) const { testfix::WriteBytes(lists + file, text); }
    // A dll.xml naming one module at path, as written.
    void ListModule(const std::string& name, const std::string& path) const
    {
        WriteList(L"\\dll.xml", "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\r\n<SimBase.Document "
                                "Type=\"Launch\">\r\n  <Launch.Addon><Name>" +
                                    name + "</Name><Path>" + path +
                                    "</Path></Launch.Addon>\r\n</SimBase.Document>\r\n");
    }
};

int TitleFor(int platform)
{
    std::vector<std::wstring> folders, files;
    std::wstring refusal;
    if (GetTitleEntry(7, platform, folders, files, refusal) == TitleAccepted)
        return 7;
    for (int title = 1; title <= kTitleCount; ++title)
        if (GetTitleEntry(title, platform, folders, files, refusal) == TitleAccepted && !files.empty())
            return title;
    return 0;
}

// The simulator's core files, its program, the title whole with its gauges loadable, and for the FSX
// family a loader list with one 32-bit module and SimConnect side by side.
void LaySimulator(const Installation& sim)
{
    const CoreFileList& core = sim.platform == SimPlatformFS2004 ? GetFS2004CoreFiles() : GetFSXCoreFiles();
    for (const wchar_t* file : core.files)
        testfix::WriteBytes(sim.At(file), "core");
    Copy(testfix::ShippedProgramPath(), sim.At(SimProgramFile(sim.platform)));
    for (const std::wstring& folder : sim.titleFolders)
        testfix::WriteBytes(sim.At(folder) + L"\\aircraft.cfg", "[fltsim.0]\r\n");
    for (const std::wstring& gauge : sim.gauges) {
        const std::wstring ending = gauge.substr(gauge.size() - 4);
        if (_wcsicmp(ending.c_str(), L".dll") == 0 || _wcsicmp(ending.c_str(), L".gau") == 0)
            Copy(testfix::SystemFilePath(L"version.dll"), sim.At(gauge));
        else if (_wcsicmp(ending.c_str(), L".cab") == 0)
            testfix::WriteBytes(sim.At(gauge), "MSCF and the rest of a cabinet");
        else
            testfix::WriteBytes(sim.At(gauge), "gauge data");
    }
}

// Another simulator the platform dialog does not offer, its program of that bitness and the title's
// folders in it, recorded where its installer records it; answers its folder.
std::wstring LayNewerPrepar3D(const Installation& sim, int version)
{
    const std::wstring root = testfix::MakeScratchFolder(L"p3d-v" + std::to_wstring(version));
    Copy(version >= 4 ? testfix::PeTestModule(L"Plain64.dll") : testfix::SystemFilePath(L"version.dll"),
         root + L"\\Prepar3D.exe");
    for (const std::wstring& folder : sim.titleFolders)
        testfix::WriteBytes(root + L"\\" + folder + L"\\aircraft.cfg", "[fltsim.0]\r\n");
    const std::wstring key = L"Software\\Lockheed Martin\\Prepar3D v" + std::to_wstring(version);
    testfix::SetRegistryText(HKEY_CURRENT_USER, key, L"AppPath", root);
    if (version >= 4)
        testfix::SetRegistryText(HKEY_LOCAL_MACHINE, key, L"SetupPath", root, testfix::kView64);
    return root;
}

// The 2020 simulator of the Microsoft Store with its own packages, as its first start leaves it; answers
// its packages folder.
std::wstring LayMsfs2020()
{
    const std::wstring packages = testfix::MakeScratchFolder(L"msfs") + L"\\Flight  Sim Packages";
    testfix::MakeFolders(packages + L"\\Official\\OneStore\\fs-base");
    testfix::MakeFolders(packages + L"\\Community");
    testfix::WriteBytes(
        testfix::UserCfgPathOf(testfix::KnownSimulatorNamed(L"Microsoft Flight Simulator 2020 (Microsoft Store)")),
        "InstalledPackagesPath \"" + testfix::Narrow(packages) + "\"\r\n");
    return packages;
}

// Takes the title out of the report's simulator: folders and gauges.
void Uninstall(const Installation& sim)
{
    for (const std::wstring& folder : sim.titleFolders)
        testfix::RemoveTree(sim.At(folder));
    for (const std::wstring& gauge : sim.gauges)
        DeleteFileW(sim.At(gauge).c_str());
}

Installation LayHealthy(int platform, const std::wstring& root)
{
    Installation sim;
    sim.platform = platform;
    sim.root = root;
    sim.title = TitleFor(platform);
    sim.titleName = g_strTitles[sim.title];
    std::wstring refusal;
    GetTitleEntry(sim.title, platform, sim.titleFolders, sim.gauges, refusal);
    sim.reportFolder = testfix::MakeScratchFolder(L"report");
    LaySimulator(sim);
    testfix::RecordSimulatorRoot(platform, root);
    if (platform != SimPlatformFS2004) {
        // FSX Steam Edition alone on a machine takes over boxed FSX's folder.
        sim.lists = GetAppDataFolder() + L"\\" +
                    (platform == SimPlatformFSX || platform == SimPlatformFSXSE ? L"Microsoft\\FSX"
                                                                                : L"Lockheed Martin\\Prepar3D v2");
        sim.config = SimConfigPath(platform);
        Copy(testfix::SystemFilePath(L"version.dll"), sim.At(L"Modules\\Radar.dll"));
        sim.WriteList(L"\\dll.xml", kHealthyList);
        sim.WriteList(L"\\exe.xml", kEmptyList);
        testfix::MakeFolders(testfix::WindowsFolder() + kSimConnectFolder);
    }
    return sim;
}

// Where a row lays the simulator's crash reports, numbered from 0.
std::wstring CrashFolder(int number)
{
    return KnownFolder(CSIDL_COMMON_APPDATA) + L"\\Microsoft\\Windows\\WER\\ReportArchive\\AppCrash_fsx.exe_corpus" +
           std::to_wstring(number);
}

void SetWinTrustState(DWORD state)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kPublishingKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, L"State", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&state), sizeof state);
    RegCloseKey(key);
}

void ForgetLists()
{
    for (const wchar_t* folder : kListFolders)
        testfix::RemoveTree(GetAppDataFolder() + L"\\" + folder);
    RemoveDirectoryW((testfix::WindowsFolder() + kSimConnectFolder).c_str());
    RemoveDirectoryW((testfix::WindowsFolder() + kOlderSimConnectFolder).c_str());
}

std::vector<std::wstring> ProblemsOn(const Installation& sim, const SupportFacts& facts)
{
    (void)sim;
    return RunSupportChecks(facts).problems.Lines();
}

SupportFacts Gather(const Installation& sim)
{
    const std::atomic<bool> noStop{false};
    SupportSubject subject{sim.platform,  sim.root,         {},       sim.gauges, sim.reportFolder,
                           sim.titleName, sim.titleFolders, sim.title};
    return GatherSupportFacts(subject, noStop);
}

// Where each platform's installer puts it by default, as a 32-bit installer sees Program Files.
std::wstring DefaultPlace(int platform)
{
    const std::wstring programFiles = KnownFolder(CSIDL_PROGRAM_FILES);
    switch (platform) {
    case SimPlatformFS2004:
        return programFiles + L"\\Microsoft Games\\Flight Simulator 9";
    case SimPlatformFSX:
        return programFiles + L"\\Microsoft Games\\Microsoft Flight Simulator X";
    case SimPlatformFSXSE:
        return programFiles + L"\\Steam\\steamapps\\common\\FSX";
    default:
        return programFiles + L"\\Lockheed Martin\\Prepar3D v2";
    }
}

class SupportCorpus : public testing::Test {
protected:
    void SetUp() override { TearDown(); }
    void TearDown() override
    {
        for (int number = 0; number < 3; ++number)
            testfix::RemoveTree(CrashFolder(number));
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kPublishingKey, L"State");
        testfix::ForgetSimulators();
        ForgetLists();
        for (int platform : {SimPlatformFS2004, SimPlatformFSX, SimPlatformFSXSE, SimPlatformPrepar3Dv2})
            testfix::RemoveTree(DefaultPlace(platform));
    }
};

std::string Shown(const std::vector<std::wstring>& problems)
{
    std::wstring text;
    for (const std::wstring& problem : problems)
        text += L"\n  - " + problem;
    return testfix::Narrow(text);
}
} // namespace

// Each platform at its installer's default place, the first three under Program Files: nothing to name.
TEST_F(SupportCorpus, HealthyAtTheDefaultPlaces)
{
    for (int platform : {SimPlatformFSX, SimPlatformFSXSE, SimPlatformPrepar3Dv2, SimPlatformFS2004}) {
        const Installation sim = LayHealthy(platform, DefaultPlace(platform));
        const SupportFacts facts = Gather(sim);
        const SupportFindings findings = RunSupportChecks(facts);
        EXPECT_EQ(findings.problems.Count(), 0u)
            << testfix::Narrow(GetSimDisplayName(platform)) << Shown(findings.problems.Lines());
        if (platform != SimPlatformFS2004) {
            ASSERT_EQ(facts.loaderLists.size(), 2u);
            EXPECT_TRUE(facts.loaderLists[0].present) << testfix::Narrow(facts.loaderLists[0].path);
        }
        TearDown();
    }
}

// A healthy installation beside the newer simulators a customer keeps: nothing to name.
TEST_F(SupportCorpus, HealthyBesidePrepar3Dv5AndThe2020Simulator)
{
    const Installation sim = LayHealthy(SimPlatformFSX, DefaultPlace(SimPlatformFSX));
    // Prepar3D v5 holds a copy of the title: no matter while the title is whole in this simulator.
    LayNewerPrepar3D(sim, 5);
    LayMsfs2020();
    const SupportFacts facts = Gather(sim);
    EXPECT_EQ(RunSupportChecks(facts).problems.Count(), 0u) << Shown(RunSupportChecks(facts).problems.Lines());
    EXPECT_EQ(facts.simulators.size(), 3u);
}

// One cause planted in a healthy installation: the section names it, and only it.
TEST_F(SupportCorpus, EachCauseNamedAlone)
{
    const testfix::RegistryValueRestorer state(HKEY_CURRENT_USER, kPublishingKey, L"State");
    struct Row {
        const char* cause;
        int platform;
        std::function<void(Installation&)> plant;
        // The start of each problem the row must name, in the order the section lists them.
        std::function<std::vector<std::wstring>(const Installation&)> expected;
    };
    const auto one = [](std::function<std::wstring(const Installation&)> start) {
        return [start](const Installation& sim) { return std::vector<std::wstring>{start(sim)}; };
    };
    const Row rows[] = {
        {"title not installed", SimPlatformFSX,
         [](Installation& sim) {
             for (const std::wstring& folder : sim.titleFolders)
                 testfix::RemoveTree(sim.At(folder));
             for (const std::wstring& gauge : sim.gauges)
                 DeleteFileW(sim.At(gauge).c_str());
         },
         one([](const Installation& sim) {
             return L"The " + sim.titleName + L" is not installed in " + sim.root + L": install it";
         })},
        {"title installed into another simulator", SimPlatformFSX,
         [](Installation& sim) {
             Installation other = sim;
             other.platform = SimPlatformPrepar3Dv2;
             other.root = testfix::MakeScratchFolder(L"p3d");
             LaySimulator(other);
             testfix::RecordSimulatorRoot(SimPlatformPrepar3Dv2, other.root);
             for (const std::wstring& folder : sim.titleFolders)
                 testfix::RemoveTree(sim.At(folder));
             for (const std::wstring& gauge : sim.gauges)
                 DeleteFileW(sim.At(gauge).c_str());
             sim.elsewhere = other.root;
         },
         one([](const Installation& sim) {
             return L"The " + sim.titleName + L" is not installed in " + sim.root +
                    L", but it is in Lockheed Martin Prepar3D V2 at " + sim.elsewhere;
         })},
        {"title installed into Prepar3D v4", SimPlatformFSX,
         [](Installation& sim) {
             sim.elsewhere = LayNewerPrepar3D(sim, 4);
             Uninstall(sim);
         },
         one([](const Installation& sim) {
             return L"The " + sim.titleName + L" is installed in Lockheed Martin Prepar3D v4 at " + sim.elsewhere +
                    L", a 64-bit simulator, which cannot load the title's 32-bit gauges: install it into Microsoft "
                    L"Flight Simulator X at " +
                    sim.root + L" instead.";
         })},
        {"title installed into Prepar3D v3", SimPlatformFSX,
         [](Installation& sim) {
             sim.elsewhere = LayNewerPrepar3D(sim, 3);
             Uninstall(sim);
         },
         one([](const Installation& sim) {
             return L"The " + sim.titleName + L" is not installed in " + sim.root +
                    L", but it is in Lockheed Martin Prepar3D v3 at " + sim.elsewhere;
         })},
        {"title put into the 2020 simulator's Community folder", SimPlatformFSX,
         [](Installation& sim) {
             sim.elsewhere = LayMsfs2020() + L"\\Community";
             // As a customer copies an aircraft: its own folder, at the top of the Community folder.
             const std::wstring& folder = sim.titleFolders.front();
             testfix::WriteBytes(sim.elsewhere + folder.substr(folder.rfind(L'\\')) + L"\\aircraft.cfg", "[fltsim.0]");
             Uninstall(sim);
         },
         one([](const Installation& sim) {
             return L"The " + sim.titleName + L" is in the Community folder " + sim.elsewhere +
                    L" of Microsoft Flight Simulator 2020 (Microsoft Store), which loads no native gauges at all";
         })},
        {"the chosen simulator is not on this machine, Prepar3D v5 is", SimPlatformFSX,
         [](Installation& sim) {
             sim.elsewhere = LayNewerPrepar3D(sim, 5);
             testfix::ForgetSimulators();
             testfix::SetRegistryText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Lockheed Martin\\Prepar3D v5", L"SetupPath",
                                      sim.elsewhere, testfix::kView64);
             DeleteFileW(sim.At(L"fsx.exe").c_str());
         },
         one([](const Installation& sim) {
             return L"Microsoft Flight Simulator X is not recorded on this machine and fsx.exe is not in " + sim.root +
                    L", while Lockheed Martin Prepar3D v5 at " + sim.elsewhere +
                    L" is: the box ticked may be the wrong one";
         })},
        {"a recorded folder that is gone", SimPlatformFSX,
         [](Installation&) {
             testfix::SetRegistryText(HKEY_CURRENT_USER, L"Software\\Lockheed Martin\\Prepar3D v3", L"AppPath",
                                      L"Q:\\Removed\\Prepar3D v3");
         },
         [](const Installation&) { return std::vector<std::wstring>{}; }},
        {"title partly installed", SimPlatformFSX,
         [](Installation& sim) { testfix::RemoveTree(sim.At(sim.titleFolders.back())); },
         one([](const Installation& sim) {
             return L"The " + sim.titleName + L" is only partly installed in " + sim.root + L": " +
                    sim.titleFolders.back() + L" is missing";
         })},
        {"gauge missing", SimPlatformFSX, [](Installation& sim) { DeleteFileW(sim.At(sim.Gauge(L".dll")).c_str()); },
         one([](const Installation& sim) { return L"The gauge file " + sim.At(sim.Gauge(L".dll")) + L" is missing"; })},
        {"gauge module not a module", SimPlatformFSX,
         [](Installation& sim) { testfix::WriteBytes(sim.At(sim.Gauge(L".dll")), "MZ but no more"); },
         one([](const Installation& sim) {
             return L"The gauge file " + sim.At(sim.Gauge(L".dll")) + L" is not a Windows module";
         })},
        {"gauge cabinet without its signature", SimPlatformFSX,
         [](Installation& sim) { testfix::WriteBytes(sim.At(sim.Gauge(L".CAB")), "PK zip, not a cabinet"); },
         one([](const Installation& sim) {
             return L"The gauge file " + sim.At(sim.Gauge(L".CAB")) + L" is not a cabinet file";
         })},
        {"gauge never to load", SimPlatformFSX,
         [](Installation& sim) {
             testfix::WriteBytes(sim.config,
                                 "[Trusted]\r\n" + testfix::Narrow(sim.At(sim.Gauge(L".dll"))) + ".abcdef=-1\r\n");
         },
         one([](const Installation& sim) {
             return L"The simulator was told never to load " + sim.At(sim.Gauge(L".dll"));
         })},
        {"loader list over 64 MB", SimPlatformFSX,
         [](Installation& sim) {
             HANDLE file = CreateFileW((sim.lists + L"\\dll.xml").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
             ASSERT_NE(file, INVALID_HANDLE_VALUE);
             LARGE_INTEGER size;
             size.QuadPart = 65ll << 20;
             SetFilePointerEx(file, size, nullptr, FILE_BEGIN);
             SetEndOfFile(file);
             CloseHandle(file);
         },
         one([](const Installation&) { return std::wstring(L"dll.xml is larger than 64 MB"); })},
        {"loader list not well-formed", SimPlatformFSX,
         [](Installation& sim) {
             sim.WriteList(L"\\exe.xml", "<?xml version=\"1.0\"?>\r\n<SimBase.Document>\r\n<Lau");
         },
         one([](const Installation&) { return std::wstring(L"exe.xml is not well-formed (line 3"); })},
        {"damaged loader list whose entry names a missing module", SimPlatformFSX,
         [](Installation& sim) {
             sim.WriteList(L"\\dll.xml", "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\r\n<SimBase.Document "
                                         "Type=\"Launch\">\r\n  <Launch.Addon><Name>Gone</Name><Path>Modules\\Gone.dll"
                                         "</Path>\r\n</SimBase.Document>\r\n");
         },
         [](const Installation& sim) {
             return std::vector<std::wstring>{L"dll.xml is not well-formed (line 4",
                                              L"dll.xml loads \"Gone\" from " + sim.At(L"Modules\\Gone.dll") +
                                                  L", but that file does not exist"};
         }},
        {"wrong root element", SimPlatformFSX,
         [](Installation& sim) { sim.WriteList(L"\\exe.xml", "<?xml version=\"1.0\"?>\r\n<Launch>\r\n</Launch>\r\n"); },
         one([](const Installation&) { return std::wstring(L"exe.xml has the root element Launch"); })},
        {"entry without a path", SimPlatformFSX, [](Installation& sim) { sim.ListModule("Pathless", ""); },
         one([](const Installation&) { return std::wstring(L"dll.xml has an entry without a path (\"Pathless\")"); })},
        {"entry's file missing", SimPlatformFSX, [](Installation& sim) { sim.ListModule("Gone", "Modules\\Gone.dll"); },
         one([](const Installation& sim) {
             return L"dll.xml loads \"Gone\" from " + sim.At(L"Modules\\Gone.dll") + L", but that file does not exist";
         })},
        {"entry names a device", SimPlatformFSX, [](Installation& sim) { sim.ListModule("Console", "CON"); },
         one([](const Installation& sim) {
             return L"dll.xml loads \"Console\" from " + sim.At(L"CON") + L", a device name";
         })},
        {"same module listed twice", SimPlatformFSX,
         [](Installation& sim) {
             sim.WriteList(L"\\dll.xml",
                           "<?xml version=\"1.0\"?>\r\n<SimBase.Document>\r\n"
                           "<Launch.Addon><Name>A</Name><Path>Modules\\Radar.dll</Path></Launch.Addon>\r\n"
                           "<Launch.Addon><Name>B</Name><Path>" +
                               testfix::Narrow(sim.At(L"MODULES\\radar.dll")) +
                               "</Path></Launch.Addon>\r\n</SimBase.Document>\r\n");
         },
         one([](const Installation& sim) { return L"dll.xml lists " + sim.At(L"MODULES\\radar.dll") + L" twice"; })},
        {"64-bit module", SimPlatformFSX,
         [](Installation& sim) { Copy(testfix::PeTestModule(L"Plain64.dll"), sim.At(L"Modules\\Radar.dll")); },
         one([](const Installation& sim) {
             return L"dll.xml loads \"Weather Radar\" from " + sim.At(L"Modules\\Radar.dll") + L", a 64-bit module";
         })},
        {"module that is not a module", SimPlatformFSX,
         [](Installation& sim) { testfix::WriteBytes(sim.At(L"Modules\\Radar.dll"), "<html>404</html>"); },
         one([](const Installation& sim) {
             return L"dll.xml loads \"Weather Radar\" from " + sim.At(L"Modules\\Radar.dll") +
                    L", which is not a Windows module";
         })},
        {"module for another processor", SimPlatformFSX,
         [](Installation& sim) { WriteOtherProcessorModule(sim.At(L"Modules\\Radar.dll")); },
         one([](const Installation& sim) {
             return L"dll.xml loads \"Weather Radar\" from " + sim.At(L"Modules\\Radar.dll") +
                    L", a module built for another processor";
         })},
        {"module never to load", SimPlatformFSX,
         [](Installation& sim) {
             testfix::WriteBytes(sim.config,
                                 "[Trusted]\r\n" + testfix::Narrow(sim.At(L"Modules\\Radar.dll")) + ".abcdef=-2\r\n");
         },
         one([](const Installation& sim) {
             return L"The simulator was told never to load " + sim.At(L"Modules\\Radar.dll");
         })},
        {"module needs a DLL found nowhere", SimPlatformFSX,
         [](Installation& sim) { Copy(testfix::PeTestModule(L"ImportClient32.dll"), sim.At(L"Modules\\Radar.dll")); },
         one([](const Installation& sim) {
             return sim.At(L"Modules\\Radar.dll") +
                    L" (dll.xml entry \"Weather Radar\") needs d3dx9_99.dll, which is not on this machine: install the "
                    L"DirectX End-User Runtime (June 2010).";
         })},
        {"module needs 500 DLLs found nowhere, one thing to fix", SimPlatformFSX,
         [](Installation& sim) {
             testfix::WriteBytes(sim.At(L"Modules\\Radar.dll"), ImportingModule32(UniqueDllNames("radar", 500)));
         },
         one([](const Installation& sim) {
             return sim.At(L"Modules\\Radar.dll") +
                    L" (dll.xml entry \"Weather Radar\") needs radar00000.dll, radar00001.dll, radar00002.dll and 497 "
                    L"more, which are not on this machine: reinstall the add-on.";
         })},
        {"module needs a DLL found only 64-bit", SimPlatformFSX,
         [](Installation& sim) {
             Copy(testfix::PeTestModule(L"ImportClient32.dll"), sim.At(L"Modules\\Radar.dll"));
             Copy(testfix::PeTestModule(L"Plain64.dll"), sim.At(L"Modules\\d3dx9_99.dll"));
         },
         one([](const Installation& sim) {
             return sim.At(L"Modules\\Radar.dll") +
                    L" (dll.xml entry \"Weather Radar\") needs d3dx9_99.dll, found at " +
                    sim.At(L"Modules\\d3dx9_99.dll") + L", which is a 64-bit module";
         })},
        {"the simulator crashed in an add-on module", SimPlatformFSX,
         [](Installation& sim) {
             FILETIME now = {};
             GetSystemTimeAsFileTime(&now);
             const uint64_t time =
                 ((static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime) - 3 * 864'000'000'000ull;
             testfix::WriteBytes(CrashFolder(0) + L"\\Report.wer",
                                 testfix::WerFileBytes(testfix::WerCrashLines(L"fsx.exe", time, L"Radar.dll",
                                                                              sim.At(L"Modules\\Radar.dll"))));
             // A crash in the simulator's own module is a detail, not a problem.
             testfix::WriteBytes(CrashFolder(1) + L"\\Report.wer",
                                 testfix::WerFileBytes(testfix::WerCrashLines(L"fsx.exe", time - 600'000'000ull,
                                                                              L"g3d.dll", sim.At(L"g3d.dll"))));
         },
         one([](const Installation&) {
             return std::wstring(L"fsx.exe crashed 1 time in Radar.dll (from the dll.xml entry \"Weather Radar\"): "
                                 L"update or remove it.");
         })},
        {"the simulator crashed in an add-on module, on a Chinese and a German Windows", SimPlatformFSX,
         [](Installation& sim) {
             FILETIME now = {};
             GetSystemTimeAsFileTime(&now);
             const uint64_t time =
                 ((static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime) - 3 * 864'000'000'000ull;
             // As Windows writes them in those display languages: BEX's offset before its code, the Chinese
             // report without its byte-order mark.
             const std::wstring chinese =
                 L"Version=1\nEventType=BEX\nEventTime=" + std::to_wstring(time) +
                 L"\nSig[0].Name=\u5e94\u7528\u7a0b\u5e8f\u540d\nSig[0].Value=fsx.exe\n"
                 L"Sig[3].Name=\u6545\u969c\u6a21\u5757\u540d\u79f0\nSig[3].Value=Radar.dll\n"
                 L"Sig[6].Name=\u5f02\u5e38\u504f\u79fb\nSig[6].Value=0001a2b4\n"
                 L"Sig[7].Name=\u5f02\u5e38\u4ee3\u7801\nSig[7].Value=c0000409\nLoadedModule[0]=" +
                 sim.At(L"Modules\\Radar.dll") + L"\nFriendlyEventName=\u5df2\u505c\u6b62\u5de5\u4f5c\n";
             testfix::WriteBytes(CrashFolder(0) + L"\\Report.wer", testfix::WerFileBytes(chinese).substr(2));
             const std::wstring german =
                 L"Version=1\nEventType=APPCRASH\nEventTime=" + std::to_wstring(time - 600'000'000ull) +
                 L"\nNsAppName=fsx.exe\nSig[0].Name=Anwendungsname\nSig[0].Value=fsx.exe\n"
                 L"Sig[3].Name=Fehlermodulname\nSig[3].Value=Radar.dll\nSig[6].Name=Ausnahmecode\n"
                 L"Sig[6].Value=c0000005\nFriendlyEventName=Nicht mehr funktionsf\u00e4hig\n";
             testfix::WriteBytes(CrashFolder(1) + L"\\Report.wer", testfix::WerFileBytes(german));
         },
         one([](const Installation&) {
             return std::wstring(L"fsx.exe crashed 2 times in Radar.dll (from the dll.xml entry \"Weather Radar\"): "
                                 L"update or remove it.");
         })},
        {"the simulator never asks whether to trust a module", SimPlatformFSX,
         [](Installation&) { SetWinTrustState(0x63c00); },
         one([](const Installation&) { return std::wstring(L"The WinTrust Software Publishing State is 0x63c00"); })},
        {"module needs a SimConnect that is not installed", SimPlatformFSX,
         [](Installation& sim) {
             Copy(testfix::PeTestModule(L"SimConnectClient32.dll"), sim.At(L"Modules\\Radar.dll"));
             RemoveDirectoryW((testfix::WindowsFolder() + kSimConnectFolder).c_str());
             testfix::MakeFolders(testfix::WindowsFolder() + kOlderSimConnectFolder);
         },
         one([](const Installation& sim) {
             return sim.At(L"Modules\\Radar.dll") + L" needs SimConnect 10.0.61259.0";
         })},
        {"no SimConnect", SimPlatformFSX,
         [](Installation&) { RemoveDirectoryW((testfix::WindowsFolder() + kSimConnectFolder).c_str()); },
         one([](const Installation&) { return std::wstring(L"No SimConnect is installed"); })},
        {"program file missing", SimPlatformFSX, [](Installation& sim) { DeleteFileW(sim.At(L"fsx.exe").c_str()); },
         one([](const Installation& sim) {
             return L"The simulator's program file fsx.exe is missing from " + sim.root;
         })},
        {"FSX Steam Edition's own value names a dead folder", SimPlatformFSXSE,
         [](Installation& sim) {
             testfix::ForgetSimulators();
             testfix::SetRegistryText(HKEY_CURRENT_USER,
                                      L"Software\\Microsoft\\Microsoft Games\\Flight Simulator - Steam Edition\\10.0",
                                      L"SetupPath", L"D:\\SteamLibrary\\steamapps\\common\\FSX");
             testfix::SetRegistryText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\DovetailGames\\FSX", L"Install_Path", sim.root);
         },
         one([](const Installation&) {
             return std::wstring(L"HKEY_CURRENT_USER\\Software\\Microsoft\\Microsoft Games\\Flight Simulator - Steam "
                                 L"Edition\\10.0, value SetupPath records D:\\SteamLibrary\\steamapps\\common\\FSX, "
                                 L"which is missing");
         })},
        {"FSX Steam Edition alone reads boxed FSX's folder", SimPlatformFSXSE,
         [](Installation& sim) { sim.ListModule("Gone", "Modules\\Gone.dll"); }, one([](const Installation& sim) {
             return L"dll.xml loads \"Gone\" from " + sim.At(L"Modules\\Gone.dll") + L", but that file does not exist";
         })},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cause);
        Installation sim = LayHealthy(row.platform, testfix::MakeScratchFolder(L"sim"));
        row.plant(sim);
        const std::vector<std::wstring> problems = ProblemsOn(sim, Gather(sim));
        const std::vector<std::wstring> starts = row.expected(sim);
        EXPECT_EQ(problems.size(), starts.size()) << Shown(problems);
        for (size_t i = 0; i < std::min(problems.size(), starts.size()); ++i)
            EXPECT_TRUE(problems[i].starts_with(starts[i])) << testfix::Narrow(starts[i]) << Shown(problems);
        TearDown();
    }
}

// Prepar3D v2 keeps its own lists; the first Prepar3D's older ones beside them are not its lists.
TEST_F(SupportCorpus, Prepar3Dv2ReadsItsOwnListsFirst)
{
    const Installation sim = LayHealthy(SimPlatformPrepar3Dv2, testfix::MakeScratchFolder(L"p3d"));
    testfix::WriteBytes(GetAppDataFolder() + L"\\Lockheed Martin\\Prepar3D\\dll.xml",
                        "<?xml version=\"1.0\"?>\r\n<SimBase.Document>\r\n<Launch.Addon><Name>Old</Name>"
                        "<Path>Modules\\Old.dll</Path></Launch.Addon>\r\n</SimBase.Document>\r\n");
    const SupportFacts facts = Gather(sim);
    EXPECT_EQ(RunSupportChecks(facts).problems.Count(), 0u) << Shown(RunSupportChecks(facts).problems.Lines());
    ASSERT_FALSE(facts.loaderLists.empty());
    EXPECT_EQ(facts.loaderLists[0].path, sim.lists + L"\\dll.xml");
}

// Under Program Files with files that Windows redirected into the user's VirtualStore: the simulator
// and its add-ons read different copies.
TEST_F(SupportCorpus, VirtualStoreCopyUnderProgramFiles)
{
    const Installation sim = LayHealthy(SimPlatformFSX, DefaultPlace(SimPlatformFSX));
    const std::wstring store = KnownFolder(CSIDL_LOCAL_APPDATA) + L"\\VirtualStore\\" + sim.root.substr(3);
    testfix::WriteBytes(store + L"\\Modules\\Radar.ini", "[Radar]\r\n");
    const std::vector<std::wstring> problems = ProblemsOn(sim, Gather(sim));
    testfix::RemoveTree(store);
    ASSERT_EQ(problems.size(), 1u) << Shown(problems);
    EXPECT_TRUE(problems[0].starts_with(L"Windows has redirected 1 ")) << Shown(problems);
}

// A report drive with no room left: the report may not be written whole.
TEST_F(SupportCorpus, FullReportDrive)
{
    testfix::FullDiskFolder disk;
    if (!disk.Ready())
        GTEST_SKIP() << "no small file system can be mounted here";
    Installation sim = LayHealthy(SimPlatformFSX, testfix::MakeScratchFolder(L"sim"));
    sim.reportFolder = disk.Path();
    const std::vector<std::wstring> problems = ProblemsOn(sim, Gather(sim));
    ASSERT_EQ(problems.size(), 1u) << Shown(problems);
    EXPECT_TRUE(problems[0].starts_with(L"Only ")) << Shown(problems);
    EXPECT_NE(problems[0].find(L" are free on the report drive (" + disk.Path() + L")"), std::wstring::npos);
}
