#include "checks/formats/LoaderListRewrite.h"

#include "checks/formats/FieldSpanText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
const std::wstring kDeclaration = L"<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\n";
const std::wstring kRoot = L"<SimBase.Document Type=\"Launch\" version=\"1,0\">\n";
const std::wstring kOwnFields = L"  <Descr>Launch</Descr>\n"
                                L"  <Filename>dll.xml</Filename>\n"
                                L"  <Disabled>False</Disabled>\n";
const std::wstring kHead = kDeclaration + kRoot + kOwnFields;
const std::wstring kAlphaFields = L"    <Name>Alpha</Name>\n"
                                  L"    <Disabled>False</Disabled>\n"
                                  L"    <Path>Modules\\alpha.dll</Path>\n";
const std::wstring kBetaFields = L"    <Name>Beta</Name>\n"
                                 L"    <Path>Modules\\beta.dll</Path>\n";
const std::wstring kStart = L"  <Launch.Addon>\n";
const std::wstring kEnd = L"  </Launch.Addon>\n";
const std::wstring kAlpha = kStart + kAlphaFields + kEnd;
const std::wstring kBeta = kStart + kBetaFields + kEnd;
const std::wstring kRootEnd = L"</SimBase.Document>\n";
// The list both entries are in, well-formed.
const std::wstring kWhole = kHead + kAlpha + kBeta + kRootEnd;

std::wstring WithLineEnds(const std::wstring& text, const std::wstring& lineEnd)
{
    std::wstring out;
    for (const wchar_t c : text)
        out += c == L'\n' ? lineEnd : std::wstring(1, c);
    return out;
}

std::vector<std::wstring> Fields(const std::vector<LoaderListField>& fields)
{
    std::vector<std::wstring> text;
    for (const LoaderListField& field : fields)
        text.push_back(field.element + L"=" + field.text);
    return text;
}

// A field as "entry element=text", the entry counted from 1 and 0 for the document's own fields.
std::wstring FieldOf(size_t entry, const std::wstring& element, const std::wstring& text)
{
    return std::to_wstring(entry) + L" " + element + L"=" + text;
}

struct Reading {
    std::vector<std::vector<std::wstring>> entries;
    std::vector<std::wstring> namesAndPaths; // each entry's known Name and Path, as the checks take them
    LoaderListRecovery recovery;
    std::vector<std::wstring> fields; // every field, the document's own first, as FieldOf gives it
};

Reading Read(const std::wstring& text)
{
    Reading reading;
    reading.recovery = ReadLenientLoaderList(text, [&](RecoveredAddon&& entry) {
        reading.entries.push_back(Fields(entry.fields));
        reading.namesAndPaths.push_back(entry.addon.name + L"|" + entry.addon.path);
        for (const LoaderListField& field : entry.fields)
            reading.fields.push_back(FieldOf(reading.entries.size(), field.element, field.text));
        return true;
    });
    std::vector<std::wstring> own;
    for (const LoaderListField& field : reading.recovery.documentFields)
        own.push_back(FieldOf(0, field.element, field.text));
    reading.fields.insert(reading.fields.begin(), own.begin(), own.end());
    return reading;
}

LoaderListRewrite Rewrite(const std::wstring& text)
{
    return RewriteLoaderList(text, L"Windows-1252");
}

// Each field of the new text as the rewrite places it in the old text: the text of the span it reports, read by
// FieldSpanText. The repair holds the new file to these spans, so they must stand where the fields were written.
std::vector<std::wstring> FieldsAtReportedSpans(const std::wstring& text, const LoaderListRewrite& rewrite)
{
    std::vector<std::wstring> fields;
    for (const RewrittenField& field : rewrite.fields) {
        if (field.textBegin > field.textEnd || field.textEnd > text.size()) {
            fields.push_back(L"span out of the text: " + field.element);
            continue;
        }
        fields.push_back(
            FieldOf(field.entry, field.element,
                    FieldSpanText(std::wstring_view(text).substr(field.textBegin, field.textEnd - field.textBegin))));
    }
    return fields;
}

