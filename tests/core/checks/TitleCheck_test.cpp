#include "checks/title/TitleCheck.h"

#include <gtest/gtest.h>

namespace {
SupportFacts FennickFacts(std::vector<TitleFolderFacts> folders, std::vector<GaugeFileFacts> gauges)
{
    SupportFacts facts;
    facts.simPath = L"D:\\Sims\\FSX";
    facts.title.name = L"Vastrand Fennick";
    facts.title.folders = std::move(folders);
    facts.gauges = std::move(gauges);
    facts.trust.configPath = L"C:\\Users\\pilot\\AppData\\Roaming\\Microsoft\\FSX\\fsx.cfg";
    facts.trust.read = true;
    facts.trust.configText = L"[Trusted]\r\nd:\\sims\\fsx\\gauges\\gone.dll.abcd=-2\r\n"
                             L"D:\\Sims\\FSX\\Gauges\\Kept.gau.ef01=1\r\nD:\\Sims\\FSX\\Gauges\\Box.CAB.ef01=-1\r\n";
    return facts;
}

TitleFolderFacts Folder(const wchar_t* name, bool exists, uint64_t files = 0, uint64_t folders = 0)
{
    return {name, exists, files, folders, L""};
}

GaugeFileFacts Gauge(const wchar_t* file, ModuleKind module, uint64_t size = 2048, bool cabinetSignature = false)
{
    return {file, true, size, L"2026-12-01T10:00:00Z", L"", module, cabinetSignature, L"", {}};
}

std::vector<std::wstring> ProblemsOf(const SupportFacts& facts)
{
    SupportFindings findings;
    CheckTitle(facts, findings);
    return findings.problems.Lines();
}
} // namespace

TEST(TitleCheck, Folders)
{
    struct Case {
        const char* name;
        std::vector<TitleFolderFacts> folders;
        std::vector<std::wstring> problems;
        std::vector<TitleElsewhereFacts> elsewhere = {};
    };
    const Case cases[] = {
        {"all there, one of them empty", {Folder(L"A\\One", true, 4), Folder(L"A\\Two", true)}, {}},
        {"none there",
         {Folder(L"A\\One", false), Folder(L"A\\Two", false)},
         {L"The Vastrand Fennick is not installed in D:\\Sims\\FSX: install it into this simulator, or choose the "
          L"simulator it was installed into."}},
        {"one of three missing",
         {Folder(L"A\\One", true, 1), Folder(L"A\\Two", false), Folder(L"A\\Three", true, 0, 1)},
         {L"The Vastrand Fennick is only partly installed in D:\\Sims\\FSX: A\\Two is missing: reinstall it."}},
        {"two of three missing",
         {Folder(L"A\\One", false), Folder(L"A\\Two", true, 2), Folder(L"A\\Three", false)},
         {L"The Vastrand Fennick is only partly installed in D:\\Sims\\FSX: A\\One, A\\Three are missing: reinstall "
          L"it."}},
        {"a title without folders", {}, {}},
        {"none there, installed in another simulator",
         {Folder(L"A\\One", false), Folder(L"A\\Two", false)},
         {L"The Vastrand Fennick is not installed in D:\\Sims\\FSX, but it is in Lockheed Martin Prepar3D V2 at "
          L"C:\\P3D: choose "
          L"that simulator, or install the title into this one."},
         {{12, L"C:\\P3D", 2, 2}}},
        {"none there, in two others",
         {Folder(L"A\\One", false)},
         {L"The Vastrand Fennick is not installed in D:\\Sims\\FSX, but it is in Microsoft Flight Simulator X at "
          L"C:\\FSX and Lockheed Martin Prepar3D V2 at C:\\P3D: choose that simulator, or install the title into this "
          L"one."},
         {{10, L"C:\\FSX", 1, 1}, {12, L"C:\\P3D", 1, 1}}},
    };
    for (const Case& c : cases) {
        SupportFacts facts = FennickFacts(c.folders, {});
        facts.title.elsewhere = c.elsewhere;
        EXPECT_EQ(ProblemsOf(facts), c.problems) << c.name;
    }
    // Its gauges are missing with it: the one problem says so.
    EXPECT_EQ(ProblemsOf(FennickFacts({Folder(L"A\\One", false)},
                                      {{L"Gauges\\Gone.gau", false, 0, L"", L"", ModuleKind::NotRead, false, L"", {}}}))
                  .size(),
              1u);
}

