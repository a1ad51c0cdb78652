#include "tests/windows/WineFixture.h"
#include "checks/SupportSection.h"
#include "checks/common/CheckPaths.h"
#include "checks/loaderlists/LoaderListReview.h"
#include "checks/trust/TrustIndex.h"
#include "core/SimPlatform.h"
#include "probes/loaderlists/LoaderListFiles.h"
#include "probes/SupportProbes_win.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

namespace {

void Copy(const std::wstring& from, const std::wstring& to)
{
    testfix::MakeFolders(to.substr(0, to.rfind(L'\\')));
    ASSERT_TRUE(CopyFileW(from.c_str(), to.c_str(), FALSE)) << testfix::Narrow(from);
}

class SupportProbesTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_lists = GetAppDataFolder() + L"\\Microsoft\\FSX\\";
        m_sxs = testfix::WindowsFolder() +
                L"\\WinSxS\\x86_microsoft.flightsimulator.simconnect_67c7c14424d61b5b_10.0.61259.0_"
                L"x-ww_5d3b8a9c";
        TearDown();
    }
    void TearDown() override
    {
        for (const wchar_t* file : {L"dll.xml", L"exe.xml", L"fsx.cfg"})
            DeleteFileW((m_lists + file).c_str());
        RemoveDirectoryW(m_sxs.c_str());
    }
    std::wstring m_lists;
    std::wstring m_sxs;
    std::atomic<bool> m_noStop{false};
};
} // namespace

// A broken installation on real files: every fact the probes gather leads the checks to its problem.
TEST_F(SupportProbesTest, BrokenInstallation)
{
    const std::wstring root = testfix::MakeInstallation(10, 10);
    Copy(testfix::SystemFilePath(L"version.dll"), root + L"\\Modules\\Good.dll");
    testfix::WriteBytes(root + L"\\Modules\\Text.dll", "not a module\r\n");
    Copy(testfix::ShippedProgramPath(), root + L"\\Gauges\\Mesorin.dll");
    testfix::WriteBytes(m_lists + L"dll.xml",
                        "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\r\n<SimBase.Document Type=\"Launch\">\r\n"
                        "<Launch.Addon><Name>Good</Name><Path>Modules\\Good.dll</Path></Launch.Addon>\r\n"
                        "<Launch.Addon><Name>Gone</Name><Disabled>False</Disabled><Path>Modules\\Gone.dll</Path>"
                        "</Launch.Addon>\r\n"
                        "<Launch.Addon><Name>Off</Name><Disabled>True</Disabled><Path>Modules\\Off.dll</Path>"
                        "</Launch.Addon>\r\n"
                        "<Launch.Addon><Name>Text</Name><Path>" +
                            testfix::Narrow(root) +
                            "\\Modules\\Text.dll</Path></Launch.Addon>\r\n"
                            "</SimBase.Document>\r\n");
    testfix::WriteBytes(m_lists + L"exe.xml", "<?xml version=\"1.0\"?>\r\n<SimBase.Document>\r\n<Launch.Addon><Na");
    testfix::WriteBytes(m_lists + L"fsx.cfg",
                        "[Main]\r\n[Trusted]\r\n" + testfix::Narrow(root) + "\\Modules\\Good.dll.abcdef=-1\r\n");

    SupportSubject subject{10, root, {}, {L"Gauges\\Mesorin.dll", L"Gauges\\KV-30.dll"}, root, {}, {}};
    const SupportFacts facts = GatherSupportFacts(subject, m_noStop);

    ASSERT_EQ(facts.loaderLists.size(), 2u);
    const LoaderListFacts& dll = facts.loaderLists[0];
    EXPECT_TRUE(dll.present && dll.wellFormed);
    ASSERT_TRUE(dll.review);
    const std::vector<LoaderEntryFacts>& entries = dll.review->ShownEntries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].resolvedPath, root + L"\\Modules\\Good.dll");
    EXPECT_TRUE(entries[0].exists);
    EXPECT_EQ(entries[0].module.kind, ModuleKind::Dll32);
    EXPECT_FALSE(entries[1].exists);
    EXPECT_EQ(entries[3].module.kind, ModuleKind::NotPe);
    EXPECT_TRUE(facts.loaderLists[1].present);
    EXPECT_FALSE(facts.loaderLists[1].wellFormed);
    EXPECT_TRUE(facts.trust.read);
    EXPECT_TRUE(facts.sideBySide.listed);
    EXPECT_FALSE(facts.program.present);
    ASSERT_EQ(facts.gauges.size(), 2u);
    EXPECT_TRUE(facts.gauges[0].exists);
    EXPECT_EQ(facts.gauges[0].version, L"1.0.0.0");
    EXPECT_EQ(facts.gauges[0].lastWriteUtc.size(), 20u) << testfix::Narrow(facts.gauges[0].lastWriteUtc);
    EXPECT_FALSE(facts.gauges[1].exists);
    ASSERT_EQ(facts.drives.size(), 2u);
    EXPECT_TRUE(facts.drives[0].known);

    const SupportFindings findings = RunSupportChecks(facts);
    const std::wstring starts[] = {
        L"exe.xml is not well-formed (line 3",
        L"dll.xml loads \"Gone\" from " + root + L"\\Modules\\Gone.dll, but that file does not exist",
        L"dll.xml loads \"Text\" from " + root + L"\\Modules\\Text.dll, which is not a Windows module",
        L"The simulator was told never to load " + root + L"\\Modules\\Good.dll",
        L"No SimConnect is installed",
        L"The simulator's program file fsx.exe is missing from " + root,
        L"The gauge file " + root + L"\\Gauges\\KV-30.dll is missing",
    };
    for (const std::wstring& start : starts) {
        bool found = false;
        for (const std::wstring& problem : findings.problems.Lines())
            found = found || problem.starts_with(start);
        EXPECT_TRUE(found) << testfix::Narrow(start);
    }
    EXPECT_EQ(findings.problems.Count(), std::size(starts)) << testfix::Narrow(ComposeSupportSection(findings));
}