std::vector<std::wstring> Joined(std::initializer_list<std::vector<std::wstring>> parts)
{
    std::vector<std::wstring> all;
    for (const std::vector<std::wstring>& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The fields of kOwnFields, kAlphaFields and kBetaFields as a reader gives them, written out by hand.
const std::vector<std::wstring> kOwnFieldsRead = {L"0 Descr=Launch", L"0 Filename=dll.xml", L"0 Disabled=False"};

std::vector<std::wstring> AlphaFieldsRead(int entry)
{
    const std::wstring n = std::to_wstring(entry) + L" ";
    return {n + L"Name=Alpha", n + L"Disabled=False", n + L"Path=Modules\\alpha.dll"};
}

std::vector<std::wstring> BetaFieldsRead(int entry)
{
    const std::wstring n = std::to_wstring(entry) + L" ";
    return {n + L"Name=Beta", n + L"Path=Modules\\beta.dll"};
}

const std::vector<std::wstring> kWholeFieldsRead = Joined({kOwnFieldsRead, AlphaFieldsRead(1), BetaFieldsRead(2)});
} // namespace

// Lists damaged as customers' lists are: each is written anew with everything it held, and the new text reads as
// a list without damage holding the same entries and fields, in every kind of line end.
TEST(LoaderListRewrite, DamagedListsWrittenAnew)
{
    const struct {
        const char* name;
        std::wstring text;
        std::wstring rewritten; // empty: only what it reads back as is held
        // Every field the old text holds, each with the text between its tags as an XML reader gives it, in the
        // order the new text is to hold them (the document's own first, one of each exact repeat).
        std::vector<std::wstring> fields;
    } cases[] = {
        {"the last entry never closed", kHead + kAlpha + kStart + kBetaFields + kRootEnd, kWhole, kWholeFieldsRead},
        {"end tags written with a backslash",
         kHead + kAlpha + kStart + L"    <Name>Beta<\\Name>\n    <Path>Modules\\beta.dll<\\Path>\n" + kEnd + kRootEnd,
         kWhole, kWholeFieldsRead},
        {"an end tag that closes nothing", kHead + kAlpha + kEnd + kBeta + kRootEnd, kWhole, kWholeFieldsRead},
        {"the document's end tag missing", kHead + kAlpha + kBeta, kWhole, kWholeFieldsRead},
        {"the document's start tag missing", kDeclaration + kAlpha + kBeta + kRootEnd,
         kDeclaration + kRoot + kAlpha + kBeta + kRootEnd, Joined({AlphaFieldsRead(1), BetaFieldsRead(2)})},
        {"neither of the document's tags nor a declaration", kAlpha, kRoot + kAlpha + kRootEnd, AlphaFieldsRead(1)},
        {"a second list pasted after the first", kHead + kAlpha + kRootEnd + kHead + kBeta + kRootEnd, kWhole,
         kWholeFieldsRead},
        {"an entry after the end of the list", kHead + kAlpha + kRootEnd + kBeta, kWhole, kWholeFieldsRead},
        {"a field never closed",
         kHead + kAlpha + kStart + L"    <Name>Beta\n    <Path>Modules\\beta.dll</Path>\n" + kEnd + kRootEnd,
         kHead + kAlpha + kStart + L"    <Name>Beta\n    </Name>\n    <Path>Modules\\beta.dll</Path>\n" + kEnd +
             kRootEnd,
         Joined({kOwnFieldsRead, AlphaFieldsRead(1), {L"2 Name=Beta\n    ", L"2 Path=Modules\\beta.dll"}})},
        {"white space before the declaration", L"\n   " + kHead + kAlpha + kBeta, kWhole, kWholeFieldsRead},
        {"a declaration inside the list", kDeclaration + kRoot + kDeclaration + kOwnFields + kAlpha + kBeta, kWhole,
         kWholeFieldsRead},
        {"placeholder markup left in a path",
         kHead + kStart + L"    <Name>Alpha</Name>\n    <Path>C:\\Users\\<username>\\alpha.dll</Path>\n" + kEnd +
             kRootEnd,
         kHead + kStart + L"    <Name>Alpha</Name>\n    <Path>C:\\Users\\&lt;username&gt;\\alpha.dll</Path>\n" + kEnd +
             kRootEnd,
         Joined({kOwnFieldsRead, {L"1 Name=Alpha", L"1 Path=C:\\Users\\<username>\\alpha.dll"}})},
        {"names in other scripts, & and < in paths, white space inside a field",
         kHead + kStart + L"    <Name>  Модуль «Альфа»  </Name>\n    <Path>D:\\模拟\\插件 & Co.dll</Path>\n" + kEnd +
             kStart + L"    <Name>Zażółć gęślą jaźń</Name>\n    <Path>C:\\a&amp;b\\&lt;c&gt;\\\n  d.dll</Path>\n" +
             L"    <CommandLine/>\n" + kEnd,
         kHead + kStart + L"    <Name>  Модуль «Альфа»  </Name>\n    <Path>D:\\模拟\\插件 &amp; Co.dll</Path>\n" +
             kEnd + kStart + L"    <Name>Zażółć gęślą jaźń</Name>\n" +
             L"    <Path>C:\\a&amp;b\\&lt;c&gt;\\\n  d.dll</Path>\n    <CommandLine></CommandLine>\n" + kEnd +
             kRootEnd,
         Joined({kOwnFieldsRead,
                 {L"1 Name=  Модуль «Альфа»  ", L"1 Path=D:\\模拟\\插件 & Co.dll", L"2 Name=Zażółć gęślą jaźń",
                  L"2 Path=C:\\a&b\\<c>\\\n  d.dll", L"2 CommandLine="}})},
        {"fields of no known meaning, a CDATA section and an empty entry",
         kHead + kStart + L"    <DLLStartName>start</DLLStartName>\n    <Path><![CDATA[a<b>&c]]></Path>\n" +
             L"    <Vendor>Ünïcode</Vendor>\n" + kEnd + L"  <Launch.Addon/>\n" + kAlpha,
         {},
         Joined(
             {kOwnFieldsRead, {L"1 DLLStartName=start", L"1 Path=a<b>&c", L"1 Vendor=Ünïcode"}, AlphaFieldsRead(3)})},
    };
    for (const wchar_t* lineEnd : {L"\n", L"\r", L"\r\n"}) {
        for (const auto& c : cases) {
            const std::wstring text = WithLineEnds(c.text, lineEnd);
            const std::string name = c.name + std::string(lineEnd[0] == L'\n' ? " LF" : lineEnd[1] ? " CR LF" : " CR");
            const LoaderListRewrite rewrite = Rewrite(text);
            ASSERT_TRUE(rewrite.possible) << name << ": " << testing::PrintToString(rewrite.why);
            EXPECT_TRUE(rewrite.why.empty()) << name;
            if (!c.rewritten.empty()) {
                EXPECT_EQ(rewrite.text, WithLineEnds(c.rewritten, lineEnd)) << name;
            }

            const Reading before = Read(text);
            const Reading after = Read(rewrite.text);
            EXPECT_EQ(after.recovery.damageCount, 0u) << name;
            EXPECT_TRUE(after.recovery.certain) << name;
            EXPECT_EQ(after.entries, before.entries) << name;
            EXPECT_EQ(rewrite.entries, before.entries.size()) << name;
            EXPECT_TRUE(rewrite.text.ends_with(lineEnd)) << name;
            // Every field holds exactly the text between its tags in the old text, and the rewrite reports the
            // spans it stands in there.
            EXPECT_EQ(after.fields, c.fields) << name;
            EXPECT_EQ(FieldsAtReportedSpans(text, rewrite), c.fields) << name;
        }
    }
}

// A file without a single line end gets Windows' own; the document's own fields a pasted list repeats are written
// once, those it changes are kept.
TEST(LoaderListRewrite, LineEndAndTheDocumentsOwnFields)
{
    const LoaderListRewrite oneLine =
        Rewrite(L"<SimBase.Document Type=\"Launch\"><Launch.Addon><Name>A</Name></Launch.Addon>");
    ASSERT_TRUE(oneLine.possible);
    EXPECT_EQ(oneLine.text, L"<SimBase.Document Type=\"Launch\">\r\n  <Launch.Addon>\r\n    <Name>A</Name>\r\n"
                            L"  </Launch.Addon>\r\n</SimBase.Document>\r\n");

    const LoaderListRewrite pasted =
        Rewrite(kHead + kAlpha + kRootEnd + kRoot +
                          L"  <Descr>Launch</Descr>\n  <Filename>exe.xml</Filename>\n" + kBeta + kRootEnd);
    ASSERT_TRUE(pasted.possible) << testing::PrintToString(pasted.why);
    EXPECT_EQ(pasted.text, kHead + L"  <Filename>exe.xml</Filename>\n" + kAlpha + kBeta + kRootEnd);
}

// What cannot be written anew whole is not, and says why; nor is a list without damage or without an entry.
TEST(LoaderListRewrite, RefusedWithItsReason)
{
    const struct {
        const char* name;
        std::wstring text;
        std::wstring why;
    } cases[] = {
        {"a comment", kHead + L"  <!-- Alpha, added by its installer -->\n" + kAlpha + kBeta,
         L"line 6 holds a comment, which a rewrite would drop"},
        {"an attribute on an entry", kHead + L"  <Launch.Addon Name=\"Alpha\">\n" + kAlphaFields + kEnd + kBeta,
         L"<Launch.Addon> on line 6 has attributes, which a rewrite would drop"},
        {"an element inside a field", kDeclaration + kRoot + L"  <Descr>Launch <i>list</i></Descr>\n" + kAlpha,
         L"<Descr> on line 3 holds the element <i>, which a rewrite would drop"},
        {"a control character", kHead + kStart + L"    <Name>Al\x1Bpha</Name>\n" + kEnd,
         L"the text of <Name> on line 7 holds a character XML does not allow"},
        {"text of no loader list", L"dll.xml\n" + kHead + kAlpha + kRootEnd,
         L"line 1 holds \"dll.xml\", which is no part of a loader list"},
        {"no damage", kWhole, L"the lenient reading finds no damage to mend"},
        {"no entry", kHead, L"no entry could be recovered"},
    };
    for (const auto& c : cases) {
        const LoaderListRewrite rewrite = Rewrite(c.text);
        EXPECT_FALSE(rewrite.possible) << c.name;
        EXPECT_EQ(rewrite.why, c.why) << c.name;
        EXPECT_TRUE(rewrite.text.empty()) << c.name;
    }
}

// A '<' in a field's text, or an end tag that closes nothing there, is text the customer wrote: kept exactly when the
// field is closed by its own end tag after it, and the list refused where its text cannot be told from markup.
TEST(LoaderListRewrite, TextThatLooksLikeMarkupIsKeptOrRefused)
{
    const struct {
        const char* name;
        std::wstring path;     // what stands between <Path> and the entry's end
        std::wstring expected; // the Path's text in the new list; empty: refused
        std::wstring why;
    } cases[] = {
        {"a backslash before a file name", L"C:\\Program Files\\Fenix\\deps<\\FenixBootstrapper.exe</Path>",
         L"C:\\Program Files\\Fenix\\deps<\\FenixBootstrapper.exe", {}},
        {"a backslash written as an end tag", L"Modules<\\fenix.dll</Path>", L"Modules<\\fenix.dll", {}},
        {"a slash written as an end tag", L"Modules</fenix.dll</Path>", L"Modules</fenix.dll", {}},
        {"a '<' before a name", L"a<b.dll</Path>", L"a<b.dll", {}},
        {"an end tag of another element", L"x</Pth>y</Path>", L"x</Pth>y", {}},
        {"a reference inside text kept", L"a&amp;<b.dll&#x0000000041;</Path>", L"a&<b.dllA", {}},
        {"a character reference to CR and a line end", L"a&#13;b\nc</Path>", L"a\rb\nc", {}},
        {"a misspelt end tag", L"Modules\\fenix.dll</Pth>\n",
         {},
         L"<Path> on line 8 holds text starting with < and is never closed, so where its text ends cannot be told"},
        {"an end tag with a stray &", L"Modules\\fenix.dll</&Path>\n",
         {},
         L"<Path> on line 8 holds text starting with < and is never closed, so where its text ends cannot be told"},
        {"an end tag with two slashes", L"Modules\\fenix.dll<//Path>\n",
         {},
         L"<Path> on line 8 holds text starting with < and is never closed, so where its text ends cannot be told"},
        {"a start tag written twice", L"<Path>Modules\\fenix.dll</Path>\n",
         {},
         L"<Path> on line 8 is opened again on line 8 before it is closed, so which text is its own cannot be told"},
    };
    for (const auto& c : cases) {
        const std::wstring text = kHead + kStart + L"    <Name>Fenix</Name>\n    <Path>" + c.path + L"\n" + kEnd + kAlpha;
        const LoaderListRewrite rewrite = Rewrite(text);
        if (c.expected.empty()) {
            EXPECT_FALSE(rewrite.possible) << c.name;
            EXPECT_EQ(rewrite.why, c.why) << c.name;
            continue;
        }
        ASSERT_TRUE(rewrite.possible) << c.name << ": " << testing::PrintToString(rewrite.why);
        const std::vector<std::wstring> fields =
            Joined({kOwnFieldsRead, {L"1 Name=Fenix", L"1 Path=" + c.expected}, AlphaFieldsRead(2)});
        EXPECT_EQ(Read(rewrite.text).fields, fields) << c.name;
        EXPECT_EQ(FieldsAtReportedSpans(text, rewrite), fields) << c.name;
    }

    // The start of a field's tag cut short by another tag cannot be told apart.
    const LoaderListRewrite cut = Rewrite(kHead + kStart + L"    <Pa<th>Modules\\fenix.dll</Path>\n" + kEnd);
    EXPECT_FALSE(cut.possible);
    EXPECT_EQ(cut.why, L"the tag <Pa on line 7 has no '>', so where it ends cannot be told");

    // A field of the document's own holding an end tag of another element keeps it too.
    const std::wstring own = kDeclaration + kRoot + L"  <Descr>Launch</Foo>list</Descr>\n" + kAlpha;
    const LoaderListRewrite ownRewrite = Rewrite(own);
    ASSERT_TRUE(ownRewrite.possible) << testing::PrintToString(ownRewrite.why);
    const std::vector<std::wstring> ownFields = Joined({{L"0 Descr=Launch</Foo>list"}, AlphaFieldsRead(1)});
    EXPECT_EQ(Read(ownRewrite.text).fields, ownFields);
    EXPECT_EQ(FieldsAtReportedSpans(own, ownRewrite), ownFields);
}

// The new text's declaration names the encoding its bytes will be in: kept where true, corrected where not, added
// where Windows-1252 text beyond ASCII would otherwise be read as UTF-8.
TEST(LoaderListRewrite, DeclarationNamesTheEncoding)
{
    const std::wstring body = kRoot + kStart + L"    <Name>Caf\u00e9</Name>\n" + kEnd;
    const std::wstring ascii = kRoot + kAlpha;
    const struct {
        const char* name;
        std::wstring text;
        const wchar_t* encoding;
        std::wstring declaration; // the new text's first line; empty: none
        std::wstring change;
    } cases[] = {
        {"Windows-1252 kept", kDeclaration + body, L"Windows-1252", L"<?xml version=\"1.0\" encoding=\"Windows-1252\"?>",
         {}},
        {"none in Windows-1252 text", body, L"Windows-1252", L"<?xml version=\"1.0\" encoding=\"Windows-1252\"?>",
         L"an XML declaration naming its encoding, Windows-1252, was added"},
        {"none in ASCII text", ascii, L"Windows-1252", {}, {}},
        {"none in UTF-8 text", body, L"UTF-8", {}, {}},
        {"UTF-16 named for 8-bit text", L"<?xml version='1.0' encoding='UTF-16'?>\n" + body, L"Windows-1252",
         L"<?xml version='1.0' encoding='Windows-1252'?>",
         L"its declaration named the encoding UTF-16 and now names Windows-1252"},
        {"Windows-1252 named for UTF-16 text", kDeclaration + body, L"UTF-16",
         L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>",
         L"its declaration named the encoding Windows-1252 and now names UTF-16"},
        {"UTF-16 named for ASCII 8-bit text", L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" + ascii,
         L"Windows-1252", L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
         L"its declaration named the encoding UTF-16 and now names UTF-8"},
        {"no encoding named for Windows-1252 text", L"<?xml version=\"1.0\" standalone=\"yes\"?>\n" + body,
         L"Windows-1252", L"<?xml version=\"1.0\" encoding=\"Windows-1252\" standalone=\"yes\"?>",
         L"its declaration now names its encoding, Windows-1252"},
    };
    for (const auto& c : cases) {
        const LoaderListRewrite rewrite = RewriteLoaderList(c.text, c.encoding);
        ASSERT_TRUE(rewrite.possible) << c.name << ": " << testing::PrintToString(rewrite.why);
        const std::wstring first = rewrite.text.substr(0, rewrite.text.find(L'\n'));
        EXPECT_EQ(first, c.declaration.empty() ? std::wstring(L"<SimBase.Document Type=\"Launch\" version=\"1,0\">")
                                               : c.declaration)
            << c.name;
        EXPECT_EQ(rewrite.declarationChange, c.change) << c.name;
    }
}

// Entries of nothing but empty fields grow the most when written anew: past the bound the rewrite stops and is
// refused, and a list longer than any rewrite may hold is refused before it is read.
TEST(LoaderListRewrite, RefusedPastItsMemoryBound)
{
    std::wstring emptyFields = L"<Launch.Addon>";
    for (size_t i = 0; i < kRecoveredFieldsKept; ++i)
        emptyFields += L"<a/>";
    std::wstring openTags;
    for (int i = 0; i < 200; ++i)
        openTags += emptyFields;
    const LoaderListRewrite grown = Rewrite(openTags);
    EXPECT_FALSE(grown.possible);
    EXPECT_EQ(grown.why, L"written anew it would need more than 4 times the memory of the list itself");

    const LoaderListRewrite huge = Rewrite(std::wstring(kLongestRewrittenList + 1, L' '));
    EXPECT_FALSE(huge.possible);
    EXPECT_EQ(huge.why, L"it is longer than 16 Mi characters, more than a rewrite may hold in memory");
    EXPECT_EQ(huge.recovery.characters, 0u);
}
