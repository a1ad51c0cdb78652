/*
 * Tests CheckLoaderLists, which turns gathered loader-list facts into problem texts in
 * SupportFindings. Each case starts from HealthyFacts and then alters either the entries of the
 * first list (dll.xml) or the second list (exe.xml). Problems are compared only by their expected
 * starts, so the wording after each start may change.
 */
#include "checks/LoaderListCheck.h"
#include "tests/core/SupportFactsFixture.h"

#include <gtest/gtest.h>

namespace {
// Only the problems are returned; any details the check writes are ignored here.
std::vector<std::wstring> ProblemsOf(const SupportFacts& facts)
{
    SupportFindings findings;
    CheckLoaderLists(facts, findings);
    return findings.problems;
}
} // namespace

TEST(CheckLoaderLists, EntryProblems)
{
    struct Case {
        const char* name;
        void (*arrange)(std::vector<LoaderEntryFacts>&);
        std::vector<std::wstring> problemStarts;
    };
    // The expected texts show the healthy first list: a named cafe.dll given relative to
    // C:\FSX\Modules, and an "Other" module at D:\Addons\other.dll. The duplicate cases show that
    // entries match regardless of letter case, and that a relative path matches its absolute form.
    const Case cases[] = {
        {"healthy", [](std::vector<LoaderEntryFacts>&) {}, {}},
        {"missing but disabled",
         [](std::vector<LoaderEntryFacts>& e) {
             // A missing file is reported only when Disabled is empty; TRUE silences it.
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
             // With no name, the text says "an entry without a name" where the quoted name would
             // be.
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
             // Arm is added with a relative path, and its expected text shows it resolved under
             // C:\FSX\Modules. Each of the three kinds has its own text, reported in list order.
             e.push_back(HealthyModule(L"Arm", L"Modules\\arm.dll"));
             e[2].module.kind = ModuleKind::OtherMachine;
         },
         {L"dll.xml loads \"Caf\u00e9 Loader\" from C:\\FSX\\Modules\\cafe.dll, a 64-bit module",
          L"dll.xml loads \"Other\" from D:\\Addons\\other.dll, which is not a Windows module",
          L"dll.xml loads \"Arm\" from C:\\FSX\\Modules\\arm.dll, a module built for another processor"}},
        {"a module that could not be read is no problem",
         [](std::vector<LoaderEntryFacts>& e) {
             // A module that could not be read adds no problem, even when a read error is
             // recorded.
             e[0].module.kind = ModuleKind::NotRead;
             e[0].module.readError = L"Failed with error 32: in use";
         },
         {}},
    };
    for (const Case& c : cases) {
        SupportFacts facts = HealthyFacts();
        c.arrange(facts.loaderLists[0].entries);
        const std::vector<std::wstring> problems = ProblemsOf(facts);
        // ASSERT on the count ends the case before the loop could index past a shorter list of
        // expected starts.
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
    // exe.xml entries are programs, so a NotRead kind is normal for them and raises nothing. Only
    // the missing file is reported.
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
    // FS2004 has no loader lists, and the check must then write neither problems nor details.
    facts.platform = SimPlatformFS2004;
    facts.loaderLists.clear();
    SupportFindings findings;
    CheckLoaderLists(facts, findings);
    EXPECT_TRUE(findings.problems.empty());
    EXPECT_TRUE(findings.details.empty());
}
