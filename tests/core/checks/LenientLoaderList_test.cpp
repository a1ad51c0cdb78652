#include "checks/formats/LenientLoaderList.h"
#include "checks/loaderlists/LoaderListCheck.h"
#include "checks/loaderlists/LoaderListReview.h"
#include "tests/core/checks/SupportFactsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
const wchar_t* const kHead = L"<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\n"
                             L"<SimBase.Document Type=\"Launch\" version=\"1,0\">\n"
                             L"  <Descr>Launch</Descr>\n"
                             L"  <Filename>dll.xml</Filename>\n";
const wchar_t* const kAlpha = L"  <Launch.Addon>\n"
                              L"    <Name>Alpha</Name>\n"
                              L"    <Path>Modules\\alpha.dll</Path>\n"
                              L"  </Launch.Addon>\n";
// What the strict reading said, which every sentence about the damage repeats.
const wchar_t* const kFault =
    L"dll.xml is not well-formed (line 9, column 3: the end tag does not match its start tag): ";

// "name|path|first-last" for each entry recovered.
std::wstring Described(const RecoveredAddon& entry)
{
    return entry.addon.name + L"|" + entry.addon.path + L"|" + std::to_wstring(entry.addon.line) + L"-" +
           std::to_wstring(entry.lastLine);
}

struct Outcome {
    std::vector<std::wstring> entries;
    std::vector<std::wstring> problems;
    LoaderListRecovery recovery;
};

// The text read leniently, and its entries judged as a list that XmlLite found not well-formed; each entry
// names a module that is there, so the problems are the damage's own.
Outcome Judged(const std::wstring& text)
{
    Outcome outcome;
    SupportFacts facts = HealthyFacts();
    LoaderListFacts& list = facts.loaderLists[0];
    list.entries.clear();
    list.recovery = ReadLenientLoaderList(text, [&](RecoveredAddon&& entry) {
        outcome.entries.push_back(Described(entry));
        LoaderEntryFacts facts = HealthyModule(entry.addon.name, entry.addon.path);
        facts.line = entry.addon.line;
        facts.lastLine = entry.lastLine;
        facts.recovered = true;
        list.entries.push_back(std::move(facts));
        return true;
    });
    outcome.recovery = *list.recovery;
    list.wellFormed = false;
    list.errorCode = static_cast<long>(0xC00CEE3B);
    list.errorLine = 9;
    list.errorColumn = 3;
    SupportFindings findings;
    CheckLoaderLists(facts, ReviewLoaderLists(facts), findings);
    outcome.problems = findings.problems.Lines();
    return outcome;
}
} // namespace

