/*
 * Tests the support section. Each test takes the fixture's HealthyFacts, changes a few fields,
 * runs RunSupportChecks to get SupportFindings, and checks the problem list as well as the text
 * that ComposeSupportSection builds from it. Problem sentences are tied to docs/report-format.md
 * in three ways: each sentence must match a row of its problem table, that row's id must equal the
 * kind SentenceKinds reads back from the UTF-8 report text, and every row must be produced by some
 * case. Other tests cover the text shown when a fact could not be gathered, the order of several
 * problems, and text from files or the registry, which must add no line and push no line past
 * kSupportLineLimit.
 */
#include "checks/SupportSection.h"
#include "tests/DocumentedProblems.h"
#include "tests/core/checks/SupportFactsFixture.h"

#include "checks/common/ProblemSentences.h"
#include "core/TextFormat.h"
#include "report/ReportEncoding.h"
#include "triage/SentenceKinds.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <set>

using namespace std::string_literals;

namespace {
// Holds the problem-table patterns of the report-format document, so that DocumentedRow can find
// which row a sentence matches.
const std::vector<std::wregex>& Documented()
{
    // The function-local static reads the document once, on the first call, and every later test
    // reuses the result. TARVIK_SOURCE_DIR is joined to the path by adjacent-literal
    // concatenation, so it must expand to a narrow string literal.
    static const std::vector<std::wregex> patterns = DocumentedProblems(TARVIK_SOURCE_DIR "/docs/report-format.md");
    return patterns;
}

// Holds the ids of the same problem table. EachProblemAlone indexes this vector with the row
// number DocumentedRow returns for the patterns, so both vectors are expected to list the rows in
// the same order.
const std::vector<std::string>& DocumentedIds()
{
    static const std::vector<std::string> ids = DocumentedProblemIds(TARVIK_SOURCE_DIR "/docs/report-format.md");
    return ids;
}

// Provides one SentenceKinds, built on first use and shared by all cases, which maps an encoded
// problem sentence back to its ProblemKind.
const SentenceKinds& Kinds()
{
    static const SentenceKinds kinds;
    return kinds;
}

// The dll.xml as XmlLite found it not well-formed, with one piece of damage that the lenient reading named.
void Damaged(SupportFacts& facts, LoaderListDamageKind kind, unsigned line, unsigned lastLine, unsigned otherLine = 0,
             bool inEntry = false, const wchar_t* entryName = L"", const wchar_t* entryPath = L"",
             const wchar_t* element = L"", const wchar_t* text = L"")
{
    // The brace initialisation follows the parameter order, so the order must match the field
    // order of LoaderListDamage.
    LoaderListDamage damage{kind, line, lastLine, otherLine, inEntry, entryName, entryPath, element, text};
    LoaderListFacts& list = facts.loaderLists[0];
    list.wellFormed = false;
    // The literal does not fit a 32-bit long, so the cast yields a negative long with the same bit
    // pattern. The expected sentences pair this code with "the end tag does not match its start
    // tag".
    list.errorCode = static_cast<long>(0xC00CEE3B);
    list.errorLine = 9;
    list.errorColumn = 3;
    // recovery is an optional that starts empty. emplace creates it before the damage is pushed,
    // and damageCount is set to 1 to agree with the single damage in the vector.
    list.recovery.emplace();
    list.recovery->damages.push_back(std::move(damage));
    list.recovery->damageCount = 1;
}

// FSX recorded in a registry value at a folder that is gone.
void RecordMissingFolder(SupportFacts& facts, const std::wstring& folder)
{
    // The folder string is placed unchanged in a registry record marked Missing. This raises the
    // stale-folder problem, whose sentence quotes the folder, so the hostile-text and line-limit
    // tests can feed any text through a registry value.
    RecordedRootFacts root;
    root.platform = SimPlatformFSX;
    root.location = {RegistryRoot::CurrentUser, L"Software\\Microsoft\\Microsoft Games\\Flight Simulator\\10.0",
                     L"AppPath"};
    root.recorded = true;
    root.folder = folder;
    root.state = RecordedRootFacts::State::Missing;
    facts.recordedRoots.push_back(root);
}
} // namespace

// A check that cries wolf is worse than none: the healthy installation has no problem at all.
TEST(SupportSection, HealthyInstallationHasNoProblem)
{
    // HealthyFacts describes an installation in which every check passes, and the other tests
    // alter it one field at a time.
    const SupportFindings findings = RunSupportChecks(HealthyFacts());
    EXPECT_TRUE(findings.problems.Empty()) << testing::PrintToString(findings.problems.Lines());
    const std::wstring text = ComposeSupportSection(findings);
    // The section opens with two blank lines, a dashed rule, the heading, and the problem count,
    // even when the count is zero.
    EXPECT_TRUE(text.starts_with(L"\n\n------------------------\n\nSUPPORT CHECKS\n\nProblems found: 0\n\n"));
    for (const wchar_t* line : {
             // Each string only needs to appear somewhere in the section. A string that spans
             // several lines also fixes their order and indentation. For example, in the Café
             // Loader block the relative Modules\cafe.dll is shown resolved against C:\FSX as
             // C:\FSX\Modules\cafe.dll.
             L"dll.xml: C:\\Users\\pilot\\AppData\\Roaming\\Microsoft\\FSX\\dll.xml\n",
             L"  Entry: Caf\u00e9 Loader\n    Path: Modules\\cafe.dll\n    Resolved: C:\\FSX\\Modules\\cafe.dll "
             L"(found)\n"
             L"    Disabled: False, ManualLoad: False\n    Module: 32-bit DLL\n",
             L"exe.xml: not present (looked for C:\\Users\\pilot\\AppData\\Roaming\\Microsoft\\FSX\\exe.xml)\n",
             L"  C:\\FSX\\Modules\\cafe.dll: trusted (1)\n  D:\\Addons\\other.dll: trusted (2)\n",
             L"SimConnect installed: 10.0.61259.0 (FSX SP2 / Acceleration)\n",
             L"  2008: 9.0.30729.6161\n",
             L"  2010: msvcr100.dll 10.0.40219.325\n",
             L"  2005: not installed\n",
             L"Simulator program: C:\\FSX\\fsx.exe, version 10.0.61637.0 (FSX Acceleration)\n",
             L"Simulator folder found in: HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Microsoft Games\\Flight "
             L"Simulator\\10.0, value SetupPath\n",
             L"Free space on the simulator drive (C:\\FSX): 40.0 GB\n",
             L"Program Files: the simulator is not under Program Files\n",
             L"Recorded simulator folders:\n  Microsoft Flight Simulator X: HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Microsoft "
             L"Games\\Flight Simulator\\10.0, value SetupPath: C:\\FSX\\ (holds the simulator)\n",
             L"Gauge files:\n  ..\\Gauges\\Mesorin.dll: 123456 bytes, changed 2026-12-12T23:51:46Z, version 1.2.0.7\n",
             L"WinTrust Software Publishing State: 0x23c00\n\n",
             L"\n.NET Framework: 3.5 installed, 4.x installed\n\n",
             L"Crashes and hangs of fsx.exe in the last 90 days, times in UTC:\n  none recorded\n\n",
         })
        EXPECT_NE(text.find(line), std::wstring::npos) << testing::PrintToString(std::wstring(line));
    // The name KV-30 appears nowhere in the healthy section. This way,
    // MissingGaugeIsAProblemNotAGaugeLine sees only the text its added gauge brings.
    EXPECT_EQ(text.find(L"KV-30"), std::wstring::npos);
}

