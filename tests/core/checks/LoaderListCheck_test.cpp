#include "checks/loaderlists/LoaderListCheck.h"
#include "checks/SupportSection.h"
#include "checks/loaderlists/LoaderListReview.h"
#include "tests/core/checks/SupportFactsFixture.h"

#include <gtest/gtest.h>


namespace {
std::vector<std::wstring> ProblemsOf(const SupportFacts& facts)
{
    SupportFindings findings;
    CheckLoaderLists(facts, ReviewLoaderLists(facts), findings);
    return findings.problems.Lines();
}
} // namespace

TEST(CheckLoaderLists, EntryProblems)
{
    struct Case {
        const char* name;
        void (*arrange)(std::vector<LoaderEntryFacts>&);
        std::vector<std::wstring> problemStarts;
    };
    const Case cases[] = {
        {"healthy", [](std::vector<LoaderEntryFacts>&) {}, {}},
        {"missing but disabled",
         [](std::vector<LoaderEntryFacts>& e) {
             e[0].exists = false;
             e[0].disabled = L"TRUE";
         },
         {}},
        {"missing, Disabled not given",
         [](std::vector<LoaderEntryFacts>& e) {
             e[0].exists = false;
             e[0].disabled.clear();
         },
         {L"dll.xml loads \"Caf\u00e9 Loader\" from C:\\FSX\\Modules\\cafe.dll, but that file does not exist"}},
        {"missing without a name",
         [](std::vector<LoaderEntryFacts>& e) {
             e[0].exists = false;
             e[0].name.clear();
         },
         {L"dll.xml loads an entry without a name from C:\\FSX\\Modules\\cafe.dll"}},
        {"duplicate by case",
         [](std::vector<LoaderEntryFacts>& e) { e.push_back(HealthyModule(L"Again", L"d:\\addons\\OTHER.dll")); },
         {L"dll.xml lists d:\\addons\\OTHER.dll twice: remove one of the two entries."}},
        {"duplicate, relative against absolute",
         [](std::vector<LoaderEntryFacts>& e) { e.push_back(HealthyModule(L"Again", L"C:\\FSX\\Modules\\cafe.dll")); },
         {L"dll.xml lists C:\\FSX\\Modules\\cafe.dll twice"}},
        {"64-bit, not PE and other processor",
         [](std::vector<LoaderEntryFacts>& e) {
             e[0].module.kind = ModuleKind::Image64;
             e[1].module.kind = ModuleKind::NotPe;
             e.push_back(HealthyModule(L"Arm", L"Modules\\arm.dll"));
             e[2].module.kind = ModuleKind::OtherMachine;
         },
         {L"dll.xml loads \"Caf\u00e9 Loader\" from C:\\FSX\\Modules\\cafe.dll, a 64-bit module",
          L"dll.xml loads \"Other\" from D:\\Addons\\other.dll, which is not a Windows module",
          L"dll.xml loads \"Arm\" from C:\\FSX\\Modules\\arm.dll, a module built for another processor"}},
        {"a module that could not be read is no problem",
         [](std::vector<LoaderEntryFacts>& e) {
             e[0].module.kind = ModuleKind::NotRead;
             e[0].module.readError = L"Failed with error 32: in use";
         },
         {}},
    };
    for (const Case& c : cases) {
        SupportFacts facts = HealthyFacts();
        c.arrange(facts.loaderLists[0].entries);
        const std::vector<std::wstring> problems = ProblemsOf(facts);
        ASSERT_EQ(problems.size(), c.problemStarts.size()) << c.name << testing::PrintToString(problems);
        for (size_t i = 0; i < problems.size(); ++i)
            EXPECT_TRUE(problems[i].starts_with(c.problemStarts[i])) << c.name << testing::PrintToString(problems[i]);
    }
}

TEST(CheckLoaderLists, ExeXmlProgramsAreNotModules)
{
    SupportFacts facts = HealthyFacts();
    LoaderListFacts& exe = facts.loaderLists[1];
    exe.present = true;
    exe.rootElement = L"SimBase.Document";
    exe.entries = {HealthyModule(L"Tool", L"D:\\Tools\\tool64.exe"), HealthyModule(L"Gone", L"D:\\Tools\\gone.exe")};
    exe.entries[0].module.kind = ModuleKind::NotRead; // programs are not read as modules
    exe.entries[1].exists = false;
    const std::vector<std::wstring> problems = ProblemsOf(facts);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_TRUE(
        problems[0].starts_with(L"exe.xml loads \"Gone\" from D:\\Tools\\gone.exe, but that file does not exist"));
}