// Lists damaged as customers' lists are, each read for its entries and explained with the change that mends it.
TEST(LenientLoaderList, DamagedLists)
{
    struct Case {
        const char* name;
        std::wstring text;
        std::vector<std::wstring> problems; // after kFault, unless they start with "dll.xml"
        std::vector<std::wstring> entries;
        std::wstring uncertainWhy; // empty when the list could be written anew without losing anything
    };
    const std::wstring head = kHead;
    const std::wstring alpha = kAlpha;
    const std::wstring beta = L"    <Name>Beta</Name>\n"
                              L"    <Path>Modules\\beta.dll</Path>\n";
    const Case cases[] = {
        {"the last entry never closed",
         head + alpha + L"  <Launch.Addon>\n" + beta + L"</SimBase.Document>\n",
         {L"the entry \"Beta\" on line 9 is never closed: add </Launch.Addon> after line 11."},
         {L"Alpha|Modules\\alpha.dll|5-8", L"Beta|Modules\\beta.dll|9-11"},
         L""},
        {"an entry lost its start tag",
         head + alpha + beta + L"  </Launch.Addon>\n</SimBase.Document>\n",
         {L"the entry \"Beta\" on lines 9 to 11 has lost its <Launch.Addon>: add <Launch.Addon> before line 9."},
         {L"Alpha|Modules\\alpha.dll|5-8", L"Beta|Modules\\beta.dll|9-11"},
         L""},
        {"an entry left open, so the next is nested",
         head + L"  <Launch.Addon>\n    <Name>Alpha</Name>\n    <Path>Modules\\alpha.dll</Path>\n" +
             L"  <Launch.Addon>\n" + beta + L"  </Launch.Addon>\n</SimBase.Document>\n",
         {L"the entry \"Alpha\" on line 5 is still open where the next entry starts on line 8: add </Launch.Addon> "
          L"after line 7."},
         {L"Alpha|Modules\\alpha.dll|5-7", L"Beta|Modules\\beta.dll|8-11"},
         L""},
        {"the document's start tag missing, its end tag there",
         L"<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\n" + alpha + L"</SimBase.Document>\n",
         {L"<SimBase.Document> is missing, while its end tag stands on line 6: add <SimBase.Document "
          L"Type=\"Launch\" version=\"1,0\"> before line 2."},
         {L"Alpha|Modules\\alpha.dll|2-5"},
         L""},
        {"neither of the document's tags",
         L"<?xml version=\"1.0\"?>\n" + alpha,
         {L"<SimBase.Document> is missing: add <SimBase.Document Type=\"Launch\" version=\"1,0\"> before line 2.",
          L"</SimBase.Document> is missing at the end: add it after line 5."},
         {L"Alpha|Modules\\alpha.dll|2-5"},
         L""},
        {"an end tag without its start",
         head + alpha + L"  </Launch.Addon>\n</SimBase.Document>\n",
         {L"</Launch.Addon> on line 9 closes nothing: delete it."},
         {L"Alpha|Modules\\alpha.dll|5-8"},
         L""},
        {"an entry appended after the end of the list",
         head + alpha + L"</SimBase.Document>\n<Launch.Addon>\n  <Name>Gamma</Name>\n" +
             L"  <Path>Modules\\gamma.dll</Path>\n</Launch.Addon>\n",
         {L"the entry \"Gamma\" stands after the end of the list: move it (lines 10 to 13) before "
          L"</SimBase.Document> on line 9."},
         {L"Alpha|Modules\\alpha.dll|5-8", L"Gamma|Modules\\gamma.dll|10-13"},
         L""},
        {"end tags written with a backslash",
         head + L"  <Launch.Addon>\n    <Name>Alpha<\\Name>\n    <Path>Modules\\alpha.dll<\\Path>\n" +
             L"  </Launch.Addon>\n</SimBase.Document>\n",
         {L"<\\Name> on line 6 is written with a backslash: write </Name>.",
          L"<\\Path> on line 7 is written with a backslash: write </Path>."},
         {L"Alpha|Modules\\alpha.dll|5-8"},
         L""},
        {"a comment ending with --!>",
         head + L"  <!-- added by an installer --!>\n" + alpha + L"</SimBase.Document>\n",
         {L"the comment on line 5 ends with --!>: end it with -->."},
         {L"Alpha|Modules\\alpha.dll|6-9"},
         L"line 5 holds a comment, which a rewrite would drop"},
        {"a comment holding --",
         head + L"  <!-- old -- entries -->\n" + alpha + L"</SimBase.Document>\n",
         {L"the comment on line 5 holds --, which no comment may hold: delete those dashes."},
         {L"Alpha|Modules\\alpha.dll|6-9"},
         L"line 5 holds a comment, which a rewrite would drop"},
        {"white space before the declaration",
         L"\n  " + head + alpha + L"</SimBase.Document>\n",
         {L"white space stands before the XML declaration on line 2: delete it, so that the file starts with "
          L"<?xml."},
         {L"Alpha|Modules\\alpha.dll|6-9"},
         L""},
        {"text before the declaration",
         L"dll.xml\n" + head + alpha + L"</SimBase.Document>\n",
         {L"\"dll.xml\" stands before the XML declaration on line 2: delete everything before <?xml."},
         {L"Alpha|Modules\\alpha.dll|6-9"},
         L"line 1 holds \"dll.xml\", which is no part of a loader list"},
        {"placeholder markup left in a path",
         head + L"  <Launch.Addon>\n    <Name>Alpha</Name>\n" +
             L"    <Path>C:\\Users\\<username>\\Documents\\Alpha\\alpha.dll</Path>\n  </Launch.Addon>\n" +
             L"</SimBase.Document>\n",
         {L"the Path of the entry \"Alpha\" on line 7 holds <username>, which stands in for a name: replace it with "
          L"the real one."},
         {L"Alpha|C:\\Users\\<username>\\Documents\\Alpha\\alpha.dll|5-8"},
         L""},
        {"two lists pasted one after the other",
         head + alpha + L"</SimBase.Document>\n<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\n" +
             L"<SimBase.Document Type=\"Launch\" version=\"1,0\">\n  <Launch.Addon>\n" + beta +
             L"  </Launch.Addon>\n</SimBase.Document>\n",
         {L"a second list is pasted on lines 10 to 16: move its entries before </SimBase.Document> on line 9 and "
          L"delete the rest of those lines."},
         {L"Alpha|Modules\\alpha.dll|5-8", L"Beta|Modules\\beta.dll|12-15"},
         L""},
        {"SimConnect.xml pasted after the list",
         head + alpha + L"</SimBase.Document>\n<SimBase.Document Type=\"SimConnect\" version=\"1,0\">\n" +
             L"  <Descr>SimConnect Server Configuration</Descr>\n  <SimConnect.Comm>\n" +
             L"    <Protocol>IPv4</Protocol>\n  </SimConnect.Comm>\n</SimBase.Document>\n",
         {L"lines 10 to 15 hold another file, <SimBase.Document Type=\"SimConnect\">: delete it."},
         {L"Alpha|Modules\\alpha.dll|5-8"},
         L"line 10 starts another file, <SimBase.Document Type=\"SimConnect\">"},
        {"a browser's page pasted with the list",
         L"This XML file does not appear to have any style information associated with it. The document tree is "
         L"shown below.\n<SimBase.Document Type=\"Launch\" version=\"1,0\">\n" +
             alpha + L"</SimBase.Document>\n",
         {L"line 1 holds \"This XML file does not appear to have an...\", which is no part of a loader list: "
          L"delete it."},
         {L"Alpha|Modules\\alpha.dll|3-6"},
         L"line 1 holds \"This XML file does not appear to have an...\", which is no part of a loader "
         L"list"},
        {"a line break inside a path, in an entry never closed",
         head + L"  <Launch.Addon>\n    <Name>Alpha</Name>\n    <Path>C:\\Program Files\\Alpha\n" +
             L"Sim\\alpha.dll</Path>\n</SimBase.Document>\n",
         {L"the entry \"Alpha\" on line 5 is never closed: add </Launch.Addon> after line 8.",
          L"dll.xml gives the path of \"Alpha\" (line 5) on more than one line: write it on one line."},
         {L"Alpha|C:\\Program Files\\Alpha\nSim\\alpha.dll|5-8"},
         L""},
        {"a field never closed",
         head + L"  <Launch.Addon>\n    <Name>Alpha\n    <Path>Modules\\alpha.dll</Path>\n" +
             L"  </Launch.Addon>\n</SimBase.Document>\n",
         {L"<Name> of the entry \"Alpha\" on line 6 is never closed: add </Name> after its text on line 6."},
         {L"Alpha|Modules\\alpha.dll|5-8"},
         L""},
        {"the document's end tag missing",
         head + alpha,
         {L"</SimBase.Document> is missing at the end: add it after line 8."},
         {L"Alpha|Modules\\alpha.dll|5-8"},
         L""},
        {"a declaration inside the list",
         head + L"<?xml version=\"1.0\"?>\n" + alpha + L"</SimBase.Document>\n",
         {L"line 5 holds an XML declaration, which belongs at the start of the file only: delete it."},
         {L"Alpha|Modules\\alpha.dll|6-9"},
         L""},
        {"a comment never closed hides the rest",
         head + alpha + L"  <!-- switched off:\n  <Launch.Addon>\n" + beta + L"</SimBase.Document>\n",
         {L"the comment that starts on line 9 is never closed, so the list cannot be read past that line: end it "
          L"with --> where it should end."},
         {L"Alpha|Modules\\alpha.dll|5-8"},
         L"the comment that starts on line 9 is never closed"},
        {"a damage the lenient reading does not name: the strict reading's words stand",
         head + L"  <Launch.Addon>\n    <Name>Alpha & Co</Name>\n    <Path>Modules\\alpha.dll</Path>\n" +
             L"  </Launch.Addon>\n</SimBase.Document>\n",
         {L"dll.xml is not well-formed: line 9, column 3: the end tag does not match its start tag"},
         {L"Alpha & Co|Modules\\alpha.dll|5-8"},
         L""},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Judged(c.text);
        std::vector<std::wstring> expected;
        for (const std::wstring& problem : c.problems)
            expected.push_back(problem.starts_with(L"dll.xml") ? problem : kFault + problem);
        // The first sentence says why no rewrite is offered.
        if (!c.uncertainWhy.empty())
            expected[0] += L" Tarvik cannot rewrite this list without losing part of it (" + c.uncertainWhy +
                           L"); mend it by hand.";
        EXPECT_EQ(outcome.problems, expected) << c.name;
        EXPECT_EQ(outcome.entries, c.entries) << c.name;
        EXPECT_EQ(outcome.recovery.certain, c.uncertainWhy.empty()) << c.name;
        EXPECT_EQ(outcome.recovery.uncertainWhy, c.uncertainWhy) << c.name;
        EXPECT_EQ(outcome.recovery.entries, c.entries.size()) << c.name;
    }
}