// Installers put Prepar3D and Steam's library under Program Files, and both run healthy there: only
// files that Windows redirected into the VirtualStore copy are evidence of trouble.
TEST(SupportSection, HealthyUnderProgramFiles)
{
    // Each case places the simulator under a Program Files folder. The second case also has an
    // existing VirtualStore copy, so the test shows that neither fact alone raises a problem.
    struct Case {
        const char* name;
        int platform;
        const wchar_t* simPath;
        bool storeExists;
    };
    const Case cases[] = {
        {"Prepar3D v2 at its installer's default", SimPlatformPrepar3Dv2,
         L"C:\\Program Files\\Lockheed Martin\\Prepar3D v2", false},
        {"FSX Steam Edition in Steam's library, an empty copy", SimPlatformFSXSE,
         L"C:\\Program Files (x86)\\Steam\\steamapps\\common\\FSX", true},
    };
    for (const Case& c : cases) {
        // Each case starts again from fresh healthy facts, so changes from one case never carry
        // over into the next.
        SupportFacts facts = HealthyFacts();
        facts.platform = c.platform;
        facts.simPath = c.simPath;
        facts.virtualStore.underProgramFiles = true;
        facts.virtualStore.programFilesFolder =
            std::wstring(c.simPath).substr(0, std::wstring(c.simPath).find(L'\\', 3));
        facts.virtualStore.storePath =
            L"C:\\Users\\pilot\\AppData\\Local\\VirtualStore" + std::wstring(c.simPath).substr(2);
        // storeFiles keeps the value HealthyFacts gives it. In the Steam case an existing store
        // folder with that count must still raise no problem.
        facts.virtualStore.storeExists = c.storeExists;
        const SupportFindings findings = RunSupportChecks(facts);
        EXPECT_TRUE(findings.problems.Empty()) << c.name << testing::PrintToString(findings.problems.Lines());
        // Even with no problem, the details line names the Program Files folder that was found,
        // followed by a newline.
        EXPECT_NE(ComposeSupportSection(findings).find(L"Program Files: the simulator is under " +
                                                       facts.virtualStore.programFilesFolder + L"\n"),
                  std::wstring::npos)
            << c.name;
    }
}

