/*
 * Tests that problem sentences are recognised and reduced to signatures that keep only what names
 * the problem, never the customer's paths, accounts or numbers. Each sentence is built from the
 * same ProblemPattern the checks use, filled by FormatText and encoded to UTF-8, then matched by
 * SentenceKinds and handed to ProblemSignature. Further cases check that signatures stay within
 * kLongestSignature and are cut between characters, that GroupBySignature merges a report's
 * problems so the group counts sum to every counted problem, and that TicketKey reads a ticket
 * from a path by its default or a given pattern.
 */
#include "triage/ProblemSignatures.h"

#include <gtest/gtest.h>

#include "core/TextFormat.h"
#include "report/ReportEncoding.h"
#include "triage/TicketKey.h"

namespace {
using S = ProblemSentence;

// A sentence as the checks compose it from their pattern, in UTF-8 as a report holds it.
std::string Sentence(ProblemSentence sentence, std::initializer_list<FormatArg> values)
{
    // Taking the wording from ProblemPattern rather than restating it here means a changed pattern
    // is tested against the matcher as it now stands; the values fill the pattern's placeholders
    // in order.
    return EncodeReportText(FormatText(ProblemPattern(sentence), values), ReportEncoding::Utf8);
}

// Each kind's signature names what support would name, the same for every customer: the customer's drive,
// profile, folders, account, sizes and line numbers never enter it.
TEST(ProblemSignatures, NameTheThingAndNothingOfTheCustomers)
{
    // The values include Cyrillic profile names, UNC shares, drive letters and line numbers, so
    // any customer detail that leaked into a signature would make its case fail.
    const struct {
        std::string sentence;
        const char* signature;
    } cases[] = {
        {Sentence(S::EntryFileMissing, {L"dll.xml", L"\"Harrowmere loader\"", L"C:\\Users\\\u0410\u043d\u043d\u0430\\FSX\\Modules\\loader.exe"}),
         "entry-file-missing: Harrowmere loader (loader.exe)"},
        {Sentence(S::EntryIsDevice, {L"exe.xml", L"an entry without a name", L"\\\\.\\COM1"}),
         "entry-is-device: (no name) (COM1)"},
        {Sentence(S::EntryHostSilent, {L"dll.xml", L"\"Radar\"", L"\\\\hangar\\share\\radar.dll", L"hangar"}),
         "entry-host-silent: Radar (radar.dll)"},
        {Sentence(S::Module64, {L"dll.xml", L"\"Vantor bridge\"", L"D:\\Games\\FSX\\Modules\\VantorBridge.dll"}),
         "module-64-bit: Vantor bridge (VantorBridge.dll)"},
        {Sentence(S::PathOnTwoLines, {L"dll.xml", L"\"Radar\"", L" (line 12)"}), "path-on-two-lines: Radar in dll.xml"},
        {Sentence(S::EntryWithoutPath, {L"dll.xml", L"\"Radar\""}), "entry-without-path: Radar in dll.xml"},
        {Sentence(S::ListedTwice, {L"dll.xml", L"C:\\FSX\\Modules\\a.dll"}), "listed-twice: a.dll in dll.xml"},
        {Sentence(S::GaugeMissing, {L"E:\\FSX\\Gauges\\Mesorin.dll", L"Morvane Z-14 Serrin"}),
         "gauge-missing: Mesorin.dll of the Morvane Z-14 Serrin"},
        {Sentence(S::GaugeNotAModule, {L"C:\\FSX\\Gauges\\Mesorin.dll", L"a 64-bit module", L"Morvane Z-14 Serrin"}),
         "gauge-not-a-module: Mesorin.dll of the Morvane Z-14 Serrin, a 64-bit module"},
        {Sentence(S::TitleNotInstalled, {L"Morvane Z-14 Serrin", L"C:\\FSX"}), "title-not-installed: Morvane Z-14 Serrin"},
        {Sentence(S::TitleNotInstalledFoundElsewhere, {L"Morvane Z-14 Serrin", L"C:\\FSX", L"Prepar3D v2 at D:\\P3D"}),
         "title-not-installed: Morvane Z-14 Serrin"},
        {Sentence(S::TitleIn64BitSimulator,
                  {L"Morvane Z-14 Serrin", L"Lockheed Martin Prepar3D v5", L"D:\\P3D5", L"install it into FSX"}),
         "title-in-64-bit-simulator: Morvane Z-14 Serrin in Lockheed Martin Prepar3D v5"},
        {Sentence(S::ListNotWellFormed, {L"dll.xml", 12LL, 3LL, L"an end tag does not match its start tag"}),
         "list-not-well-formed: dll.xml, an end tag does not match its start tag"},
        {Sentence(S::ListDamaged, {L"dll.xml", 12LL, 3LL, L"unexpected end of input", L"</SimBase.Document> is missing"}),
         "list-damaged: dll.xml, unexpected end of input"},
        {Sentence(S::AddonCrashes, {L"fsx.exe", 3LL, L"times", L"harrow.dll", L"the dll.xml entry \"Harrow\""}),
         "addon-crashes: harrow.dll (fsx.exe)"},
        {Sentence(S::NeverToLoad, {L"C:\\Users\\pilot\\FSX\\Modules\\a.dll", L"fsx.cfg"}), "never-to-load: a.dll"},
        {Sentence(S::RuntimeMissing, {L"C:\\FSX\\Modules\\a.dll", L"2010", L"msvcr100.dll", L"2010"}),
         "runtime-missing: Visual C++ 2010 runtime (msvcr100.dll)"},
        {Sentence(S::SimConnectMissing, {L"C:\\FSX\\Modules\\a.dll", L"10.0.61242.0 (FSX SP1)"}),
         "simconnect-missing: SimConnect 10.0.61242.0 (FSX SP1)"},
        {Sentence(S::ImportMissing, {L"C:\\Users\\mika\\FSX\\Modules\\a.dll (dll.xml entry \"Radar\")", L"d3dx9_43.dll",
                                     L"is", L"install the DirectX End-User Runtime (June 2010)"}),
         "import-missing: Radar (a.dll)"},
        {Sentence(S::Import64, {L"The gauge file C:\\FSX\\Gauges\\Mesorin.dll of the Morvane Z-14 Serrin", L"x.dll",
                                L"C:\\x.dll", L"", L"is a 64-bit module", L"reinstall the add-on"}),
         "import-64-bit: Mesorin.dll of the Morvane Z-14 Serrin"},
        {Sentence(S::DotNet35Missing, {L"C:\\FSX\\Modules\\a.dll (dll.xml entry \"Radar\")", L"v2.0.50727"}),
         "dotnet-missing: .NET Framework 3.5"},
        {Sentence(S::DotNet4Missing, {L"C:\\FSX\\Modules\\a.dll (dll.xml entry \"Radar\")", L"v4.0.30319"}),
         "dotnet-missing: .NET Framework 4"},
        {Sentence(S::OtherAccount, {L"admin", L"pilot", L"admin", L"pilot"}), "other-account"},
        {Sentence(S::NoSimConnect, {}), "no-simconnect"},
        {Sentence(S::LowFreeSpace, {L"200 MB", L"report", L"C:\\Users\\pilot\\Downloads"}), "low-free-space: report drive"},
        {Sentence(S::UnderProgramFiles, {42LL, L"C:\\Program Files (x86)\\Microsoft Games\\Microsoft Flight Simulator X",
                                         L"C:\\Users\\pilot\\AppData\\Local\\VirtualStore\\Program Files (x86)"}),
         "virtualstore-files: Microsoft Flight Simulator X"},
        {Sentence(S::StaleRecordedFolder,
                  {L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Microsoft Games\\Flight Simulator\\10.0, value SetupPath",
                   L"E:\\Old", L"is missing", L"C:\\FSX", L"C:\\FSX"}),
         "stale-recorded-folder: HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Microsoft Games\\Flight Simulator\\10.0, "
         "value SetupPath"},
        {Sentence(S::ProgramFileMissing, {L"fsx.exe", L"C:\\FSX"}), "program-file-missing: fsx.exe"},
    };
    // MatchOf is called on a const object, so one SentenceKinds serves every case and keeps no
    // state from one sentence to the next.
    const SentenceKinds kinds;
    for (const auto& c : cases) {
        const std::optional<SentenceKinds::Match> match = kinds.MatchOf(c.sentence);
        // ASSERT ends the test at the first sentence that matches no kind, because the next line
        // dereferences the optional.
        ASSERT_TRUE(match) << c.sentence;
        EXPECT_EQ(ProblemSignature(*match), c.signature) << c.sentence;
    }
}

// However long the values a sentence quotes, a signature stays short and whole UTF-8.
TEST(ProblemSignatures, AreCutBetweenCharacters)
{
    const SentenceKinds kinds;
    // Three hundred copies of U+65E5, three bytes each in UTF-8, make a 900-byte title before the
    // signature is cut.
    const std::string sentence = Sentence(S::TitleNotInstalled, {std::wstring(300, L'\u65e5'), L"C:\\FSX"});
    const std::string signature = ProblemSignature(*kinds.MatchOf(sentence));
    EXPECT_LE(signature.size(), kLongestSignature);
    // The prefix is ASCII and every byte after it belongs to a three-byte character, so a
    // remainder divisible by three shows the cut fell between characters; keeping 40 characters,
    // for example, leaves 120 bytes.
    EXPECT_EQ((signature.size() - std::string_view("title-not-installed: ").size()) % 3, 0u) << signature;
}

// A report's problems by signature: repeated signatures counted together at their first place, each kind's
// problems not shown after its last sentence, so that the counts add up to every problem counted.
TEST(ProblemSignatures, GroupAReportsProblemsSoTheirCountsAddUp)
{
    // Problems holds the kept sentences as kind index, sentence text and signature, while counts
    // holds how many problems of each kind the report counted, kept or not.
    TriageReport report;
    const size_t missing = static_cast<size_t>(ProblemKind::EntryFileMissing);
    const size_t space = static_cast<size_t>(ProblemKind::LowFreeSpace);
    report.problems = {{missing, "a", "entry-file-missing: A (a.dll)"},
                       {missing, "b", "entry-file-missing: B (b.dll)"},
                       {missing, "a again", "entry-file-missing: A (a.dll)"},
                       {space, "space", "low-free-space: report drive"}};
    // Five missing entries are counted but only three kept: A twice and B once, so the remaining
    // two form the "(not shown)" group placed after the last kept sentence of that kind.
    report.counts[missing] = 5;
    report.counts[space] = 1;
    report.counts[kUnknownKind] = 2; // sentences past the report's budget: counted, none kept
    std::vector<SignatureGroup> groups;
    std::vector<size_t> scratch;
    GroupBySignature(report, groups, scratch);
    std::vector<std::pair<std::string, uint64_t>> seen;
    for (const SignatureGroup& group : groups)
        seen.emplace_back(std::string(group.signature), group.count);
    // Groups appear in the order their signatures first occur, with the unknown kind's group last.
    // Their counts are 2 + 1 + 2 + 1 + 2 = 8, the same as 5 + 1 + 2 set in counts.
    const std::vector<std::pair<std::string, uint64_t>> expected = {{"entry-file-missing: A (a.dll)", 2},
                                                                     {"entry-file-missing: B (b.dll)", 1},
                                                                     {"entry-file-missing: (not shown)", 2},
                                                                     {"low-free-space: report drive", 1},
                                                                     {"unknown: (not shown)", 2}};
    EXPECT_EQ(seen, expected);
    // A group points at the first sentence carrying its signature, so "a again" never shows; a
    // "(not shown)" group has no sentence, and its pointer is null.
    EXPECT_EQ(*groups[0].sentence, "a");
    EXPECT_EQ(groups[2].sentence, nullptr);
}

// The ticket is read from the path by the first group of the default pattern or the one given.
TEST(TicketKey, ReadsTheTicketFromThePath)
{
    // A default TicketKey uses the default pattern. The cases show that it takes "Ticket",
    // "ticket", "TICKET" or "#" before the digits, after a space, a dash or nothing, and keeps
    // leading zeros as text. A path with no such mark before digits gives an empty ticket.
    const TicketKey tickets;
    const struct {
        const char* path;
        const char* ticket;
    } cases[] = {
        {"/desk/Ticket 4411/DataReport.txt", "4411"},
        {"/desk/mail/Re_ ticket 4411 - DataReport.txt", "4411"},
        {"/desk/mail/#4411 DataReport.txt", "4411"},
        {"/desk/TICKET-0077/DataReport (3).txt", "0077"},
        {"/desk/mail/DataReport.txt", ""},
        {"/desk/tickets/DataReport.txt", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tickets.Of(c.path), c.ticket) << c.path;
    TicketKey own;
    std::string why;
    ASSERT_TRUE(own.SetPattern("SUP-([0-9]+)", why)) << why;
    // The given pattern wins even though "Ticket 4411" also stands in the path, and the key is its
    // first group, "12".
    EXPECT_EQ(own.Of("/desk/SUP-12/Ticket 4411/DataReport.txt"), "12");
    EXPECT_EQ(own.Of("/desk/sup-12/DataReport.txt"), "") << "a pattern given is taken in its own case";
    // An unbalanced parenthesis is refused and explained in why; a pattern without a capture group
    // is refused too, since it leaves no group to take the key from.
    EXPECT_FALSE(own.SetPattern("SUP-([0-9]+", why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(own.SetPattern("SUP-[0-9]+", why)) << "no group to take the key from";
}
} // namespace