// Everything an entry holds is kept: its fields in order, known or not, with their text as written; and the
// document's own fields.
TEST(LenientLoaderList, KeepsEveryField)
{
    std::vector<RecoveredAddon> entries;
    const LoaderListRecovery recovery = ReadLenientLoaderList(
        std::wstring(kHead) + L"  <Launch.Addon>\n    <Disabled>False</Disabled>\n    <Name> Alpha &amp; Co </Name>\n" +
            L"    <Path>Modules\\alpha.dll</Path>\n    <DLLStartName>module_init</DLLStartName>\n" +
            L"    <CommandLine/>\n    <Path>second.dll</Path>\n",
        [&](RecoveredAddon&& entry) {
            entries.push_back(std::move(entry));
            return true;
        });
    ASSERT_EQ(entries.size(), 1u);
    const RecoveredAddon& entry = entries[0];
    const std::vector<std::pair<std::wstring, std::wstring>> expected = {
        {L"Disabled", L"False"},           {L"Name", L" Alpha & Co "}, {L"Path", L"Modules\\alpha.dll"},
        {L"DLLStartName", L"module_init"}, {L"CommandLine", L""},      {L"Path", L"second.dll"},
    };
    ASSERT_EQ(entry.fields.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(entry.fields[i].element, expected[i].first);
        EXPECT_EQ(entry.fields[i].text, expected[i].second);
    }
    // The known fields as the strict reading gives them: trimmed, the first of a repeated one.
    EXPECT_EQ(entry.addon.name, L"Alpha & Co");
    EXPECT_EQ(entry.addon.path, L"Modules\\alpha.dll");
    EXPECT_TRUE(entry.addon.hasCommandLine);
    EXPECT_FALSE(entry.addon.hasManualLoad);
    EXPECT_EQ(recovery.rootElement, L"SimBase.Document");
    ASSERT_EQ(recovery.documentFields.size(), 2u);
    EXPECT_EQ(recovery.documentFields[1].element, L"Filename");
    EXPECT_EQ(recovery.documentFields[1].text, L"dll.xml");
}