TEST(SupportSection, EachProblemAlone)
{
    // arrange is a plain function pointer. The captureless lambdas in the table convert to it, so
    // each case changes the healthy facts in exactly one way. problem is the start of the single
    // sentence that change must produce.
    struct Case {
        const char* name;
        void (*arrange)(SupportFacts&);
        const wchar_t* problem;
    };
    // Some expected texts end in the middle of a sentence, such as "install it into ". The check
    // uses starts_with, so a case pins only the part of the sentence its facts fully decide.
    const Case cases[] = {
        {"no title folder at all",
         [](SupportFacts& f) {
             // Marking every title folder as absent, with nothing recorded elsewhere, gives the
             // plain "not installed" sentence. The cases that follow add an elsewhere entry, which
             // changes the sentence to point at that simulator.
             for (TitleFolderFacts& folder : f.title.folders)
                 folder.exists = false;
         },
         L"The Morvane Z-14 Serrin is not installed in C:\\FSX: install it into this simulator, or choose the "
         L"simulator it was installed into."},
        {"no title folder here, but in another simulator",
         [](SupportFacts& f) {
             for (TitleFolderFacts& folder : f.title.folders)
                 folder.exists = false;
             f.title.elsewhere = {{SimPlatformFSXSE, L"D:\\Steam\\steamapps\\common\\FSX", 2, 2}};
         },
         L"The Morvane Z-14 Serrin is not installed in C:\\FSX, but it is in Microsoft Flight Simulator X Steam "
         L"Edition at D:\\Steam\\steamapps\\common\\FSX: choose that simulator, or install the title into this "
         L"one."},
        {"no title folder here, but in a 64-bit Prepar3D",
         [](SupportFacts& f) {
             for (TitleFolderFacts& folder : f.title.folders)
                 folder.exists = false;
             // With platform 0, the simulator is identified by the name given in the entry.
             // NativeGauges::Bits64 makes the sentence explain that a 64-bit simulator cannot load
             // the title's 32-bit gauges.
             f.title.elsewhere = {{0, L"D:\\P3D v4", 2, 2, L"Lockheed Martin Prepar3D v4", NativeGauges::Bits64}};
         },
         L"The Morvane Z-14 Serrin is installed in Lockheed Martin Prepar3D v4 at D:\\P3D v4, a 64-bit simulator, "
         L"which cannot load the title's 32-bit gauges: install it into "},
        {"no title folder here, but in a Community folder",
         [](SupportFacts& f) {
             for (TitleFolderFacts& folder : f.title.folders)
                 folder.exists = false;
             // NativeGauges::None changes the wording to a Community folder that loads no native
             // gauges at all.
             f.title.elsewhere = {{0, L"E:\\Packages\\Community", 1, 2, L"Microsoft Flight Simulator 2024 (Steam)",
                                   NativeGauges::None}};
         },
         L"The Morvane Z-14 Serrin is in the Community folder E:\\Packages\\Community of Microsoft Flight Simulator "
         L"2024 (Steam), which loads no native gauges at all, so the title cannot work there: install it into "},
        {"the chosen simulator is not here, another is",
         [](SupportFacts& f) {
             // The root comes from the folder picker with no registry location, and fsx.exe is
             // absent. Another simulator is present and has its program file, so the sentence
             // suggests the wrong box was ticked rather than reporting a missing program.
             f.rootSource = {SimRootSource::Kind::FolderPicker, {}};
             f.program.present = false;
             SimulatorFacts other;
             other.name = L"Lockheed Martin Prepar3D v5";
             other.folder = L"D:\\P3D v5";
             other.folderExists = true;
             other.programFile = L"Prepar3D.exe";
             other.programPresent = true;
             f.simulators = {other};
         },
         L"Microsoft Flight Simulator X is not recorded on this machine and fsx.exe is not in C:\\FSX, while Lockheed "
         L"Martin Prepar3D v5 at D:\\P3D v5 is: the box ticked may be the wrong one; run Tarvik again and tick the "
         L"simulator the title was installed into."},
        {"one title folder missing", [](SupportFacts& f) { f.title.folders[1].exists = false; },
         L"The Morvane Z-14 Serrin is only partly installed in C:\\FSX: SimObjects\\Airplanes\\Harrowmere Z14B is "
         L"missing: reinstall it."},
        {"gauge file missing", [](SupportFacts& f) { f.gauges[0].exists = false; },
         L"The gauge file C:\\FSX\\Gauges\\Mesorin.dll is missing: reinstall the Morvane Z-14 Serrin."},
        {"64-bit gauge", [](SupportFacts& f) { f.gauges[0].module = ModuleKind::Image64; },
         L"The gauge file C:\\FSX\\Gauges\\Mesorin.dll is a 64-bit module, which the 32-bit simulator cannot load: "
         L"reinstall the Morvane Z-14 Serrin."},
        {"gauge cabinet without its signature", [](SupportFacts& f) { f.gauges[1].cabinetSignature = false; },
         L"The gauge file C:\\FSX\\Gauges\\HarrowZ14.CAB is not a cabinet file, so the simulator cannot read the "
         L"gauges in it: reinstall the Morvane Z-14 Serrin."},
        {"dll.xml not well-formed",
         [](SupportFacts& f) {
             f.loaderLists[0].wellFormed = false;
             f.loaderLists[0].errorCode = static_cast<long>(0xC00CEE3B);
             f.loaderLists[0].errorLine = 6;
             f.loaderLists[0].errorColumn = 38;
         },
         L"dll.xml is not well-formed: line 6, column 38: "},
        {"damaged dll.xml: text before the declaration",
         [](SupportFacts& f) {
             // Here otherLine 2 becomes the line of the XML declaration that the stray text
             // "dll.xml" stands before.
             Damaged(f, LoaderListDamageKind::TextBeforeDeclaration, 1, 1, 2, false, L"", L"", L"", L"dll.xml");
         },
         L"dll.xml is not well-formed (line 9, column 3: the end tag does not match its start tag): "
         L"\"dll.xml\" stands before the XML declaration on line 2: delete everything before <?xml."},
        {"damaged dll.xml: a declaration past the start",
         [](SupportFacts& f) { Damaged(f, LoaderListDamageKind::MisplacedDeclaration, 5, 5); },
         L"dll.xml is not well-formed (line 9, column 3: the end tag does not match its start tag): "
         L"line 5 holds an XML declaration, which belongs at the start of the file only: delete it."},
        {"damaged dll.xml: text of no loader list",
         [](SupportFacts& f) {
             Damaged(f, LoaderListDamageKind::ForeignText, 1, 1, 0, false, L"", L"", L"", L"This XML file");
         },
         L"dll.xml is not well-formed (line 9, column 3: the end tag does not match its start tag): "
         L"line 1 holds \"This XML file\", which is no part of a loader list: delete it."},
        {"damaged dll.xml: another file pasted in",
         [](SupportFacts& f) {
             // The text argument is the start tag of the pasted document. The sentence quotes it
             // together with the line span 10 to 15 taken from line and lastLine.
             Damaged(f, LoaderListDamageKind::ForeignDocument, 10, 15, 0, false, L"", L"", L"",
                     L"<SimBase.Document Type=\"SimConnect\">");
         },
         L"dll.xml is not well-formed (line 9, column 3: the end tag does not match its start tag): "
         L"lines 10 to 15 hold another file, <SimBase.Document Type=\"SimConnect\">: delete it."},
        {"damaged dll.xml: a second list pasted",
         [](SupportFacts& f) { Damaged(f, LoaderListDamageKind::SecondDocument, 10, 16, 9); },
         L"dll.xml is not well-formed (line 9, column 3: the end tag does not match its start tag): "
         L"a second list is pasted on lines 10 to 16: move its entries before </SimBase.Document> on line 9 and "
         L"delete the rest of those lines."},
        {"damaged dll.xml: the document's start tag missing",
         [](SupportFacts& f) { Damaged(f, LoaderListDamageKind::RootStartMissing, 2, 6, 6); },
         L"dll.xml is not well-formed (line 9, column 3: the end tag does not match its start tag): "
         L"<SimBase.Document> is missing, while its end tag stands on line 6: add <SimBase.Document "
         L"Type=\"Launch\" version=\"1,0\"> before line 2."},
        {"damaged dll.xml: the document's end tag missing",
         [](SupportFacts& f) { Damaged(f, LoaderListDamageKind::RootNotClosed, 0, 8); },
         L"dll.xml is not well-formed (line 9, column 3: the end tag does not match its start tag): "
         L"</SimBase.Document> is missing at the end: add it after line 8."},
        {"damaged dll.xml: an entry without its start tag",
         [](SupportFacts& f) {
             Damaged(f, LoaderListDamageKind::EntryWithoutStart, 9, 11, 0, true, L"Other", L"D:\\Addons\\other.dll");
         },
         L"dll.xml is not well-formed (line 9, column 3: the end tag does not match its start tag): "
         L"the entry \"Other\" on lines 9 to 11 has lost its <Launch.Addon>: add <Launch.Addon> before line 9."},
        {"damaged dll.xml: an entry left open",
         [](SupportFacts& f) {
             Damaged(f, LoaderListDamageKind::EntryNested, 5, 7, 8, true, L"", L"D:\\Addons\\other.dll");
         },
         L"dll.xml is not well-formed (line 9, column 3: the end tag does not match its start tag): "
         L"the entry of D:\\Addons\\other.dll on line 5 is still open where the next entry starts on line 8: add "
         L"</Launch.Addon> after line 7."},
        {"damaged dll.xml: an entry never closed",
         [](SupportFacts& f) { Damaged(f, LoaderListDamageKind::EntryNotClosed, 9, 11, 0, true, L"Other"); },
         L"dll.xml is not well-formed (line 9, column 3: the end tag does not match its start tag): "
         L"the entry \"Other\" on line 9 is never closed: add </Launch.Addon> after line 11."},
        {"damaged dll.xml: an entry after the end of the list",
         [](SupportFacts& f) { Damaged(f, LoaderListDamageKind::EntryAfterRoot, 10, 13, 9, true, L"Other"); },
         L"dll.xml is not well-formed (line 9, column 3: the end tag does not match its start tag): "
         L"the entry \"Other\" stands after the end of the list: move it (lines 10 to 13) before "
         L"</SimBase.Document> on line 9."},
        {"damaged dll.xml: a field never closed",
         [](SupportFacts& f) {
             // The element argument names the field. The sentence builds both the start tag <Name>
             // and the end tag </Name> from it.
             Damaged(f, LoaderListDamageKind::FieldNotClosed, 6, 6, 0, true, L"Other", L"", L"Name");
         },
         L"dll.xml is not well-formed (line 9, column 3: the end tag does not match its start tag): "
         L"<Name> of the entry \"Other\" on line 6 is never closed: add </Name> after its text on line 6."},
        {"damaged dll.xml: markup in a field",
         [](SupportFacts& f) {
             Damaged(f, LoaderListDamageKind::MarkupInField, 7, 7, 0, true, L"Other", L"", L"Path", L"<username>");
         },
         L"dll.xml is not well-formed (line 9, column 3: the end tag does not match its start tag): "
         L"the Path of the entry \"Other\" on line 7 holds <username>, which stands in for a name: replace it with "
         L"the real one."},
        {"damaged dll.xml: a '<' in a field's text",
         [](SupportFacts& f) {
             Damaged(f, LoaderListDamageKind::LessThanInField, 7, 7, 0, true, L"Fenix", L"", L"Path",
                     L"<\\FenixBootstrapper.exe");
         },
         L"dll.xml is not well-formed (line 9, column 3: the end tag does not match its start tag): "
         L"the Path of the entry \"Fenix\" on line 7 holds <\\FenixBootstrapper.exe, whose < XML takes for the start "
         L"of markup: correct it, or write &lt; for a < that belongs there."},
        {"damaged dll.xml: an end tag that closes nothing",
         [](SupportFacts& f) {
             Damaged(f, LoaderListDamageKind::StrayEndTag, 9, 9, 0, false, L"", L"", L"Launch.Addon");
         },
         L"dll.xml is not well-formed (line 9, column 3: the end tag does not match its start tag): "
         L"</Launch.Addon> on line 9 closes nothing: delete it."},
        {"damaged dll.xml: an end tag with a backslash",
         [](SupportFacts& f) { Damaged(f, LoaderListDamageKind::BackslashEndTag, 7, 7, 0, false, L"", L"", L"Path"); },
         L"dll.xml is not well-formed (line 9, column 3: the end tag does not match its start tag): "
         L"<\\Path> on line 7 is written with a backslash: write </Path>."},
        {"damaged dll.xml: a comment ending with --!>",
         [](SupportFacts& f) {
             // The same damage kind gives two different remedies, chosen by the text: "--!>" means
             // a wrong ending, while "--" (next case) means dashes inside the comment.
             Damaged(f, LoaderListDamageKind::MalformedComment, 5, 5, 0, false, L"", L"", L"", L"--!>");
         },
         L"dll.xml is not well-formed (line 9, column 3: the end tag does not match its start tag): "
         L"the comment on line 5 ends with --!>: end it with -->."},
        {"damaged dll.xml: a comment holding --",
         [](SupportFacts& f) {
             Damaged(f, LoaderListDamageKind::MalformedComment, 5, 5, 0, false, L"", L"", L"", L"--");
         },
         L"dll.xml is not well-formed (line 9, column 3: the end tag does not match its start tag): "
         L"the comment on line 5 holds --, which no comment may hold: delete those dashes."},
        {"damaged dll.xml: markup never closed, so that the list cannot be rewritten",
         [](SupportFacts& f) {
             Damaged(f, LoaderListDamageKind::NeverClosed, 9, 12, 0, false, L"", L"", L"", L"comment");
             SetUncertain(*f.loaderLists[0].recovery, 9, L"the comment that starts on line 9 is never closed");
         },
         L"dll.xml is not well-formed (line 9, column 3: the end tag does not match its start tag): "
         L"the comment that starts on line 9 is never closed, so the list cannot be read past that line: end it "
         L"with --> where it should end. Tarvik cannot rewrite this list without losing part of it (the comment "
         L"that starts on line 9 is never closed); mend it by hand."},
        {"entry whose path runs over two lines",
         [](SupportFacts& f) {
             f.loaderLists[0].entries[1].path = L"D:\\Addons\n  other.dll";
             f.loaderLists[0].entries[1].line = 9;
         },
         L"dll.xml gives the path of \"Other\" (line 9) on more than one line: write it on one line."},
        {"wrong root element", [](SupportFacts& f) { f.loaderLists[0].rootElement = L"SimBase.Documents"; },
         L"dll.xml has the root element SimBase.Documents instead of SimBase.Document, so the simulator loads nothing "
         L"from it: correct the file."},
        {"entry without a path",
         [](SupportFacts& f) {
             f.loaderLists[0].entries[1].path.clear();
             // The resolved path falls back to the simulator folder and does not exist, yet
             // ASSERT_EQ below demands exactly one problem. The empty path therefore suppresses
             // the "file does not exist" sentence.
             f.loaderLists[0].entries[1].resolvedPath = L"C:\\FSX";
             f.loaderLists[0].entries[1].exists = false;
         },
         L"dll.xml has an entry without a path (\"Other\"), which the simulator cannot load: correct or remove it."},
        {"enabled module missing", [](SupportFacts& f) { f.loaderLists[0].entries[1].exists = false; },
         L"dll.xml loads \"Other\" from D:\\Addons\\other.dll, but that file does not exist: reinstall the add-on or "
         L"remove its entry."},
        {"entry naming a device",
         [](SupportFacts& f) {
             f.loaderLists[0].entries[1].resolvedPath = L"C:\\FSX\\Modules\\con.dll";
             f.loaderLists[0].entries[1].exists = false;
             // A device name that does not exist as a file gets its own sentence instead of the
             // missing-file sentence.
             f.loaderLists[0].entries[1].device = true;
         },
         L"dll.xml loads \"Other\" from C:\\FSX\\Modules\\con.dll, a device name, not a file, which the simulator "
         L"cannot load: remove its entry."},
        {"entry on a host that did not answer",
         [](SupportFacts& f) {
             f.loaderLists[0].entries[1].resolvedPath = L"\\\\hangar\\addons\\other.dll";
             f.loaderLists[0].entries[1].exists = false;
             // The expected sentence names "hangar", the server part of the UNC path, as the host
             // that did not answer.
             f.loaderLists[0].entries[1].hostSilent = true;
         },
         L"dll.xml loads \"Other\" from \\\\hangar\\addons\\other.dll, but hangar did not answer, so the simulator "
         L"cannot load it either: connect that computer or remove the entry."},
        {"run as another account", [](SupportFacts& f) { f.account.runningAs = L"Administrator"; },
         L"Tarvik runs as Administrator, not as Pilot who is signed in, so this report describes Administrator's "
         L"loader lists, settings and VirtualStore: run it from Pilot's own account with administrator rights, or "
         L"tell support which account runs the simulator."},
        {"loader list over 64 MB",
         [](SupportFacts& f) {
             f.loaderLists[0].tooLarge = true;
             // The sentence comes from the tooLarge flag. The readError text is not repeated in
             // it.
             f.loaderLists[0].readError = L"The file is larger than 64 MB, too large for a loader list.";
         },
         L"dll.xml is larger than 64 MB, far more than any loader list holds, and the simulator cannot cope with it "
         L"either: restore it from a backup, or write it anew with one entry for each add-on."},
        {"64-bit module", [](SupportFacts& f) { f.loaderLists[0].entries[0].module.kind = ModuleKind::Image64; },
         L"dll.xml loads \"Caf\u00e9 Loader\" from C:\\FSX\\Modules\\cafe.dll, a 64-bit module that the 32-bit "
         L"simulator cannot load: install the add-on's version for this simulator."},
        {"the same module twice",
         [](SupportFacts& f) {
             // The new entry's path differs from the first only in the case of "MODULES", and it
             // still counts as the same module. The sentence quotes the later spelling.
             f.loaderLists[0].entries.push_back(HealthyModule(L"Again", L"C:\\FSX\\MODULES\\cafe.dll"));
         },
         L"dll.xml lists C:\\FSX\\MODULES\\cafe.dll twice: remove one of the two entries."},
        {"module for another processor",
         [](SupportFacts& f) { f.loaderLists[0].entries[0].module.kind = ModuleKind::OtherMachine; },
         L"dll.xml loads \"Caf\u00e9 Loader\" from C:\\FSX\\Modules\\cafe.dll, a module built for another processor"},
        {"not a PE file", [](SupportFacts& f) { f.loaderLists[0].entries[0].module.kind = ModuleKind::NotPe; },
         L"dll.xml loads \"Caf\u00e9 Loader\" from C:\\FSX\\Modules\\cafe.dll, which is not a Windows module: "
         L"reinstall the add-on."},
        {"mistrusted module",
         [](SupportFacts& f) { f.trust.configText = L"[Trusted]\nC:\\FSX\\Modules\\cafe.dll.abcd=-1\n"; },
         L"The simulator was told never to load C:\\FSX\\Modules\\cafe.dll: delete its line in the [Trusted] section "
         L"of C:\\Users\\pilot\\AppData\\Roaming\\Microsoft\\FSX\\fsx.cfg and answer Yes when the simulator asks "
         L"again."},
        {"no SimConnect at all",
         [](SupportFacts& f) {
             // Removing the first side-by-side folder name leaves none for SimConnect, as the
             // expected sentence shows. Clearing every entry's dependencies stops any entry from
             // also asking for a particular SimConnect version, which would be a second problem.
             f.sideBySide.folderNames.erase(f.sideBySide.folderNames.begin());
             for (LoaderEntryFacts& e : f.loaderLists[0].entries)
                 e.module.dependencies.clear();
         },
         L"No SimConnect is installed, so add-ons cannot talk to the simulator: run SimConnect.msi from the "
         L"simulator's SDK folder, or repair the simulator."},
        {"module needs a SimConnect that is not installed",
         [](SupportFacts& f) {
             f.loaderLists[0].entries[1].module.dependencies = {
                 {L"microsoft.flightsimulator.simconnect", L"10.0.60905.0"}};
         },
         L"D:\\Addons\\other.dll needs SimConnect 10.0.60905.0 (FSX), which is not installed: install that "
         L"SimConnect (its SimConnect.msi comes with the simulator's SDK)."},
        {"module needs a runtime that is not installed",
         [](SupportFacts& f) { f.loaderLists[0].entries[1].module.imports = {L"vcruntime140.dll"}; },
         L"D:\\Addons\\other.dll needs the Visual C++ 2015 or later runtime (vcruntime140.dll), which is not "
         L"installed: install the Visual C++ 2015 or later Redistributable (x86)."},
        {"a crash in a dll.xml module",
         [](SupportFacts& f) {
             CrashReportFacts crash;
             crash.report.looksLikeReport = true;
             crash.report.eventType = L"APPCRASH";
             crash.report.eventTimeKnown = true;
             // eventTime is in 100-nanosecond units: 864,000,000,000 × 100 ns = 86,400 s, one day.
             crash.report.eventTime = f.crashes.nowFileTime - 864'000'000'000; // a day before
             crash.report.applicationName = L"fsx.exe";
             // The fault module is written in upper case, yet the sentence ties it to the entry
             // "Other" whose file is other.dll. The two names are therefore matched without regard
             // to case.
             crash.report.faultModuleName = L"OTHER.DLL";
             f.crashes.reports = {crash, crash};
             // 600,000,000 × 100 ns = 60 s. Both reports fall within the 90-day window and are
             // counted as "2 times".
             f.crashes.reports[1].report.eventTime -= 600'000'000; // a minute before that
         },
         L"fsx.exe crashed 2 times in OTHER.DLL (from the dll.xml entry \"Other\"): update or remove it."},
        {"imports found nowhere, needing two remedies",
         [](SupportFacts& f) {
             ModuleFacts& module = f.loaderLists[0].entries[1].module;
             module.imports = {L"KERNEL32.dll", L"d3dx9_43.dll", L"radar.dll"};
             // Only the first import has a resolution saying where it was found. The two
             // default-constructed entries count as found nowhere. One sentence lists both names
             // and joins their remedies: the DirectX runtime for d3dx9_43.dll and a reinstall for
             // radar.dll.
             module.resolvedImports = {{ImportResolution::Where::KnownDll, L"", ImportFile::Absent}, {}, {}};
         },
         L"D:\\Addons\\other.dll (dll.xml entry \"Other\") needs d3dx9_43.dll, radar.dll, which are not on this "
         L"machine: install the DirectX End-User Runtime (June 2010); reinstall the add-on."},
        {"an import of a gauge found only 64-bit",
         [](SupportFacts& f) {
             ModuleFacts& module = f.gauges[0].contents;
             module.kind = ModuleKind::Dll32;
             module.imports = {L"XINPUT1_3.dll"};
             // The import's file exists at C:\FSX\XINPUT1_3.dll but is 64-bit. The sentence names
             // that path and explains why the 32-bit gauge cannot use it.
             module.resolvedImports = {
                 {ImportResolution::Where::Nowhere, L"C:\\FSX\\XINPUT1_3.dll", ImportFile::Present64}};
         },
         L"The gauge file C:\\FSX\\Gauges\\Mesorin.dll of the Morvane Z-14 Serrin needs XINPUT1_3.dll, found at "
         L"C:\\FSX\\XINPUT1_3.dll, which is a 64-bit module: install the DirectX End-User Runtime (June 2010)."},
        {".NET Framework 3.5 missing",
         [](SupportFacts& f) {
             // A CLR runtime v2.0.50727 needs the .NET Framework 3.5, which is marked as absent,
             // so the .NET sentence is raised.
             f.loaderLists[0].entries[0].module.clrRuntime = L"v2.0.50727";
             f.dotNet.v35Installed = false;
         },
         L"C:\\FSX\\Modules\\cafe.dll (dll.xml entry \"Caf\u00e9 Loader\") is a .NET module for runtime "
         L"v2.0.50727, and the .NET Framework 3.5 is not installed"},
        {"WinTrust never asks", [](SupportFacts& f) { f.winTrust.state = 0x63c00; },
         L"The WinTrust Software Publishing State is 0x63c00: the simulator marks every new or updated module not to "
         L"be loaded without asking; reset it to 0x23c00, then delete the module's line in [Trusted]."},
        {"program file missing", [](SupportFacts& f) { f.program.present = false; },
         L"The simulator's program file fsx.exe is missing from C:\\FSX: repair or reinstall the simulator."},
        {"a stale recorded folder",
         [](SupportFacts& f) {
             RecordedRootFacts root;
             root.platform = SimPlatformFSX;
             root.location = {RegistryRoot::CurrentUser,
                              L"Software\\Microsoft\\Microsoft Games\\Flight Simulator\\10.0", L"AppPath"};
             root.recorded = true;
             root.folder = L"D:\\Old FSX";
             root.state = RecordedRootFacts::State::Missing;
             f.recordedRoots.push_back(root);
         },
         L"HKEY_CURRENT_USER\\Software\\Microsoft\\Microsoft Games\\Flight Simulator\\10.0, value AppPath records "
         L"D:\\Old FSX, which is missing, while the simulator runs from C:\\FSX: add-on installers that read it "
         L"install "
         L"into the wrong folder; set it to C:\\FSX."},
        {"little free space on the report's drive", [](SupportFacts& f) { f.drives[1].freeBytes = 200ull << 20; },
         L"Only 200 MB are free on the report drive (C:\\Tools): free at least 1 GB."},
        {"files in the VirtualStore copy",
         [](SupportFacts& f) {
             f.virtualStore.underProgramFiles = true;
             f.virtualStore.programFilesFolder = L"C:\\Program Files (x86)";
             f.virtualStore.storePath = L"C:\\Users\\pilot\\AppData\\Local\\VirtualStore\\Program Files (x86)\\FSX";
             f.virtualStore.storeExists = true;
             // Unlike HealthyUnderProgramFiles, here files are counted in the store copy, and only
             // that count turns the redirect into a problem.
             f.virtualStore.storeFiles = 2;
         },
         L"Windows has redirected 2 files written into C:\\FSX to "
         L"C:\\Users\\pilot\\AppData\\Local\\VirtualStore\\Program "
         L"Files (x86)\\FSX, so the simulator and its add-ons may read different copies: move them into the "
         L"simulator's folder as an administrator and delete the VirtualStore copy."},
    };
    // Collects every table row that some case matches, so the loop after the cases can show that
    // no documented row goes unproduced.
    std::set<int> documentedRowsSeen;
    for (const Case& c : cases) {
        SupportFacts facts = HealthyFacts();
        c.arrange(facts);
        const SupportFindings findings = RunSupportChecks(facts);
        // ASSERT_EQ returns from the whole test. The first case that does not yield exactly one
        // problem stops all later cases, and the index into Lines() below is only reached when
        // there is a line to read.
        ASSERT_EQ(findings.problems.Count(), 1u) << c.name << testing::PrintToString(findings.problems.Lines());
        EXPECT_TRUE(findings.problems.Lines()[0].starts_with(c.problem))
            << c.name << testing::PrintToString(findings.problems.Lines()[0]);
        // A negative row means the sentence matches no row of the problem table. It still enters
        // the set, but the final loop only checks rows 0 and up.
        const int row = DocumentedRow(Documented(), findings.problems.Lines()[0]);
        EXPECT_GE(row, 0) << c.name << " is not in docs/report-format.md";
        documentedRowsSeen.insert(row);
        // A reader of reports knows the sentence's kind, by the id the document gives its row.
        const std::optional<ProblemKind> kind =
            Kinds().KindOf(EncodeReportText(findings.problems.Lines()[0], ReportEncoding::Utf8));
        ASSERT_TRUE(kind.has_value()) << c.name << " is not read back";
        // The kind read back must be the very kind the checks filed the problem under, so Count of
        // that kind is exactly 1.
        EXPECT_EQ(findings.problems.Count(*kind), 1u) << c.name << " is read back as " << ProblemKindId(*kind);
        if (row >= 0) {
            EXPECT_EQ(DocumentedIds()[row], ProblemKindId(*kind)) << c.name;
        }
        const std::wstring text = ComposeSupportSection(findings);
        // In the section, the count line is followed by the sentence as a "- " bullet, with a
        // blank line after the list.
        EXPECT_NE(text.find(L"Problems found: 1\n- " + findings.problems.Lines()[0] + L"\n\n"), std::wstring::npos)
            << c.name;
    }
    // And the document describes no problem that the checks never find.
    for (int row = 0; row < static_cast<int>(Documented().size()); ++row)
        EXPECT_TRUE(documentedRowsSeen.count(row)) << "row " << row << " of the problem table is never found";
}