// A healthy installation says so: no check cries wolf on real files.
TEST_F(SupportProbesTest, HealthyInstallation)
{
    const std::wstring root = testfix::MakeInstallation(10, 10);
    Copy(testfix::SystemFilePath(L"version.dll"), root + L"\\Modules\\Caf\u00e9.dll");
    Copy(testfix::ShippedProgramPath(), root + L"\\fsx.exe");
    testfix::WriteBytes(m_lists + L"dll.xml",
                        "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\r\n<SimBase.Document Type=\"Launch\">\r\n"
                        "<Launch.Addon><Name>Caf\xE9 m\xE9t\xE9o</Name><Disabled>False</Disabled>"
                        "<Path>Modules\\Caf\xE9.dll</Path></Launch.Addon>\r\n</SimBase.Document>\r\n");
    testfix::MakeFolders(m_sxs);
    testfix::WriteBytes(m_lists + L"fsx.cfg", "[Trusted]\r\n" + testfix::Narrow(root) + "\\Modules\\Caf?.dll.x=1\r\n");

    SupportSubject subject{10, root, {}, {}, root, {}, {}};
    const SupportFacts facts = GatherSupportFacts(subject, m_noStop);
    ASSERT_TRUE(facts.loaderLists[0].review);
    const std::vector<LoaderEntryFacts>& entries = facts.loaderLists[0].review->ShownEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, L"Caf\u00e9 m\u00e9t\u00e9o");
    EXPECT_TRUE(entries[0].exists);
    EXPECT_EQ(facts.program.version, L"1.0.0.0");
    EXPECT_EQ(facts.program.executionLevel, L"requireAdministrator") << "Tarvik's own manifest, in fsx.exe's place";
    // Run as the signed-in user, as a customer runs it: the session names the same account.
    EXPECT_FALSE(facts.account.sessionUser.empty()) << testfix::Narrow(facts.account.sessionError);
    EXPECT_EQ(FoldCase(facts.account.sessionUser), FoldCase(facts.account.runningAs));
    const SupportFindings findings = RunSupportChecks(facts);
    EXPECT_TRUE(findings.problems.Empty()) << testfix::Narrow(ComposeSupportSection(findings));
    EXPECT_NE(ComposeSupportSection(findings).find(L"SimConnect installed: 10.0.61259.0 (FSX SP2 / Acceleration)"),
              std::wstring::npos);
}

