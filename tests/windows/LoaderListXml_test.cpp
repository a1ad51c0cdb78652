#include "tests/windows/WineFixture.h"
#include "checks/formats/XmlErrorWords.h"
#include "probes/loaderlists/LoaderListXml_win.h"
#include "probes/SystemProbes.h"
#include "probes/loaderlists/XmlLiteFaultGuard_win.h"

#include "tests/DescribeLoaderListAddon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
const std::string kDeclaration1252 = "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\r\n";
const std::string kRootStart = "<SimBase.Document Type=\"Launch\" version=\"1,0\">\r\n";

std::wstring WriteList(const std::wstring& name, const std::string& bytes)
{
    const std::wstring path = testfix::MakeScratchFolder(L"loaderlist") + L"\\" + name;
    testfix::WriteBytes(path, bytes);
    return path;
}

LoaderListDocument Read(const std::wstring& path, const LoaderListAddonSink& onAddon = {})
{
    std::wstring readError;
    LoaderListDocument document = ReadLoaderListXml(path, readError, onAddon);
    EXPECT_EQ(readError, L"");
    return document;
}

std::string Utf8Of(const std::wstring& text)
{
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size())
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (code < 0x80) {
            bytes += static_cast<char>(code);
            continue;
        }
        const int continuations = code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
        const unsigned leads[] = {0xC0, 0xE0, 0xF0};
        bytes += static_cast<char>(leads[continuations - 1] | (code >> (6 * continuations)));
        for (int shift = 6 * (continuations - 1); shift >= 0; shift -= 6)
            bytes += static_cast<char>(0x80 | ((code >> shift) & 0x3F));
    }
    return bytes;
}

std::string Utf16LittleEndianOf(const std::wstring& text)
{
    std::string bytes;
    for (const wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

std::string Utf16BigEndianOf(const std::wstring& text)
{
    std::string bytes;
    for (const wchar_t c : text) {
        bytes += static_cast<char>(c >> 8);
        bytes += static_cast<char>(c & 0xFF);
    }
    return bytes;
}

// The ways a list's bytes can come: a byte-order mark, and the text as its encoding writes it.
struct ListEncoding {
    const char* name;
    std::string mark;
    std::string (*encode)(const std::wstring&);
    size_t unit; // bytes of one UTF-16 unit's worth of ASCII
};
const ListEncoding kWindows1252 = {"Windows-1252", "", testfix::Narrow, 1};
const ListEncoding kUtf8AfterMark = {"UTF-8 after a byte-order mark", "\xEF\xBB\xBF", Utf8Of, 1};
const ListEncoding kUtf8Declared = {"UTF-8 declared", "", Utf8Of, 1};
const ListEncoding kUtf16AfterMark = {"UTF-16 after a byte-order mark", "\xFF\xFE", Utf16LittleEndianOf, 2};
const ListEncoding kUtf16BigEndian = {"UTF-16 big-endian, no mark", "", Utf16BigEndianOf, 2};

// head, then a comment padded so that what follows it starts `before` bytes ahead of the first block's end.
std::string PaddedToBlockEnd(const ListEncoding& encoding, const std::wstring& head, size_t before,
                             const std::wstring& rest)
{
    const size_t fixedBytes = encoding.mark.size() + encoding.encode(head + L"<!---->").size();
    const size_t padBytes = kLoaderListBlockSize - before - fixedBytes;
    EXPECT_EQ(padBytes % encoding.unit, 0u);
    return encoding.mark +
           encoding.encode(head + L"<!--" + std::wstring(padBytes / encoding.unit, L'x') + L"-->" + rest);
}

// unit repeated up to `length` characters, the last copy cut short.
std::string Repeated(const std::string& unit, size_t length)
{
    std::string text;
    text.reserve(length + unit.size());
    while (text.size() < length)
        text += unit;
    text.resize(length);
    return text;
}

// Where the character after an ASCII text stands, as XmlLite counts: CR LF, CR and LF each end a line.
struct Place {
    unsigned line = 1;
    unsigned column = 1;
};
Place PlaceAfter(const std::string& text)
{
    Place place;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
            ++place.line;
            place.column = 1;
        } else if (text[i] != '\r') {
            ++place.column;
        }
    }
    return place;
}