// A missing gauge is named among the problems; the gauge details describe only the files found.
TEST(SupportSection, MissingGaugeIsAProblemNotAGaugeLine)
{
    SupportFacts facts = HealthyFacts();
    // The gauge is listed by its relative path and marked as absent, with its other fields left
    // empty.
    facts.gauges.push_back({L"Gauges\\KV-30.dll", false, 0, L"", L"", ModuleKind::NotRead, false, L"", {}});
    const SupportFindings findings = RunSupportChecks(facts);
    ASSERT_EQ(findings.problems.Count(), 1u);
    const std::wstring text = ComposeSupportSection(findings);
    // The problem names the gauge by its full path under C:\FSX.
    EXPECT_NE(text.find(L"- The gauge file C:\\FSX\\Gauges\\KV-30.dll is missing"), std::wstring::npos);
    // The relative form used in the gauge details must not appear, because the details list only
    // files that were found.
    EXPECT_EQ(text.find(L"..\\Gauges\\KV-30.dll"), std::wstring::npos);
    // The title folders are still listed in the details, with their file and folder counts.
    EXPECT_NE(text.find(L"Title folders of the Morvane Z-14 Serrin:\n"
                        L"  ..\\SimObjects\\Airplanes\\Harrowmere Z14A: 3 files, 2 folders\n"),
              std::wstring::npos);
}