// Under Program Files, the files Windows redirected into the VirtualStore copy are counted, listed and a
// problem; a nearly full drive is named.
TEST_F(SupportProbesTest, ProgramFilesVirtualStoreAndFullDrive)
{
    wchar_t programFiles[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"ProgramFiles(x86)", programFiles, MAX_PATH), 0u);
    wchar_t local[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH), 0u);
    const std::wstring root = std::wstring(programFiles) + L"\\TarvikTestSim";
    testfix::MakeFolders(root);
    const std::wstring store = std::wstring(local) + L"\\VirtualStore\\" + root.substr(3);
    testfix::WriteBytes(store + L"\\fsx.cfg", "x");
    testfix::WriteBytes(store + L"\\Modules\\moved.dll", "x");

    testfix::FullDiskFolder disk;
    SupportSubject subject{9, root, {}, {}, disk.Ready() ? disk.Path() : root, {}, {}};
    const SupportFacts facts = GatherSupportFacts(subject, m_noStop);
    EXPECT_TRUE(facts.loaderLists.empty());
    EXPECT_TRUE(facts.virtualStore.underProgramFiles);
    EXPECT_TRUE(facts.virtualStore.storeExists);
    EXPECT_EQ(facts.virtualStore.storeFiles, 2u);
    EXPECT_EQ(facts.virtualStore.firstEntries, (std::vector<std::wstring>{L"fsx.cfg", L"Modules\\"}));
    const std::wstring section = ComposeSupportSection(RunSupportChecks(facts));
    EXPECT_NE(section.find(L"- Windows has redirected 2 files written into " + root + L" to " + store),
              std::wstring::npos)
        << testfix::Narrow(section);
    EXPECT_NE(section.find(L"VirtualStore copy: " + store + L", 2 files"), std::wstring::npos);
    if (disk.Ready()) {
        EXPECT_NE(section.find(L"are free on the report drive (" + disk.Path() + L"): free at least 1 GB."),
                  std::wstring::npos)
            << testfix::Narrow(section);
    }
}

// Paths that are not files are never opened: each device is named as such, a silent network host is
// asked once, and a configuration file longer than the part read says so.
TEST_F(SupportProbesTest, EntriesThatAreNoFiles)
{
    const std::wstring root = testfix::MakeInstallation(10, 10);
    struct Case {
        const char* path;
        const wchar_t* state;
    };
    const Case cases[] = {
        {"CON", L"(a device name, not a file)"},
        {"Modules\\nul.dll", L"(a device name, not a file)"},
        {"C:\\FSX\\COM1.dll", L"(a device name, not a file)"},
        {"LPT1", L"(a device name, not a file)"},
        {"\\\\.\\pipe\\tarvik-test", L"(a device name, not a file)"},
        {"\\\\.\\PhysicalDrive0", L"(a device name, not a file)"},
        {"Modules\\console.dll", L"(not found)"},
    };
    std::string list = "<?xml version=\"1.0\"?>\r\n<SimBase.Document>\r\n";
    for (const Case& c : cases)
        list += std::string("<Launch.Addon><Name>x</Name><Path>") + c.path + "</Path></Launch.Addon>\r\n";
    list += "</SimBase.Document>\r\n";
    testfix::WriteBytes(m_lists + L"dll.xml", list);
    // Longer than the part read: an answer past it is not known.
    testfix::WriteBytes(m_lists + L"fsx.cfg", "[Trusted]\r\n" + std::string(16u << 20, ';') + "\r\n");

    SupportSubject subject{10, root, {}, {}, root, {}, {}};
    const SupportFacts facts = GatherSupportFacts(subject, m_noStop);
    const std::vector<LoaderEntryFacts>& entries = facts.loaderLists[0].review->ShownEntries();
    ASSERT_EQ(entries.size(), std::size(cases));
    const std::wstring text = ComposeSupportSection(RunSupportChecks(facts));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_FALSE(entries[i].exists) << cases[i].path;
        EXPECT_NE(text.find(L"    Resolved: " + entries[i].resolvedPath + L" " + cases[i].state), std::wstring::npos)
            << cases[i].path;
    }
    EXPECT_NE(text.find(L"- dll.xml loads \"x\" from " + root + L"\\CON, a device name, not a file"),
              std::wstring::npos)
        << testfix::Narrow(text);
    EXPECT_TRUE(facts.trust.cut);
    EXPECT_NE(text.find(L"  only the file's first 16 MB were read"), std::wstring::npos);
}

