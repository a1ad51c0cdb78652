#include "checks/formats/LoaderListDocument.h"

#include "tests/DescribeLoaderListAddon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// One event of an XML reader, as the Windows side feeds them.
struct Event {
    enum Kind { Start, End, Text } kind;
    std::wstring text;
    unsigned line = 0;
};
Event S(const std::wstring& name, unsigned line = 0)
{
    return {Event::Start, name, line};
}
Event E()
{
    return {Event::End, L"", 0};
}
Event T(const std::wstring& text)
{
    return {Event::Text, text, 0};
}
// <name>text</name>
std::vector<Event> Field(const std::wstring& name, const std::wstring& text)
{
    return {S(name), T(text), E()};
}

void Feed(LoaderListBuilder& builder, const std::vector<Event>& events)
{
    for (const Event& event : events) {
        if (event.kind == Event::Start)
            builder.OnStartElement(event.text, event.line);
        else if (event.kind == Event::End)
            builder.OnEndElement();
        else
            builder.OnText(event.text);
    }
}

std::vector<Event> Join(std::initializer_list<std::vector<Event>> parts)
{
    std::vector<Event> events;
    for (const auto& part : parts)
        events.insert(events.end(), part.begin(), part.end());
    return events;
}

} // namespace

TEST(LoaderListBuilder, EventStreams)
{
    const struct {
        const char* name;
        std::vector<Event> events;
        std::wstring root;
        std::vector<std::wstring> addons;
    } cases[] = {
        {"no events", {}, L"", {}},
        {"entries in order, texts trimmed of XML whitespace only",
         Join({{S(L"SimBase.Document", 2), T(L"\n  "), S(L"Descr", 3)},
               Field(L"Name", L"Launch"),
               {E()},
               {S(L"Launch.Addon", 6)},
               Field(L"Name", L" \tFirst add-on\r\n"),
               Field(L"Disabled", L"False"),
               Field(L"ManualLoad", L"False"),
               Field(L"Path", L"Modules\\first.dll"),
               {E()},
               {S(L"Launch.Addon", 12)},
               Field(L"Name", L"\u00A0Second\u00A0"),
               Field(L"Path", L"tool.exe"),
               Field(L"CommandLine", L"  -quiet  "),
               {E(), E()}}),
         L"SimBase.Document",
         {L"6 name[First add-on] path[Modules\\first.dll] disabled[False] manual[False] command-",
          L"12 name[\u00A0Second\u00A0] path[tool.exe] disabled- manual- command[-quiet]"}},
        {"missing children, an empty one and one of whitespace",
         Join({{S(L"SimBase.Document", 1), S(L"Launch.Addon", 2)},
               Field(L"Path", L"a.dll"),
               {E()},
               {S(L"Launch.Addon", 5), S(L"Name"), E()},
               Field(L"Disabled", L" \n "),
               {E()},
               {S(L"Launch.Addon", 9), E(), E()}}),
         L"SimBase.Document",
         {L"2 name- path[a.dll] disabled- manual- command-", L"5 name[] path- disabled[] manual- command-",
          L"9 name- path- disabled- manual- command-"}},
        {"text pieces join; text of nested elements and of the entry itself does not count",
         Join({{S(L"SimBase.Document", 1), S(L"Launch.Addon", 2), T(L"stray"), S(L"Path"), T(L"Modules\\A"), T(L"&"),
                S(L"Sub"), T(L"junk"), S(L"Path"), T(L"deeper"), E(), E(), T(L"B.dll"), E(), E(), E()}}),
         L"SimBase.Document",
         {L"2 name- path[Modules\\A&B.dll] disabled- manual- command-"}},
        {"the first of a repeated child wins, even when empty",
         Join({{S(L"SimBase.Document", 1), S(L"Launch.Addon", 2), S(L"Name"), E()},
               Field(L"Name", L"second"),
               Field(L"Path", L"one.dll"),
               Field(L"Path", L"two.dll"),
               {E(), E()}}),
         L"SimBase.Document",
         {L"2 name[] path[one.dll] disabled- manual- command-"}},
        {"names compare exactly",
         Join({{S(L"SimBase.Document", 1), S(L"Launch.addon", 2)},
               Field(L"Name", L"x"),
               {E()},
               {S(L"Launch.Addon", 5)},
               Field(L"name", L"lower"),
               Field(L"PATH", L"upper"),
               Field(L"Path ", L"spaced"),
               {E(), E()}}),
         L"SimBase.Document",
         {L"5 name- path- disabled- manual- command-"}},
        {"entries deeper than the root's children are not entries",
         Join({{S(L"SimBase.Document", 1), S(L"Group", 2), S(L"Launch.Addon", 3)},
               Field(L"Name", L"deep"),
               {E(), E(), S(L"Launch.Addon", 6), S(L"Launch.Addon", 7)},
               Field(L"Name", L"inner"),
               {E()},
               Field(L"Name", L"outer"),
               {E(), E()}}),
         L"SimBase.Document",
         {L"6 name[outer] path- disabled- manual- command-"}},
        {"elements outside the root are not entries",
         Join({{S(L"SimBase.Document", 1), E(), S(L"Launch.Addon", 2)},
               Field(L"Name", L"after"),
               {E(), S(L"SimBase.Document", 5), S(L"Launch.Addon", 6)},
               Field(L"Name", L"second root"),
               {E(), E()}}),
         L"SimBase.Document",
         {}},
        {"an entry as the root is no entry",
         Join({{S(L"Launch.Addon", 1)}, Field(L"Name", L"x"), {E()}}),
         L"Launch.Addon",
         {}},
        {"another root is reported as written, and its entries still read",
         Join({{S(L"SimBase.document", 1), S(L"Launch.Addon", 2)}, Field(L"Path", L"a.dll"), {E(), E()}}),
         L"SimBase.document",
         {L"2 name- path[a.dll] disabled- manual- command-"}},
        {"ends with nothing open are ignored",
         Join({{E(), E(), S(L"SimBase.Document", 1), S(L"Launch.Addon", 2), E(), E(), E(), E()}}),
         L"SimBase.Document",
         {L"2 name- path- disabled- manual- command-"}},
        {"an entry still open at the end is dropped",
         Join({{S(L"SimBase.Document", 1), S(L"Launch.Addon", 2)}, Field(L"Name", L"open")}),
         L"SimBase.Document",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoaderListBuilder builder;
        Feed(builder, c.events);
        const LoaderListDocument document = builder.Finish();
        EXPECT_TRUE(document.wellFormed);
        EXPECT_EQ(document.errorCode, 0);
        EXPECT_EQ(document.rootElement, c.root);
        EXPECT_EQ(Describe(document.addons), c.addons);
    }
}

TEST(LoaderListBuilder, FaultKeepsTheEntriesClosedBeforeIt)
{
    LoaderListBuilder builder;
    Feed(builder, Join({{S(L"SimBase.Document", 2), S(L"Launch.Addon", 3)},
                        Field(L"Name", L"whole"),
                        {E(), S(L"Launch.Addon", 7)},
                        Field(L"Name", L"cut"),
                        {S(L"Path"), T(L"Modules\\")}}));
    EXPECT_FALSE(builder.RootElementClosed());
    const LoaderListDocument document = builder.Fail(static_cast<long>(0xC00CEE3BL), 9, 38);
    EXPECT_FALSE(document.wellFormed);
    EXPECT_EQ(static_cast<unsigned long>(document.errorCode), 0xC00CEE3BUL);
    EXPECT_EQ(document.errorLine, 9u);
    EXPECT_EQ(document.errorColumn, 38u);
    EXPECT_EQ(document.rootElement, L"SimBase.Document");
    EXPECT_EQ(Describe(document.addons), std::vector<std::wstring>{L"3 name[whole] path- disabled- manual- command-"});
}

// What tells a reader's end of input inside the root from the end of a whole document.
TEST(LoaderListBuilder, RootElementClosed)
{
    const struct {
        const char* name;
        std::vector<Event> events;
        bool closed;
    } cases[] = {
        {"nothing", {}, false},
        {"root open", {S(L"SimBase.Document", 1), S(L"Launch.Addon", 2), E()}, false},
        {"root closed", {S(L"SimBase.Document", 1), S(L"Launch.Addon", 2), E(), E()}, true},
        {"stray end first", {E(), S(L"SimBase.Document", 1)}, false},
        {"a second top-level element open", {S(L"SimBase.Document", 1), E(), S(L"Other", 2)}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoaderListBuilder builder;
        Feed(builder, c.events);
        EXPECT_EQ(builder.RootElementClosed(), c.closed);
    }
}

// With a receiver each entry leaves the builder as it closes; an answer of false ends the read there, and
// what came after (entries, or a fault the reader met) leaves the document as it was at the stop.
TEST(LoaderListBuilder, ReceiverTakesEntriesAsTheyClose)
{
    const std::vector<Event> threeEntries = Join({{S(L"SimBase.Document", 1), S(L"Launch.Addon", 2)},
                                                  Field(L"Name", L"first"),
                                                  {E(), S(L"Launch.Addon", 5)},
                                                  Field(L"Path", L"second.dll"),
                                                  {E(), S(L"Launch.Addon", 8)},
                                                  Field(L"Name", L"third"),
                                                  {E(), S(L"Launch.Addon", 11)},
                                                  Field(L"Name", L"still open")});
    const std::wstring first = L"2 name[first] path- disabled- manual- command-";
    const std::wstring second = L"5 name- path[second.dll] disabled- manual- command-";
    const std::wstring third = L"8 name[third] path- disabled- manual- command-";
    const struct {
        const char* name;
        size_t answerFalseAt; // 1-based; 0 answers true throughout
        bool readerFails;
        std::vector<std::wstring> received;
        bool stopped;
    } cases[] = {
        {"every closed entry, in order", 0, false, {first, second, third}, false},
        {"a fault after the last entry", 0, true, {first, second, third}, false},
        {"stopped at the second: nothing after it arrives", 2, false, {first, second}, true},
        {"stopped at the first, and the fault met later is not the document's", 1, true, {first}, true},
        {"stopped at the last closed entry", 3, false, {first, second, third}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::wstring> received;
        LoaderListBuilder builder([&](LoaderListAddon&& addon) {
            received.push_back(Describe(addon));
            return received.size() != c.answerFalseAt;
        });
        Feed(builder, threeEntries);
        EXPECT_EQ(builder.Stopped(), c.stopped);
        const LoaderListDocument document =
            c.readerFails ? builder.Fail(static_cast<long>(0xC00CEE01L), 12, 5) : builder.Finish();
        EXPECT_EQ(received, c.received);
        EXPECT_TRUE(document.addons.empty());
        EXPECT_EQ(document.stopped, c.stopped);
        EXPECT_EQ(document.wellFormed, c.stopped || !c.readerFails);
        EXPECT_EQ(document.errorCode != 0, !c.stopped && c.readerFails);
        EXPECT_EQ(document.rootElement, L"SimBase.Document");
    }

    // An empty receiver is no receiver: the entries stay in the document.
    LoaderListBuilder keeping{LoaderListAddonSink()};
    Feed(keeping, threeEntries);
    const LoaderListDocument document = keeping.Finish();
    EXPECT_FALSE(document.stopped);
    EXPECT_EQ(Describe(document.addons), (std::vector<std::wstring>{first, second, third}));
}