TEST(TitleCheck, GaugeFiles)
{
    const std::wstring cannotLoad = L", which the 32-bit simulator cannot load: reinstall the Vastrand Fennick.";
    struct Case {
        const char* name;
        GaugeFileFacts gauge;
        std::wstring problem; // empty: none
    };
    const Case cases[] = {
        {"32-bit DLL", Gauge(L"Gauges\\Good.dll", ModuleKind::Dll32), L""},
        {"32-bit module named .GAU", Gauge(L"Gauges\\Good.GAU", ModuleKind::Dll32), L""},
        {"missing",
         {L"Gauges\\Gone.gau", false, 0, L"", L"", ModuleKind::NotRead, false, L"", {}},
         L"The gauge file D:\\Sims\\FSX\\Gauges\\Gone.gau is missing: reinstall the Vastrand Fennick."},
        {"empty DLL", Gauge(L"Gauges\\Empty.dll", ModuleKind::NotPe, 0),
         L"The gauge file D:\\Sims\\FSX\\Gauges\\Empty.dll is empty" + cannotLoad},
        {"not PE", Gauge(L"Gauges\\Text.gau", ModuleKind::NotPe),
         L"The gauge file D:\\Sims\\FSX\\Gauges\\Text.gau is not a Windows module" + cannotLoad},
        {"64-bit", Gauge(L"Gauges\\Wide.dll", ModuleKind::Image64),
         L"The gauge file D:\\Sims\\FSX\\Gauges\\Wide.dll is a 64-bit module" + cannotLoad},
        {"another processor", Gauge(L"Gauges\\Arm.DLL", ModuleKind::OtherMachine),
         L"The gauge file D:\\Sims\\FSX\\Gauges\\Arm.DLL is a module built for another processor" + cannotLoad},
        {"module that could not be read", Gauge(L"Gauges\\Locked.dll", ModuleKind::NotRead), L""},
        {"cabinet", Gauge(L"Gauges\\Box.cab", ModuleKind::NotRead, 512, true), L""},
        {"cabinet without its signature", Gauge(L"Gauges\\Box.CAB", ModuleKind::NotRead, 512, false),
         L"The gauge file D:\\Sims\\FSX\\Gauges\\Box.CAB is not a cabinet file, so the simulator cannot read the "
         L"gauges in it: reinstall the Vastrand Fennick."},
        {"cabinet that could not be read",
         {L"Gauges\\Locked.CAB", true, 512, L"", L"", ModuleKind::NotRead, false,
          L"Failed with error 32: The process cannot access the file.", {}},
         L""},
        {"another kind of file", Gauge(L"Gauges\\readme.txt", ModuleKind::NotRead), L""},
    };
    for (const Case& c : cases) {
        SupportFacts facts = FennickFacts({}, {c.gauge});
        facts.trust.read = false;
        const std::vector<std::wstring> expected =
            c.problem.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.problem};
        EXPECT_EQ(ProblemsOf(facts), expected) << c.name;
    }
}

// The title's own gauge modules are asked for in the [Trusted] section as dll.xml's modules are.
TEST(TitleCheck, TrustAnswersOfGaugeModules)
{
    struct Case {
        const char* name;
        const wchar_t* file;
        bool trustRead;
        bool neverToLoad;
    };
    const Case cases[] = {
        {"told never to load, written in another case", L"Gauges\\Gone.dll", true, true},
        {"trusted", L"Gauges\\Kept.gau", true, false},
        {"never asked", L"Gauges\\New.dll", true, false},
        {"a cabinet is not a module the simulator asks about", L"Gauges\\Box.CAB", true, false},
        {"the configuration file was not read", L"Gauges\\Gone.dll", false, false},
    };
    for (const Case& c : cases) {
        SupportFacts facts = FennickFacts({}, {Gauge(c.file, ModuleKind::Dll32, 2048, true)});
        facts.trust.read = c.trustRead;
        const std::vector<std::wstring> problems = ProblemsOf(facts);
        if (!c.neverToLoad) {
            EXPECT_TRUE(problems.empty()) << c.name << testing::PrintToString(problems);
            continue;
        }
        EXPECT_EQ(problems,
                  std::vector<std::wstring>{
                      L"The simulator was told never to load D:\\Sims\\FSX\\" + std::wstring(c.file) +
                      L": delete its line in the [Trusted] section of "
                      L"C:\\Users\\pilot\\AppData\\Roaming\\Microsoft\\FSX\\fsx.cfg and answer Yes when the "
                      L"simulator asks again."})
            << c.name;
    }
}

TEST(TitleCheck, FolderDetails)
{
    SupportFacts facts = FennickFacts({Folder(L"A\\One", true, 4, 1),
                                       Folder(L"A\\Two", true),
                                       Folder(L"A\\Three", false),
                                       {L"A\\Four", true, 0, 0, L"Failed with error 5: Access is denied."}},
                                      {});
    SupportFindings findings;
    DescribeTitleFolders(facts, findings);
    EXPECT_EQ(findings.details, (std::vector<std::wstring>{
                                    L"Title folders of the Vastrand Fennick:",
                                    L"  ..\\A\\One: 4 files, 1 folder",
                                    L"  ..\\A\\Two: empty",
                                    L"  ..\\A\\Three: not present",
                                    L"  ..\\A\\Four: could not be searched: Failed with error 5: Access is denied.",
                                    L"",
                                }));
    SupportFacts moved = FennickFacts({Folder(L"A\\One", false)}, {});
    moved.title.elsewhere = {{12, L"C:\\P3D", 1, 1}};
    SupportFindings elsewhere;
    DescribeTitleFolders(moved, elsewhere);
    EXPECT_EQ(elsewhere.details, (std::vector<std::wstring>{
                                     L"Title folders of the Vastrand Fennick:",
                                     L"  ..\\A\\One: not present",
                                     L"  Found in Lockheed Martin Prepar3D V2 at C:\\P3D: 1 of its 1 folders",
                                     L"",
                                 }));
    SupportFindings none;
    DescribeTitleFolders(FennickFacts({}, {}), none);
    EXPECT_TRUE(none.details.empty());
}