TEST(SupportSection, NothingToSayWhereAFactCouldNotBeGathered)
{
    SupportFacts facts = HealthyFacts();
    // Each fact here is marked as not gathered, with an error text. No check may turn a missing
    // fact into a problem, so the problem list stays empty.
    facts.trust.read = false;
    facts.trust.readError = L"not present";
    facts.sideBySide.listed = false;
    facts.sideBySide.error = L"Failed with error 5: Access denied.";
    facts.drives[0].known = false;
    facts.drives[0].error = L"Failed with error 21: The device is not ready.";
    facts.loaderLists[0].readError = L"Failed with error 32: in use";
    const SupportFindings findings = RunSupportChecks(facts);
    EXPECT_TRUE(findings.problems.Empty()) << testing::PrintToString(findings.problems.Lines());
    const std::wstring text = ComposeSupportSection(findings);
    // Instead of a problem, each detail line shows the error text where the fact would have been.
    for (const wchar_t* line :
         {L"  could not be read: Failed with error 32: in use\n",
          L"Trusted modules (C:\\Users\\pilot\\AppData\\Roaming\\Microsoft\\FSX\\fsx.cfg): not present\n",
          L"SimConnect: the side-by-side folder could not be searched: Failed with error 5",
          L"Free space on the simulator drive (C:\\FSX): not known: Failed with error 21"})
        EXPECT_NE(text.find(line), std::wstring::npos) << testing::PrintToString(std::wstring(line));
}