// A stop asked before the lists are read leaves them unjudged and comes back at once.
TEST_F(SupportProbesTest, StopEndsTheReading)
{
    const std::wstring root = testfix::MakeInstallation(10, 10);
    std::string list = "<?xml version=\"1.0\"?>\r\n<SimBase.Document>\r\n";
    for (int i = 0; i < 1000; ++i)
        list += "<Launch.Addon><Name>x</Name><Path>Modules\\m" + std::to_string(i) + ".dll</Path></Launch.Addon>\r\n";
    list += "</SimBase.Document>\r\n";
    testfix::WriteBytes(m_lists + L"dll.xml", list);
    std::atomic<bool> stop{true};
    SupportSubject subject{10, root, {}, {}, root, {}, {}};
    const SupportFacts facts = GatherSupportFacts(subject, stop);
    EXPECT_EQ(facts.loaderLists[0].review->Counts().entries, 0u);
}

// A stop asked in the middle of a long list ends the reading there, not at the list's end.
TEST_F(SupportProbesTest, StopDuringALongListEndsItThere)
{
    const std::wstring root = testfix::MakeInstallation(10, 10);
    constexpr size_t kEntries = 300000;
    std::string list = "<?xml version=\"1.0\"?>\r\n<SimBase.Document>\r\n";
    for (size_t i = 0; i < kEntries; ++i)
        list += "<Launch.Addon><Name>x</Name><Path>Modules\\m" + std::to_string(i) + ".dll</Path></Launch.Addon>\r\n";
    list += "</SimBase.Document>\r\n";
    testfix::WriteBytes(m_lists + L"dll.xml", list);
    std::atomic<bool> stop{false};
    SupportSubject subject{10, root, {}, {}, root, {}, {}};
    SupportFacts facts;
    std::thread gathering([&] { facts = GatherSupportFacts(subject, stop); });
    Sleep(500);
    stop = true;
    const DWORD stoppedAt = GetTickCount();
    gathering.join();
    std::printf("the gathering ended %lu ms after the stop\n", GetTickCount() - stoppedAt);
    ASSERT_FALSE(facts.loaderLists.empty());
    EXPECT_LT(facts.loaderLists[0].review->Counts().entries, kEntries);
}

// The configuration file in every encoding editors and installers leave it in gives the same answers.
TEST_F(SupportProbesTest, ConfigurationFileInEveryEncoding)
{
    const std::wstring text = L"; kept by hand\r\n[Main]\r\nUser Objects=Airplane\r\n[Trusted]\r\n"
                              L"C:\\FSX\\Modules\\Caf\u00e9.dll.abcdef=1\r\nC:\\FSX\\Gauges\\Panel.GAU.qq=-1\r\n";
    const auto bytes = [&](const char* mark, int encoding) {
        std::string out = mark;
        for (const wchar_t c : text) {
            if (encoding == 8) {
                out += static_cast<char>(c);
            } else if (encoding == 16) {
                out += static_cast<char>(c & 0xFF);
                out += static_cast<char>(c >> 8);
            } else if (encoding == -16) {
                out += static_cast<char>(c >> 8);
                out += static_cast<char>(c & 0xFF);
            } else if (c < 0x80) {
                out += static_cast<char>(c);
            } else {
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return out;
    };
    const auto withLineEnd = [&](const char* lineEnd) {
        std::string out;
        for (const char c : bytes("", 8))
            if (c != '\r')
                out += c == '\n' ? std::string(lineEnd) : std::string(1, c);
        return out;
    };
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"UTF-16LE after its mark", bytes("\xFF\xFE", 16)},
        {"UTF-16BE after its mark", bytes("\xFE\xFF", -16)},
        {"UTF-8 after its mark", bytes("\xEF\xBB\xBF", 1)},
        {"Windows-1252", bytes("", 8)},
        {"line feeds alone", withLineEnd("\n")},
        {"carriage returns alone", withLineEnd("\r")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testfix::WriteBytes(m_lists + L"fsx.cfg", c.bytes);
        const TrustFacts trust = ReadTrust(SimPlatformFSX);
        EXPECT_TRUE(trust.read) << testfix::Narrow(trust.readError);
        const TrustIndex index(trust.configText);
        const TrustAnswer* cafe = index.Find(FoldCase(L"C:\\FSX\\Modules\\Caf\u00e9.dll"));
        const TrustAnswer* panel = index.Find(FoldCase(L"c:\\fsx\\gauges\\panel.gau"));
        ASSERT_TRUE(cafe && panel);
        EXPECT_EQ(cafe->value, L"1");
        EXPECT_EQ(panel->value, L"-1");
    }
}