// Each entry as its line and name.
std::vector<std::wstring> LinesAndNames(const std::vector<LoaderListAddon>& addons)
{
    std::vector<std::wstring> entries;
    for (const auto& addon : addons)
        entries.push_back(std::to_wstring(addon.line) + L" " + addon.name);
    return entries;
}

// Stands for a fault of XmlLite's own: a write through a null pointer, the first time after it is armed.
bool g_faultArmed = false;
int* volatile g_nowhere = nullptr;
void FaultWhenArmed()
{
    if (g_faultArmed) {
        g_faultArmed = false;
        *g_nowhere = 1;
    }
}

} // namespace

// Lists as the simulators and add-on installers write them: Windows-1252 with accented names.
TEST(LoaderListXml, WellFormedListsIn1252)
{
    const struct {
        const wchar_t* file;
        std::string bytes;
        std::vector<std::wstring> addons;
    } cases[] = {
        {L"dll.xml",
         kDeclaration1252 + kRootStart +
             "  <Descr>Launch</Descr>\r\n"
             "  <Filename>dll.xml</Filename>\r\n"
             "  <Disabled>False</Disabled>\r\n"
             "  <Launch.ManualLoad>False</Launch.ManualLoad>\r\n"
             "  <Launch.Addon>\r\n"
             "    <Name>Caf\xE9 M\xFCller \x80 Tools</Name>\r\n"
             "    <Disabled>False</Disabled>\r\n"
             "    <ManualLoad>False</ManualLoad>\r\n"
             "    <Path>Modules\\Caf\xE9\\addon.dll</Path>\r\n"
             "  </Launch.Addon>\r\n"
             "  <Launch.Addon>\r\n"
             "    <Name>Second</Name>\r\n"
             "    <Disabled>True</Disabled>\r\n"
             "    <Path>Modules\\second.dll</Path>\r\n"
             "  </Launch.Addon>\r\n"
             "</SimBase.Document>\r\n",
         {L"7 name[Caf\u00E9 M\u00FCller \u20AC Tools] path[Modules\\Caf\u00E9\\addon.dll] disabled[False] "
          L"manual[False] command-",
          L"13 name[Second] path[Modules\\second.dll] disabled[True] manual- command-"}},
        {L"exe.xml",
         kDeclaration1252 + kRootStart +
             "  <Descr>Launch</Descr>\r\n"
             "  <Filename>exe.xml</Filename>\r\n"
             "  <!-- added by an installer -->\r\n"
             "  <Launch.Addon>\r\n"
             "    <Name>\xC9"
             "diteur de vol</Name>\r\n"
             "    <Disabled>False</Disabled>\r\n"
             "    <Path>C:\\Program Files (x86)\\Outil\\outil.exe</Path>\r\n"
             "    <CommandLine>-fs \"C:\\Vols \xE0 faire\"</CommandLine>\r\n"
             "  </Launch.Addon>\r\n"
             "</SimBase.Document>",
         {L"6 name[\u00C9diteur de vol] path[C:\\Program Files (x86)\\Outil\\outil.exe] disabled[False] manual- "
          L"command[-fs \"C:\\Vols \u00E0 faire\"]"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testfix::Narrow(c.file));
        const LoaderListDocument document = Read(WriteList(c.file, c.bytes));
        EXPECT_TRUE(document.wellFormed);
        EXPECT_EQ(document.errorCode, 0);
        EXPECT_EQ(document.rootElement, L"SimBase.Document");
        EXPECT_EQ(Describe(document.addons), c.addons);
    }
}

// Every encoding and layout that editors and installers leave a list in reads the same.
TEST(LoaderListXml, OtherEncodingsGiveTheSameText)
{
    const std::string body = "<SimBase.Document><Launch.Addon><Name>Caf";
    const std::string end = "</Name></Launch.Addon></SimBase.Document>";
    std::string utf16 = "\xFF\xFE";
    for (wchar_t c : std::wstring(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<SimBase.Document><Launch.Addon>"
                                  L"<Name>Caf\u00E9 \u20AC</Name></Launch.Addon></SimBase.Document>")) {
        utf16 += static_cast<char>(c & 0xFF);
        utf16 += static_cast<char>(c >> 8);
    }
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"UTF-8 after a byte-order mark",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + body + "\xC3\xA9 \xE2\x82\xAC" + end},
        {"UTF-8 declared", "<?xml version='1.0' encoding='utf-8'?>\r\n" + body + "\xC3\xA9 \xE2\x82\xAC" + end},
        // As the report's copy of the list reads them, so the details quote what the checks judged.
        {"UTF-8 declared, bytes that are not UTF-8 read as Windows-1252",
         "<?xml version='1.0' encoding='utf-8'?>\r\n" + body + "\xE9 \x80" + end},
        {"UTF-16 after a byte-order mark", utf16},
        {"no declaration: Windows-1252", body + "\xE9 \x80" + end},
        {"UTF-8 declared in capitals",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + body + "\xC3\xA9 \xE2\x82\xAC" + end},
        {"UTF-8 declared in mixed case",
         "<?xml version=\"1.0\" encoding=\"Utf-8\"?>\r\n" + body + "\xC3\xA9 \xE2\x82\xAC" + end},
        {"Windows-1252 declared in small letters",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n" + body + "\xE9 \x80" + end},
        {"UTF-8 after a byte-order mark, line feeds alone",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SimBase.Document>\n<Launch.Addon>\n<Name>Caf"
         "\xC3\xA9 \xE2\x82\xAC</Name>\n</Launch.Addon>\n</SimBase.Document>\n"},
        {"the whole document on one line",
         "<?xml version=\"1.0\" encoding=\"Windows-1252\"?><SimBase.Document Type=\"Launch\" version=\"1,0\">"
         "<Descr>Launch</Descr><Launch.Addon><Name>Caf\xE9 \x80</Name><Path>Modules\\x.dll</Path></Launch.Addon>"
         "</SimBase.Document>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LoaderListDocument document = Read(WriteList(L"dll.xml", c.bytes));
        EXPECT_TRUE(document.wellFormed) << std::hex << document.errorCode;
        ASSERT_EQ(document.addons.size(), 1u);
        EXPECT_EQ(document.addons[0].name, L"Caf\u00E9 \u20AC");
    }
}

// Where Wine's reader stops, as measured; the entries closed before the fault stay.
TEST(LoaderListXml, FaultsGiveTheirCodeAndPlace)
{
    const std::string kept = "  <Launch.Addon><Name>Kept</Name></Launch.Addon>\r\n";
    const struct {
        const char* name;
        std::string bytes;
        unsigned long code;
        unsigned line;
        unsigned column;
        size_t addons;
    } cases[] = {
        {"cut short inside a tag", kDeclaration1252 + kRootStart + kept + "  <Launch.Addon>\r\n    <Name>x</Na",
         0xC00CEE23, 5, 16, 1},
        {"cut short inside text: the end of the file", kDeclaration1252 + kRootStart + kept + "    <Name>x", 0xC00CEE01,
         4, 12, 1},
        {"cut short after an end tag", kDeclaration1252 + kRootStart + kept, 0xC00CEE01, 4, 1, 1},
        {"wrong end tag",
         kDeclaration1252 + kRootStart + kept +
             "  <Launch.Addon>\r\n    <Name>x</Name>\r\n    <Path>Modules\\addon.dll</Pathx>\r\n"
             "  </Launch.Addon>\r\n</SimBase.Document>\r\n",
         0xC00CEE3B, 6, 36, 1},
        {"two root elements",
         kDeclaration1252 +
             "<SimBase.Document>\r\n</SimBase.Document>\r\n<SimBase.Document>\r\n</SimBase.Document>\r\n",
         0xC00CEE2D, 4, 1, 0},
        {"a DOCTYPE with an entity is refused, not expanded",
         kDeclaration1252 + "<!DOCTYPE SimBase.Document [<!ENTITY x \"boom\">]>\r\n"
                            "<SimBase.Document><Launch.Addon><Name>&x;</Name></Launch.Addon></SimBase.Document>",
         0xC00CEE4F, 2, 1, 0},
        {"empty file", "", 0xC00CEE01, 1, 1, 0},
        {"declaration only", kDeclaration1252, 0xC00CEE01, 2, 1, 0},
        {"zeros, as a crash leaves a file", std::string(300, '\0'), 0xC00CEE2B, 1, 1, 0},
        {"a NUL after an entry", kDeclaration1252 + kRootStart + kept + std::string("  <Launch.Addon>\0", 17),
         0xC00CEE2B, 4, 17, 1},
        {"elements nested 10,000 deep: the 256th is refused",
         kDeclaration1252 + "<SimBase.Document>" + Repeated("<a>", 30000) + Repeated("</a>", 40000) +
             "</SimBase.Document>\r\n",
         0xC00CEE81, 2, 1 + 18 + 3 * 255, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LoaderListDocument document = Read(WriteList(L"dll.xml", c.bytes));
        EXPECT_FALSE(document.wellFormed);
        EXPECT_EQ(static_cast<unsigned long>(document.errorCode), c.code);
        EXPECT_EQ(document.errorLine, c.line);
        EXPECT_EQ(document.errorColumn, c.column);
        EXPECT_EQ(XmlErrorWords(document.errorCode).find(L"error 0x"), std::wstring::npos);
        ASSERT_EQ(document.addons.size(), c.addons);
        if (c.addons) {
            EXPECT_EQ(document.addons[0].name, L"Kept");
        }
    }
}

// A list cut at any point is never taken for a whole one, and the reader neither hangs nor stops the program.
TEST(LoaderListXml, EveryCutOfAListIsAFault)
{
    const std::string list = kDeclaration1252 + "<S a=\"1\">\r\n<!-- c -->\r\n<Launch.Addon><Name>x&amp;y</Name>"
                                                "<![CDATA[z]]><?p q?></Launch.Addon>\r\n</S>\r\n";
    const size_t rootEnd = list.rfind("</S>") + 4;
    const std::wstring path = WriteList(L"dll.xml", "");
    for (size_t length = 0; length <= list.size(); ++length) {
        SCOPED_TRACE(list.substr(0, length));
        testfix::WriteBytes(path, list.substr(0, length));
        const LoaderListDocument document = Read(path);
        EXPECT_EQ(document.wellFormed, length >= rootEnd);
        EXPECT_EQ(document.errorCode != 0, length < rootEnd);
    }
}

TEST(LoaderListXml, LongPathsAndLargeLists)
{
    // Past Windows' old path limit.
    const std::wstring folder = testfix::MakeFolderOfLength(testfix::MakeScratchFolder(L"longlist"), 300);
    testfix::WriteBytes(folder + L"\\dll.xml", kDeclaration1252 + "<SimBase.Document><Launch.Addon><Path>deep.dll"
                                                                  "</Path></Launch.Addon></SimBase.Document>");
    LoaderListDocument document = Read(folder + L"\\dll.xml");
    ASSERT_EQ(document.addons.size(), 1u);
    EXPECT_EQ(document.addons[0].path, L"deep.dll");

    // Many kilobytes, and one text far longer than the reader's buffer.
    std::string many = kDeclaration1252 + kRootStart;
    for (int i = 0; i < 400; ++i)
        many += "  <Launch.Addon>\r\n    <Name>Add-on n\xB0 " + std::to_string(i) + "</Name>\r\n    <Path>Modules\\" +
                std::to_string(i) + ".dll</Path>\r\n  </Launch.Addon>\r\n";
    many += "  <Launch.Addon><Name>" + std::string(20000, 'x') + "</Name></Launch.Addon>\r\n</SimBase.Document>\r\n";
    document = Read(WriteList(L"dll.xml", many));
    EXPECT_TRUE(document.wellFormed) << std::hex << document.errorCode;
    ASSERT_EQ(document.addons.size(), 401u);
    EXPECT_EQ(document.addons[399].name, L"Add-on n\u00B0 399");
    EXPECT_EQ(document.addons[399].line, 3u + 4 * 399);
    EXPECT_EQ(document.addons[400].name, std::wstring(20000, L'x'));
}

TEST(LoaderListXml, ReadFailuresSayWhy)
{
    const std::wstring folder = testfix::MakeScratchFolder(L"unreadable");
    const std::wstring locked = folder + L"\\locked.xml";
    testfix::WriteBytes(locked, kDeclaration1252 + "<SimBase.Document/>");
    HANDLE holder =
        CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    testfix::MakeFolders(folder + L"\\dll.xml");

    const struct {
        const char* name;
        std::wstring path;
        DWORD error;
    } cases[] = {
        {"missing file", folder + L"\\exe.xml", ERROR_FILE_NOT_FOUND},
        {"a folder of that name", folder + L"\\dll.xml", ERROR_ACCESS_DENIED},
        {"held open without sharing", locked, ERROR_SHARING_VIOLATION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring readError = L"left over";
        const LoaderListDocument document = ReadLoaderListXml(c.path, readError);
        EXPECT_EQ(readError, FormatErrorText(c.error));
        EXPECT_FALSE(document.wellFormed);
        EXPECT_EQ(document.errorCode, 0);
        EXPECT_EQ(document.rootElement, L"");
        EXPECT_TRUE(document.addons.empty());
    }
    CloseHandle(holder);
}

// Every character comes out whole however the file's blocks cut it: a UTF-8 sequence or a UTF-16 surrogate
// pair split between two blocks, and a run of them longer than a block, which XmlLite also takes in handfuls
// of its own.
TEST(LoaderListXml, CharactersSplitBetweenBlocks)
{
    const ListEncoding* encodings[] = {&kUtf8AfterMark, &kUtf8Declared, &kUtf16AfterMark, &kUtf16BigEndian};
    std::wstring run;
    for (int i = 0; i < 8000; ++i)
        run += L"\U0001F600\u20AC\u00E9a";
    const struct {
        const char* name;
        std::wstring text;
        size_t firstCharacterUnits; // the character split, at the start of the text
    } names[] = {
        {"two UTF-8 bytes", L"\u00E9t\u00E9", 1},
        {"three UTF-8 bytes", L"\u20AC", 1},
        {"four UTF-8 bytes, a surrogate pair in UTF-16", L"\U0001F600", 2},
        {"a run longer than a block", run, 2},
    };
    for (const ListEncoding* encoding : encodings) {
        const std::wstring declaration =
            encoding == &kUtf8Declared ? L"<?xml version='1.0' encoding='utf-8'?>\r\n" : L"<?xml version=\"1.0\"?>\r\n";
        for (const auto& name : names) {
            const size_t splitBytes = encoding->encode(name.text.substr(0, name.firstCharacterUnits)).size();
            for (size_t before = encoding->unit; before < splitBytes; before += encoding->unit) {
                SCOPED_TRACE(std::string(encoding->name) + ", " + name.name + ", " + std::to_string(before) +
                             " bytes in the first block");
                const std::string bytes =
                    PaddedToBlockEnd(*encoding, declaration + L"<SimBase.Document><Launch.Addon><Name>", before,
                                     name.text + L"</Name></Launch.Addon></SimBase.Document>");
                const LoaderListDocument document = Read(WriteList(L"dll.xml", bytes));
                EXPECT_TRUE(document.wellFormed) << std::hex << document.errorCode;
                ASSERT_EQ(document.addons.size(), 1u);
                EXPECT_TRUE(document.addons[0].name == name.text)
                    << testfix::Narrow(document.addons[0].name.substr(0, 40));
            }
        }
    }
}

// Where a text ends is counted across blocks as within one: a CR LF pair split between blocks is one line
// break, a NUL or a UTF-16 file's odd last byte in a later block ends the text there, and a '<' at the end
// of a block opens the element whose name starts the next.
TEST(LoaderListXml, TextEndsPastTheFirstBlock)
{
    const std::wstring declaration(kDeclaration1252.begin(), kDeclaration1252.end());
    const std::wstring head = declaration + std::wstring(kRootStart.begin(), kRootStart.end());
    const std::wstring entry = L"\r\n  <Launch.Addon><Name>after</Name></Launch.Addon>\r\n";
    const std::wstring after = L"4 name[after] path- disabled- manual- command-";
    const struct {
        const char* name;
        std::string bytes;
        unsigned long code;
        unsigned line;
        unsigned column;
        std::vector<std::wstring> addons;
    } cases[] = {
        {"CR LF split between blocks, cut after an end tag, Windows-1252",
         PaddedToBlockEnd(kWindows1252, head, 1, entry),
         0xC00CEE01,
         5,
         1,
         {after}},
        {"CR LF split between blocks, cut after an end tag, UTF-16",
         PaddedToBlockEnd(kUtf16AfterMark, head, 2, entry),
         0xC00CEE01,
         5,
         1,
         {after}},
        {"CR LF split between blocks, no element at all",
         PaddedToBlockEnd(kWindows1252, declaration, 1, L"\r\nx"),
         0xC00CEE01,
         3,
         2,
         {}},
        {"a NUL in the second block",
         PaddedToBlockEnd(kWindows1252, head, 10,
                          entry + L"  <Launch.Addon>" + std::wstring(1, L'\0') + L"</Launch.Addon></SimBase.Document>"),
         0xC00CEE2B,
         5,
         17,
         {after}},
        {"UTF-16's odd last byte alone in the last block",
         PaddedToBlockEnd(kUtf16AfterMark, head, 2 * (entry.size() + 11), entry + L"    <Name>x") + "y",
         0xC00CEE01,
         5,
         13,
         {after}},
        {"the only element's '<' and its name in different blocks",
         PaddedToBlockEnd(kWindows1252, declaration, 1, L"<SimBase.Document/>\r\n"),
         0,
         0,
         0,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.bytes.size(), kLoaderListBlockSize);
        const LoaderListDocument document = Read(WriteList(L"dll.xml", c.bytes));
        EXPECT_EQ(document.wellFormed, c.code == 0);
        EXPECT_EQ(static_cast<unsigned long>(document.errorCode), c.code);
        EXPECT_EQ(document.errorLine, c.line);
        EXPECT_EQ(document.errorColumn, c.column);
        EXPECT_EQ(Describe(document.addons), c.addons);
    }
}

// A list far larger than any real one goes to a receiver entry by entry, in order, and none is kept.
TEST(LoaderListXml, ReceiverTakesEveryEntryOfALargeList)
{
    constexpr unsigned kEntries = 100000;
    std::string list = kDeclaration1252 + kRootStart;
    for (unsigned i = 0; i < kEntries; ++i)
        list += "  <Launch.Addon>\r\n    <Name>Add-on n\xB0 " + std::to_string(i) + "</Name>\r\n    <Path>Modules\\" +
                std::to_string(i) + ".dll</Path>\r\n  </Launch.Addon>\r\n";
    list += "</SimBase.Document>\r\n";
    const std::wstring path = WriteList(L"dll.xml", list);
    list = std::string();

    unsigned received = 0;
    unsigned outOfOrder = 0;
    unsigned lastLine = 0;
    const LoaderListDocument document = Read(path, [&](LoaderListAddon&& addon) {
        if (addon.name != L"Add-on n\u00B0 " + std::to_wstring(received) ||
            addon.path != L"Modules\\" + std::to_wstring(received) + L".dll")
            ++outOfOrder;
        lastLine = addon.line;
        ++received;
        return true;
    });
    EXPECT_TRUE(document.wellFormed) << std::hex << document.errorCode;
    EXPECT_FALSE(document.stopped);
    EXPECT_TRUE(document.addons.empty());
    EXPECT_EQ(received, kEntries);
    EXPECT_EQ(outOfOrder, 0u);
    EXPECT_EQ(lastLine, 3 + 4 * (kEntries - 1));
}

namespace {
// A list's start and entries named 1 to count, one a line; the caller ends it.
std::string ListOfNamedEntries(int count)
{
    std::string list = kDeclaration1252 + kRootStart;
    for (int i = 1; i <= count; ++i)
        list += "  <Launch.Addon><Name>" + std::to_string(i) + "</Name></Launch.Addon>\r\n";
    return list;
}
} // namespace

// A receiver's false ends the read at once: the entries before it were handed over, and a fault further on
// is never met.
TEST(LoaderListXml, ReceiverEndsTheRead)
{
    std::string list = ListOfNamedEntries(3);
    list += "  <Launch.Addon><Path>Modules\\addon.dll</Pathx></Launch.Addon>\r\n</SimBase.Document>\r\n";
    const std::wstring path = WriteList(L"dll.xml", list);

    const struct {
        const char* name;
        size_t answerFalseAt; // 1-based; 0 answers true throughout
        std::vector<std::wstring> received;
        bool stopped;
        unsigned long code;
    } cases[] = {
        {"at the first entry", 1, {L"1"}, true, 0},
        {"at the last entry before the fault", 3, {L"1", L"2", L"3"}, true, 0},
        {"never: the fault ends the read", 0, {L"1", L"2", L"3"}, false, 0xC00CEE3B},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::wstring> received;
        const LoaderListDocument document = Read(path, [&](LoaderListAddon&& addon) {
            received.push_back(addon.name);
            return received.size() != c.answerFalseAt;
        });
        EXPECT_EQ(received, c.received);
        EXPECT_EQ(document.stopped, c.stopped);
        EXPECT_EQ(document.wellFormed, c.code == 0);
        EXPECT_EQ(static_cast<unsigned long>(document.errorCode), c.code);
        EXPECT_EQ(document.rootElement, L"SimBase.Document");
        EXPECT_TRUE(document.addons.empty());
    }
}

// Nodes of the lengths that killed the program inside Wine's XmlLite (a comment of 196,608 characters in the 32-bit
// build, 400,000 in the 64-bit one, whatever its characters; in the 32-bit build a text or an attribute value of
// 350,000 with references in it) and their neighbours: each is read, the entries around it stay, and a fault right
// after it is placed where it is in the file, whatever was cut before it.
TEST(LoaderListXml, NodesTooLongForXmlLiteAreCut)
{
    const std::string head = "<?xml version=\"1.0\"?>\r\n<SimBase.Document>\r\n"
                             "  <Launch.Addon><Name>before</Name></Launch.Addon>\r\n  ";
    const std::string references = Repeated("abcd&amp;", 1000000);
    // The run is cut after 65,536 characters of the file, which fall inside a reference: it is kept whole.
    std::wstring referencesCut;
    for (int i = 0; i < 65536 / 9 + 1; ++i)
        referencesCut += L"abcd&";
    std::string attributes;
    for (int i = 0; attributes.size() < 1000000; ++i)
        attributes += " a" + std::to_string(i) + "=\"x&amp;y\"";
    // Wine's reader counts a reference one column short, so the fault after one stands on a line of its own.
    const std::string nextLine = "\r\n";
    const struct {
        const char* name;
        std::string node;
        std::vector<std::wstring> names; // of the entries in it
        std::string beforeFault = "";
    } cases[] = {
        {"a comment of 196,608 characters", "<!--" + std::string(196608, 'x') + "-->", {}},
        {"a comment of 400,000 spaces", "<!--" + std::string(400000, ' ') + "-->", {}},
        {"a comment with a '-' where it is cut", "<!--" + Repeated("x-", 400000) + "-->", {}},
        {"a comment of 400,000 line feeds", "<!--" + std::string(400000, '\n') + "-->", {}},
        {"a comment of 100,000 lines ending in CR LF", "<!--" + Repeated("line\r\n", 600000) + "-->", {}},
        {"a processing instruction", "<?p " + std::string(1000000, 'x') + "?>", {}},
        {"a CDATA section", "<![CDATA[" + std::string(1000000, 'x') + "]]>", {}},
        {"a name of 1,000,000 characters: its first 65,536 stay",
         "<Launch.Addon><Name>" + std::string(1000000, 'x') + "</Name></Launch.Addon>",
         {std::wstring(65536, L'x')}},
        {"a name with references",
         "<Launch.Addon><Name>" + references + "</Name></Launch.Addon>",
         {referencesCut},
         nextLine},
        {"an attribute value with references",
         "<Launch.Addon Note=\"" + references + "\"><Name>value</Name></Launch.Addon>",
         {L"value"},
         nextLine},
        {"a tag of many attributes with references",
         "<Launch.Addon" + attributes + "><Name>attributes</Name></Launch.Addon>",
         {L"attributes"},
         nextLine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::wstring> expected = {L"3 before"};
        for (const auto& name : c.names)
            expected.push_back(L"4 " + name);

        const std::string beforeFault = head + c.node + c.beforeFault + "<Launch.Addon><Path>x</Pathx>";
        LoaderListDocument document =
            Read(WriteList(L"dll.xml", beforeFault + "</Launch.Addon>\r\n</SimBase.Document>\r\n"));
        EXPECT_FALSE(document.wellFormed);
        EXPECT_EQ(static_cast<unsigned long>(document.errorCode), 0xC00CEE3Bul);
        EXPECT_EQ(document.errorLine, PlaceAfter(beforeFault).line);
        EXPECT_EQ(document.errorColumn, PlaceAfter(beforeFault).column);
        EXPECT_EQ(LinesAndNames(document.addons), expected);

        const std::string beforeLast = head + c.node + "\r\n  ";
        document = Read(WriteList(
            L"dll.xml", beforeLast + "<Launch.Addon><Name>after</Name></Launch.Addon>\r\n</SimBase.Document>\r\n"));
        EXPECT_TRUE(document.wellFormed) << std::hex << document.errorCode;
        expected.push_back(std::to_wstring(PlaceAfter(beforeLast).line) + L" after");
        EXPECT_EQ(LinesAndNames(document.addons), expected);
    }
}

// A fault inside XmlLite ends the read with readError and the entries handed over before it, not the program,
// which reads the next list as usual. The fault stands where XmlLite's own would: inside the guarded step.
TEST(LoaderListXml, AFaultInsideXmlLiteEndsOnlyTheRead)
{
    std::string list = ListOfNamedEntries(3);
    list += "</SimBase.Document>\r\n";
    const std::wstring path = WriteList(L"dll.xml", list);

    const struct {
        const char* name;
        size_t armedAfter; // entries; 0 arms the fault before the first step
        std::vector<std::wstring> received;
        std::wstring place;
    } cases[] = {
        {"at the first step", 0, {}, L"past line 1, column 1."},
        {"after the first entry", 1, {L"1"}, L"past line 3, column 33."},
    };
    SetFaultInsideXmlLiteForTests(FaultWhenArmed);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_faultArmed = c.armedAfter == 0;
        std::vector<std::wstring> received;
        std::wstring readError;
        const LoaderListDocument document = ReadLoaderListXml(path, readError, [&](LoaderListAddon&& addon) {
            received.push_back(addon.name);
            g_faultArmed = received.size() == c.armedAfter;
            return true;
        });
        EXPECT_EQ(received, c.received);
        // An access violation, or an illegal instruction where 32-bit code runs under emulation.
        EXPECT_TRUE(readError == L"XmlLite failed with exception 0xC0000005 " + c.place ||
                    readError == L"XmlLite failed with exception 0xC000001D " + c.place)
            << testfix::Narrow(readError);
        EXPECT_FALSE(document.wellFormed);
        EXPECT_EQ(document.rootElement, L"");
    }
    SetFaultInsideXmlLiteForTests(nullptr);

    const LoaderListDocument document = Read(path);
    EXPECT_TRUE(document.wellFormed) << std::hex << document.errorCode;
    EXPECT_EQ(document.addons.size(), 3u);
}