// The text comes in pieces cut anywhere, and the lines are counted as XML counts them.
TEST(LenientLoaderList, PiecesAndLineEnds)
{
    std::wstring text = std::wstring(kHead) + kAlpha + L"  <Launch.Addon>\r\n    <Name>Beta</Name>\r\r\n" +
                        L"    <Path>Modules\\beta.dll<\\Path>\r</SimBase.Document>\r\n";
    const LoaderListRecovery whole = ReadLenientLoaderList(text, {});
    for (size_t size : {1u, 2u, 3u, 7u}) {
        std::vector<std::wstring> entries;
        LenientLoaderListReader reader([&](RecoveredAddon&& entry) {
            entries.push_back(Described(entry));
            return true;
        });
        for (size_t at = 0; at < text.size(); at += size)
            reader.Take(std::wstring_view(text).substr(at, size));
        const LoaderListRecovery pieces = reader.Finish();
        EXPECT_EQ(entries, (std::vector<std::wstring>{L"Alpha|Modules\\alpha.dll|5-8", L"Beta|Modules\\beta.dll|9-12"}))
            << size;
        ASSERT_EQ(pieces.damages.size(), whole.damages.size()) << size;
        ASSERT_EQ(pieces.damages.size(), 2u);
        EXPECT_EQ(pieces.damages[0].kind, LoaderListDamageKind::BackslashEndTag);
        EXPECT_EQ(pieces.damages[0].line, 12u);
        EXPECT_EQ(pieces.damages[1].kind, LoaderListDamageKind::EntryNotClosed);
        EXPECT_EQ(pieces.damages[1].lastLine, 12u) << size;
    }
}