TEST(CheckLoaderLists, NoListsOnFs2004)
{
    SupportFacts facts = HealthyFacts();
    facts.platform = SimPlatformFS2004;
    facts.loaderLists.clear();
    SupportFindings findings;
    CheckLoaderLists(facts, ReviewLoaderLists(facts), findings);
    EXPECT_TRUE(findings.problems.Empty());
    EXPECT_TRUE(findings.details.empty());
}

namespace {
// A list of `count` entries, each naming its own module under the simulator folder.
std::vector<LoaderEntryFacts> NumberedEntries(size_t count, bool exist)
{
    std::vector<LoaderEntryFacts> entries;
    for (size_t i = 0; i < count; ++i) {
        entries.push_back(
            HealthyModule(L"Addon " + std::to_wstring(i), L"Modules\\addon" + std::to_wstring(i) + L".dll"));
        entries.back().exists = exist;
    }
    return entries;
}

std::wstring DetailsOf(const SupportFindings& findings)
{
    std::wstring text;
    for (const std::wstring& line : findings.details)
        text += line + L"\n";
    return text;
}
} // namespace

// A long list is described in full up to its 200th entry and summed up after, but every entry is
// judged: a repeat or a missing file far down the list is still found and counted.
TEST(CheckLoaderLists, LongListShowsTheFirstEntriesAndJudgesAll)
{
    SupportFacts facts = HealthyFacts();
    std::vector<LoaderEntryFacts>& entries = facts.loaderLists[0].entries;
    entries = NumberedEntries(250, true);
    entries[230].exists = false;
    entries[240] = HealthyModule(L"Again", L"MODULES\\ADDON3.DLL");
    entries[245].disabled = L"true";
    entries[245].exists = false;
    entries[246].module.kind = ModuleKind::Image64;
    facts.trust.configText = L"[Trusted]\r\nC:\\FSX\\Modules\\addon249.dll.x=-1\r\n";

    const SupportFindings findings = RunSupportChecks(facts);
    const std::vector<std::wstring> problems = findings.problems.Lines();
    ASSERT_EQ(problems.size(), 4u) << testing::PrintToString(problems);
    EXPECT_TRUE(problems[0].starts_with(L"dll.xml loads \"Addon 230\" from C:\\FSX\\Modules\\addon230.dll, but"));
    EXPECT_EQ(problems[1], L"dll.xml lists C:\\FSX\\MODULES\\ADDON3.DLL twice: remove one of the two entries.");
    EXPECT_TRUE(problems[2].starts_with(L"dll.xml loads \"Addon 246\" from C:\\FSX\\Modules\\addon246.dll, a 64-bit"));
    EXPECT_TRUE(problems[3].starts_with(L"The simulator was told never to load C:\\FSX\\Modules\\addon249.dll:"));

    const std::wstring details = DetailsOf(findings);
    EXPECT_NE(details.find(L"  Entry: Addon 199\n"), std::wstring::npos);
    EXPECT_EQ(details.find(L"  Entry: Addon 200\n"), std::wstring::npos);
    EXPECT_NE(details.find(L"  ... and 50 more entries; of all 250 entries: 248 found, 2 not found, 0 without a "
                           L"path, 1 disabled, 1 listed twice\n"
                           L"  Modules found: 247 32-bit DLL, 0 32-bit program, 1 64-bit, 0 not a Windows module, 0 "
                           L"for another processor, 0 not read\n"),
              std::wstring::npos)
        << testing::PrintToString(details);
    EXPECT_NE(
        details.find(L"  C:\\FSX\\Modules\\addon199.dll: not asked yet\n  ... and 48 more modules of dll.xml; "
                     L"of all its modules 0 trusted, 1 never to be loaded, 0 unknown answer, 247 not asked yet\n"),
        std::wstring::npos)
        << testing::PrintToString(details);
}

// Every missing module of a long list is a problem of its own: none is dropped or merged as the list grows. How the
// time an entry takes stays flat as the list grows is measured in `make bench` (SupportChecks_bench.cpp).
TEST(CheckLoaderLists, EveryMissingModuleOfALongListIsAProblem)
{
    for (const size_t count : {size_t{1000}, size_t{16000}}) {
        SupportFacts facts = HealthyFacts();
        facts.loaderLists[0].entries = NumberedEntries(count, false);
        EXPECT_EQ(RunSupportChecks(facts).problems.Count(), count) << count << " entries";
    }
}