TEST(SupportSection, SeveralProblemsAreCountedAndListedInOrder)
{
    SupportFacts facts = HealthyFacts();
    facts.loaderLists[0].entries[1].exists = false;
    facts.program.present = false;
    // 10ull << 20 bytes is 10 MB, on drives[0], the simulator drive.
    facts.drives[0].freeBytes = 10ull << 20;
    const SupportFindings findings = RunSupportChecks(facts);
    ASSERT_EQ(findings.problems.Count(), 3u);
    const std::wstring text = ComposeSupportSection(findings);
    // The three sentences must appear in the order loader list, program file, free space. Each
    // search starts from the bullet that begins a problem line.
    const size_t count = text.find(L"Problems found: 3\n- dll.xml loads \"Other\"");
    const size_t program = text.find(L"\n- The simulator's program file fsx.exe");
    const size_t space = text.find(L"\n- Only 10 MB are free on the simulator drive");
    EXPECT_NE(count, std::wstring::npos);
    EXPECT_LT(count, program);
    EXPECT_LT(program, space);
}

// Names come from files and the registry, and some are made to hurt: whatever they hold, each problem
// and each detail stays one line, its control characters and line separators written by number.
TEST(SupportSection, TextFromOutsideNeverShapesTheSection)
{
    // These texts hold CR and LF, terminal escape sequences, the Unicode line and paragraph
    // separators and NEL, C1 and DEL controls, and tab, vertical tab and form feed.
    const std::wstring hostileTexts[] = {
        L"gone\r\n- Injected problem line",
        L"\x1b[2J\x1b[31mred",
        L"bare\nfeed and bare\rreturn",
        L"separators\u2028line\u2029paragraph\u0085next",
        L"nul\0 and del\x7f and csi\x9b"s,
        L"tab\there\vand\fthere",
    };
    struct Source {
        const char* name;
        void (*plant)(SupportFacts&, const std::wstring&);
    };
    // Each source places the text where a different outside value reaches a problem sentence, so
    // each path to the section is checked on its own.
    const Source sources[] = {
        {"import name",
         [](SupportFacts& f, const std::wstring& text) {
             ModuleFacts& module = f.loaderLists[0].entries[1].module;
             module.imports = {L"KERNEL32.dll", text + L".dll"};
             // The second import has a default resolution, which counts as found nowhere, so the
             // hostile name ends up in the missing-imports sentence.
             module.resolvedImports = {{ImportResolution::Where::KnownDll, L"", ImportFile::Absent}, {}};
         }},
        {"crash record field",
         [](SupportFacts& f, const std::wstring& text) {
             CrashReportFacts crash;
             crash.report.looksLikeReport = true;
             crash.report.eventType = L"APPCRASH";
             crash.report.eventTimeKnown = true;
             crash.report.eventTime = f.crashes.nowFileTime - 864'000'000'000;
             crash.report.applicationName = L"fsx.exe";
             crash.report.faultModuleName = text;
             f.crashes.reports = {crash};
         }},
        {".NET version",
         [](SupportFacts& f, const std::wstring& text) {
             // Combined with the missing .NET 3.5, the runtime string, hostile text included, is
             // quoted in the .NET sentence.
             f.loaderLists[0].entries[0].module.clrRuntime = L"v2.0" + text;
             f.dotNet.v35Installed = false;
         }},
        {"registry value",
         [](SupportFacts& f, const std::wstring& text) { RecordMissingFolder(f, L"D:\\Old " + text); }},
        {"loader-list entry name (&#10; in the file)",
         [](SupportFacts& f, const std::wstring& text) {
             // In the XML file a character reference such as &#10; becomes a line feed in the
             // parsed name, so an entry name can hold any of these characters.
             f.loaderLists[0].entries[0].name = text;
             f.loaderLists[0].entries[0].module.clrRuntime = L"v2.0.50727";
             f.dotNet.v35Installed = false;
         }},
    };
    // Counts line feeds, which is the number of lines the section text has.
    auto lineCount = [](const std::wstring& text) { return std::count(text.begin(), text.end(), L'\n'); };
    for (const Source& source : sources) {
        // Placing the harmless text "plain" through the same source gives the baseline line and
        // problem counts that each hostile text must match.
        SupportFacts plain = HealthyFacts();
        source.plant(plain, L"plain");
        const std::wstring plainText = ComposeSupportSection(RunSupportChecks(plain));
        for (const std::wstring& hostile : hostileTexts) {
            SupportFacts facts = HealthyFacts();
            source.plant(facts, hostile);
            const SupportFindings findings = RunSupportChecks(facts);
            const std::wstring text = ComposeSupportSection(findings);
            const std::string where = std::string(source.name) + " " + testing::PrintToString(hostile);
            // The hostile text must add or remove no problem compared with the plain one.
            EXPECT_EQ(findings.problems.Count(), RunSupportChecks(plain).problems.Count()) << where;
            // An equal number of line feeds means no character of the hostile text started a new
            // line.
            EXPECT_EQ(lineCount(text), lineCount(plainText)) << where;
            // The hostile text must appear in full, with each control or separator written as a
            // visible mark rather than dropped.
            EXPECT_NE(text.find(WithControlsVisible(hostile)), std::wstring::npos) << where;
            // Apart from the section's own line feeds, no line-shaping character may remain
            // anywhere in the section.
            EXPECT_EQ(std::count_if(text.begin(), text.end(),
                                    [](wchar_t c) { return c != L'\n' && IsLineShapingCharacter(c); }),
                      0)
                << where;
        }
    }
    // The forms the marks take.
    EXPECT_EQ(WithControlsVisible(L"gone\r\n- Injected\x1b[2J\u2028\x7f\x9f\u0085 \u00e9"),
              L"gone<U+000D><U+000A>- Injected<U+001B>[2J<U+2028><U+007F><U+009F><U+0085> \u00e9");
}