// The receiver can stop the reading, and what is kept stays bounded whatever the damage's count.
TEST(LenientLoaderList, StopsAndBounds)
{
    std::wstring text = kHead;
    for (int i = 0; i < 500; ++i)
        text += L"<Launch.Addon><Name>n</Name><Path>p<\\Path>\n";
    size_t received = 0;
    LenientLoaderListReader stopping([&](RecoveredAddon&&) { return ++received < 3; });
    stopping.Take(text);
    EXPECT_TRUE(stopping.Stopped());
    EXPECT_EQ(received, 3u);

    const LoaderListRecovery recovery = ReadLenientLoaderList(text, {});
    EXPECT_EQ(recovery.entries, 500u);
    EXPECT_EQ(recovery.damages.size(), kDamagesKept);
    // Each entry's backslash and its missing end tag, and the document's end tag.
    EXPECT_EQ(recovery.damageCount, 1001u);
}

// A recovery is certain only when a list written anew from it would hold everything the text did; the first
// thing it could not carry is named with its line.
TEST(LenientLoaderList, UncertainWhereARewriteWouldLoseText)
{
    const std::wstring head = kHead;
    const std::wstring end = L"</SimBase.Document>\n";
    const auto entry = [](const std::wstring& fields) {
        return L"  <Launch.Addon>\n" + fields + L"  </Launch.Addon>\n";
    };
    const std::wstring alpha = kAlpha;
    std::wstring manyFields;
    for (int i = 0; i <= 64; ++i)
        manyFields += L"    <Extra>" + std::to_wstring(i) + L"</Extra>\n";
    const struct {
        const char* name;
        std::wstring text;
        std::wstring why; // empty: certain
    } cases[] = {
        {"a processing instruction", head + L"<?xml-stylesheet href=\"a.xsl\"?>\n" + alpha,
         L"line 5 holds a processing instruction, which a rewrite would drop"},
        {"a document type", L"<?xml version=\"1.0\"?>\n<!DOCTYPE SimBase.Document>\n" + alpha,
         L"line 2 holds markup starting with <!, which a rewrite would drop"},
        {"attributes on an entry", head + L"  <Launch.Addon id=\"1\">\n    <Name>Alpha</Name>\n  </Launch.Addon>\n",
         L"<Launch.Addon> on line 5 has attributes, which a rewrite would drop"},
        {"attributes on a field", head + entry(L"    <Path kind=\"relative\">a.dll</Path>\n") + L"<\\Path>",
         L"<Path> on line 6 has attributes, which a rewrite would drop"},
        {"an element inside a field of the document",
         L"<SimBase.Document Type=\"Launch\">\n  <Descr>Launch <b>list</b></Descr>\n" + alpha,
         L"<Descr> on line 2 holds the element <b>, which a rewrite would drop"},
        {"more fields in an entry than are kept", head + entry(manyFields),
         L"the entry on line 5 holds more than 64 fields"},
        {"more fields of the document than are kept", L"<SimBase.Document>\n" + manyFields + alpha,
         L"the list holds more than 64 fields of its own"},
        {"root attributes longer than are kept",
         L"<SimBase.Document Type=\"Launch\" note=\"" + std::wstring(1100, L'x') + L"\">\n" + alpha,
         L"the attributes of <SimBase.Document> on line 1 are longer than 1024 characters"},
        {"root attributes not well-formed", L"<SimBase.Document Type=Launch version=\"1,0\">\n" + alpha,
         L"the attributes of <SimBase.Document> on line 1 are not well-formed"},
        {"a control character in a field", head + entry(L"    <Name>Al\x01pha</Name>\n"),
         L"the text of <Name> on line 6 holds a character XML does not allow"},
        {"a control character by reference", head + entry(L"    <Name>Al&#1;pha</Name>\n"),
         L"the text of <Name> on line 6 holds a character XML does not allow"},
        {"U+FFFF in a field", head + entry(L"    <Name>Al\xFFFFpha</Name>\n"),
         L"the text of <Name> on line 6 holds a character XML does not allow"},
        {"an unpaired surrogate", head + entry(L"    <Name>Al&#xD800;pha</Name>\n") + entry(L"<Name>\xD800</Name>"),
         L"the text of <Name> on line 9 holds a character XML does not allow"},
        {"a second list with other attributes",
         head + alpha + end + L"<SimBase.Document Type=\"Launch\" version=\"2,0\">\n" + entry(L"") + end,
         L"the <SimBase.Document> on line 10 has other attributes than the first"},
        {"an end tag holding more than its name", head + entry(L"    <Path>a.dll</Path junk>\n"),
         L"the end tag </Path> on line 6 holds more than its name"},
        {"a name longer than is kept", head + entry(L"    <" + std::wstring(300, L'N') + L"/>\n"),
         L"a name on line 6 is longer than 256 characters"},
        {"a field longer than is kept", head + entry(L"    <Path>" + std::wstring(70000, L'a') + L"</Path>\n"),
         L"the text of <Path> on line 6 is longer than 64 KiB"},
        {"a field of the document between entries",
         head + alpha + L"  <Disabled>True</Disabled>\n    <Name>Beta</Name>\n  </Launch.Addon>\n",
         L"<Disabled> on line 9 stands between entries, so whose it is cannot be told"},
        {"an entry that lost its start after a Disabled",
         L"<SimBase.Document>\n  <Disabled>True</Disabled>\n    <Name>Alpha</Name>\n  </Launch.Addon>\n",
         L"the entry on line 3 has lost its <Launch.Addon> right after <Disabled>, which may be its own"},
        {"two entries run together",
         head + entry(L"    <Name>Alpha</Name>\n    <Path>a.dll</Path>\n    <Name>Beta</Name>\n"),
         L"the entry on line 5 holds more than one <Name>, as two entries run together would"},
        {"a field whose name XML does not allow", head + entry(L"    <Name>Alpha</Name>\n    <Size×2>1</Size×2>\n"),
         L"<Size×2> on line 7 has a name XML does not allow"},
        {"a field with a namespace prefix", head + entry(L"    <x:Path>a.dll</x:Path>\n"),
         L"<x:Path> on line 6 has a name XML does not allow"},
        // What a rewrite carries whole.
        {"markup with attributes in a path, taken as its text",
         head + entry(L"    <Path>C:\\Users\\<user id=\"1\">\\a.dll</Path>\n"), L""},
        {"an empty field with a space before its slash", head + entry(L"    <CommandLine />\n"), L""},
        {"names in other scripts", head + entry(L"    <Имя>Альфа</Имя>\n    <名前·2>模拟</名前·2>\n"), L""},
        {"a surrogate pair by reference, single quotes in the root",
         L"<SimBase.Document Type='Launch' a='&amp;'>\n" + entry(L"    <Name>&#x1F600;</Name>\n"), L""},
        {"a second declaration and a second list alike", head + alpha + end + head + alpha + end, L""},
    };
    for (const auto& c : cases) {
        const LoaderListRecovery recovery = ReadLenientLoaderList(c.text, {});
        EXPECT_EQ(recovery.certain, c.why.empty()) << c.name;
        EXPECT_EQ(recovery.uncertainWhy, c.why) << c.name;
        EXPECT_EQ(recovery.uncertainLine == 0, c.why.empty()) << c.name;
    }
}
