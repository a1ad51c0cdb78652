#include "checks/formats/LoaderListRewrite.h"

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

struct Reading {
    std::vector<std::vector<std::wstring>> entries;
    std::vector<std::wstring> namesAndPaths; // each entry's known Name and Path, as the checks take them
    LoaderListRecovery recovery;
};

Reading Read(const std::wstring& text)
{
    Reading reading;
    reading.recovery = ReadLenientLoaderList(text, [&](RecoveredAddon&& entry) {
        reading.entries.push_back(Fields(entry.fields));
        reading.namesAndPaths.push_back(entry.addon.name + L"|" + entry.addon.path);
        return true;
    });
    return reading;
}
} // namespace

// Lists damaged as customers' lists are: each is written anew with everything it held, and the new text reads as
// a list without damage holding the same entries and fields, in every kind of line end.
TEST(LoaderListRewrite, DamagedListsWrittenAnew)
{
    const struct {
        const char* name;
        std::wstring text;
        std::wstring rewritten; // empty: only what it reads back as is held
    } cases[] = {
        {"the last entry never closed", kHead + kAlpha + kStart + kBetaFields + kRootEnd, kWhole},
        {"end tags written with a backslash",
         kHead + kAlpha + kStart + L"    <Name>Beta<\\Name>\n    <Path>Modules\\beta.dll<\\Path>\n" + kEnd + kRootEnd,
         kWhole},
        {"an end tag that closes nothing", kHead + kAlpha + kEnd + kBeta + kRootEnd, kWhole},
        {"the document's end tag missing", kHead + kAlpha + kBeta, kWhole},
        {"the document's start tag missing", kDeclaration + kAlpha + kBeta + kRootEnd,
         kDeclaration + kRoot + kAlpha + kBeta + kRootEnd},
        {"neither of the document's tags nor a declaration", kAlpha, kRoot + kAlpha + kRootEnd},
        {"a second list pasted after the first", kHead + kAlpha + kRootEnd + kHead + kBeta + kRootEnd, kWhole},
        {"an entry after the end of the list", kHead + kAlpha + kRootEnd + kBeta, kWhole},
        {"a field never closed",
         kHead + kAlpha + kStart + L"    <Name>Beta\n    <Path>Modules\\beta.dll</Path>\n" + kEnd + kRootEnd,
         kHead + kAlpha + kStart + L"    <Name>Beta\n    </Name>\n    <Path>Modules\\beta.dll</Path>\n" + kEnd +
             kRootEnd},
        {"white space before the declaration", L"\n   " + kHead + kAlpha + kBeta, kWhole},
        {"a declaration inside the list", kDeclaration + kRoot + kDeclaration + kOwnFields + kAlpha + kBeta, kWhole},
        {"placeholder markup left in a path",
         kHead + kStart + L"    <Name>Alpha</Name>\n    <Path>C:\\Users\\<username>\\alpha.dll</Path>\n" + kEnd +
             kRootEnd,
         kHead + kStart + L"    <Name>Alpha</Name>\n    <Path>C:\\Users\\&lt;username&gt;\\alpha.dll</Path>\n" + kEnd +
             kRootEnd},
        {"names in other scripts, & and < in paths, white space inside a field",
         kHead + kStart + L"    <Name>  Модуль «Альфа»  </Name>\n    <Path>D:\\模拟\\插件 & Co.dll</Path>\n" + kEnd +
             kStart + L"    <Name>Zażółć gęślą jaźń</Name>\n    <Path>C:\\a&amp;b\\&lt;c&gt;\\\n  d.dll</Path>\n" +
             L"    <CommandLine/>\n" + kEnd,
         kHead + kStart + L"    <Name>  Модуль «Альфа»  </Name>\n    <Path>D:\\模拟\\插件 &amp; Co.dll</Path>\n" +
             kEnd + kStart + L"    <Name>Zażółć gęślą jaźń</Name>\n" +
             L"    <Path>C:\\a&amp;b\\&lt;c&gt;\\\n  d.dll</Path>\n    <CommandLine></CommandLine>\n" + kEnd +
             kRootEnd},
        {"fields of no known meaning, a CDATA section and an empty entry",
         kHead + kStart + L"    <DLLStartName>start</DLLStartName>\n    <Path><![CDATA[a<b>&c]]></Path>\n" +
             L"    <Vendor>Ünïcode</Vendor>\n" + kEnd + L"  <Launch.Addon/>\n" + kAlpha,
         {}},
    };
    for (const wchar_t* lineEnd : {L"\n", L"\r", L"\r\n"}) {
        for (const auto& c : cases) {
            const std::wstring text = WithLineEnds(c.text, lineEnd);
            const std::string name = c.name + std::string(lineEnd[0] == L'\n' ? " LF" : lineEnd[1] ? " CR LF" : " CR");
            const LoaderListRewrite rewrite = RewriteLoaderList(text);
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
            // The entries the new file is checked against once written are those it reads back as.
            std::vector<std::wstring> given;
            for (const LoaderListAddon& addon : rewrite.addons)
                given.push_back(addon.name + L"|" + addon.path);
            EXPECT_EQ(given, after.namesAndPaths) << name;
        }
    }
}

// A file without a single line end gets Windows' own; the document's own fields a pasted list repeats are written
// once, those it changes are kept.
TEST(LoaderListRewrite, LineEndAndTheDocumentsOwnFields)
{
    const LoaderListRewrite oneLine =
        RewriteLoaderList(L"<SimBase.Document Type=\"Launch\"><Launch.Addon><Name>A</Name></Launch.Addon>");
    ASSERT_TRUE(oneLine.possible);
    EXPECT_EQ(oneLine.text, L"<SimBase.Document Type=\"Launch\">\r\n  <Launch.Addon>\r\n    <Name>A</Name>\r\n"
                            L"  </Launch.Addon>\r\n</SimBase.Document>\r\n");

    const LoaderListRewrite pasted =
        RewriteLoaderList(kHead + kAlpha + kRootEnd + kRoot +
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
        const LoaderListRewrite rewrite = RewriteLoaderList(c.text);
        EXPECT_FALSE(rewrite.possible) << c.name;
        EXPECT_EQ(rewrite.why, c.why) << c.name;
        EXPECT_TRUE(rewrite.text.empty()) << c.name;
    }
}