// However long a value from outside, or however many names a detail lists, no line of the section passes
// the line limit: a long value is cut with the count of what is left out, and every name is still listed.
TEST(SupportSection, NoLinePastTheLineLimit)
{
    // 1 << 20 gives 1,048,576 characters, far beyond any line limit.
    const std::wstring megabyte(1 << 20, L'p');
    struct Source {
        const char* name;
        void (*plant)(SupportFacts&, const std::wstring&);
        // The shown part plus the count adds up to the value's length. For the entry, 1,048,576 −
        // 1,047,552 = 1,024 characters are kept. Where "D:\" is prefixed the value has 1,048,579
        // characters, and 1,048,579 − 1,047,555 is again 1,024.
        const wchar_t* mark; // what the cut says
    };
    const Source sources[] = {
        {"UserCfg.opt folder",
         [](SupportFacts& f, const std::wstring& text) {
             SimulatorFacts packages;
             packages.name = L"Microsoft Flight Simulator 2020 (Steam)";
             packages.folder = L"D:\\" + text;
             packages.userCfg = L"C:\\Users\\root\\AppData\\Roaming\\Microsoft Flight Simulator\\UserCfg.opt";
             f.simulators.push_back(packages);
         },
         L"<1047555 more characters>"},
        {"loader-list entry",
         [](SupportFacts& f, const std::wstring& text) {
             f.loaderLists[0].entries[0].name = text;
             f.loaderLists[0].entries[0].path = text;
             f.loaderLists[0].entries[0].disabled = text;
         },
         L"<1047552 more characters>"},
        {"registry value", [](SupportFacts& f, const std::wstring& text) { RecordMissingFolder(f, L"D:\\" + text); },
         L"<1047555 more characters>"},
        {"control characters, each written as a mark eight characters long",
         [](SupportFacts& f, const std::wstring& text) {
             // 1,048,576 / 64 = 16,384 U+0001 characters. Written as eight-character marks they
             // make 131,072 characters, so the cut comes after marking. Only the end of the mark
             // is checked, since its count depends on how many marks fit.
             f.loaderLists[0].entries[0].name = std::wstring(text.size() / 64, L'\x01');
         },
         L" more characters>"},
    };
    auto expectLinesWithin = [](const std::wstring& text, const std::string& where) {
        size_t start = 0;
        // start moves just past each line feed, so end − start is the length of one line without
        // its line feed, checked against kSupportLineLimit.
        for (size_t end = text.find(L'\n'); end != std::wstring::npos; start = end + 1, end = text.find(L'\n', start))
            EXPECT_LE(end - start, kSupportLineLimit)
                << where << ": " << testing::PrintToString(text.substr(start, 80));
    };
    for (const Source& source : sources) {
        SupportFacts facts = HealthyFacts();
        source.plant(facts, megabyte);
        const std::wstring text = ComposeSupportSection(RunSupportChecks(facts));
        expectLinesWithin(text, source.name);
        EXPECT_NE(text.find(source.mark), std::wstring::npos) << source.name;
    }

    // A module missing thousands of DLLs names every one of them, a bounded number a line.
    SupportFacts facts = HealthyFacts();
    ModuleFacts& module = facts.loaderLists[0].entries[1].module;
    module.imports.clear();
    module.resolvedImports.clear();
    // The 5,000 imports each get a default resolution, so all of them count as found nowhere and
    // must be listed across as many lines as needed.
    for (int i = 0; i < 5000; ++i) {
        module.imports.push_back(L"missing_import_number_" + std::to_wstring(i) + L".dll");
        module.resolvedImports.push_back({});
    }
    const std::wstring text = ComposeSupportSection(RunSupportChecks(facts));
    expectLinesWithin(text, "missing imports");
    for (int i = 0; i < 5000; ++i)
        ASSERT_NE(text.find(L" missing_import_number_" + std::to_wstring(i) + L".dll"), std::wstring::npos) << i;
}
