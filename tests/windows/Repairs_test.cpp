#include "tests/windows/WineFixture.h"
#include "tests/Utf16Bytes.h"

#include "checks/formats/LoaderListDocument.h"
#include "checks/formats/LoaderListRewrite.h"
#include "probes/MachineSettings_win.h"
#include "probes/loaderlists/LoaderListXml_win.h"
#include "repairs/FileSwap_win.h"
#include "repairs/LoaderListRepair_win.h"
#include "repairs/RepairRun_win.h"
#include "repairs/SimulatorRunning_win.h"
#include "repairs/TrustRepairs_win.h"

#include <aclapi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <thread>

namespace {
const std::wstring kStamp = L"20261213-194012";

// A dll.xml as an installer leaves it after a failed edit: the first entry is never closed.
std::wstring DamagedListText(const std::wstring& lineEnd)
{
    const std::wstring lines[] = {
        L"<?xml version=\"1.0\" encoding=\"%s\"?>",
        L"<SimBase.Document Type=\"Launch\" version=\"1,0\">",
        L"  <Descr>Launch</Descr>",
        L"  <Filename>dll.xml</Filename>",
        L"  <Launch.Addon>",
        L"    <Name>\u0421\u0438\u043c\u0443\u043b\u044f\u0442\u043e\u0440 &amp; Pawe\u0142</Name>",
        L"    <Path>D:\\\u0421\u0438\u043c\\a.dll</Path>",
        L"  <Launch.Addon>",
        L"    <Name>Second</Name>",
        L"    <Disabled>False</Disabled>",
        L"    <Path>Modules\\b.dll</Path>",
        L"  </Launch.Addon>",
        L"</SimBase.Document>",
    };
    std::wstring text;
    for (const std::wstring& line : lines)
        text += line + lineEnd;
    return text;
}

std::string Utf8(const std::wstring& text)
{
    std::string bytes;
    const int count =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    bytes.resize(static_cast<size_t>(count));
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), count, nullptr, nullptr);
    return bytes;
}

// Windows-1252, where the characters it lacks are written as the references an editor leaves.
std::string Windows1252(const std::wstring& text)
{
    std::string bytes;
    for (const wchar_t c : text) {
        char byte = 0;
        BOOL usedDefault = FALSE;
        if (WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, &c, 1, &byte, 1, nullptr, &usedDefault) == 1 &&
            !usedDefault) {
            bytes += byte;
        } else {
            char reference[16];
            snprintf(reference, sizeof reference, "&#x%X;", static_cast<unsigned>(c));
            bytes += reference;
        }
    }
    return bytes;
}

std::wstring WithEncoding(std::wstring text, const wchar_t* encoding)
{
    const size_t at = text.find(L"%s");
    return text.replace(at, 2, encoding);
}

std::set<std::wstring> FolderNames(const std::wstring& folder)
{
    const std::vector<std::wstring> names = testfix::NamesIn(folder);
    return {names.begin(), names.end()};
}

RepairOffer ListOffer(const std::wstring& path)
{
    return {RepairKind::LoaderList, path, L"Rewrite " + path, 0, 2};
}

// The fields of a list as XmlLite reads them from its bytes, as "entry:element=text".
std::vector<std::wstring> FieldsByXmlLite(const std::string& bytes, std::wstring& error)
{
    std::vector<XmlLiteField> fields;
    size_t entries = 0;
    std::vector<std::wstring> read;
    if (!ReadLoaderListFields(bytes, fields, entries, error))
        return read;
    for (const XmlLiteField& field : fields)
        read.push_back(std::to_wstring(field.entry) + L":" + field.element + L"=" + field.text);
    return read;
}

// Lays bytes as dll.xml in a new folder and repairs it; path is where it lies.
RepairResult RepairNewList(const wchar_t* hint, const std::string& bytes, std::wstring& folder, std::wstring& path)
{
    folder = testfix::MakeScratchFolder(hint);
    path = folder + L"\\dll.xml";
    testfix::WriteBytes(path, bytes);
    return RepairLoaderList(ListOffer(path), kStamp);
}

// Starts a program with the command line given, or fails the test.
void Start(const std::wstring& program, std::wstring commandLine, PROCESS_INFORMATION& process)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    ASSERT_TRUE(CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process));
}

// A damaged dll.xml holding the Path given, closed by a second entry left open.
std::wstring ListWithPath(const std::wstring& path)
{
    return L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<SimBase.Document Type=\"Launch\" version=\"1,0\">\r\n"
           L"  <Launch.Addon>\r\n    <Name>Fenix</Name>\r\n    <Path>" +
           path + L"\r\n  </Launch.Addon>\r\n  <Launch.Addon>\r\n    <Name>Other</Name>\r\n"
                  L"    <Path>Modules\\other.dll</Path>\r\n</SimBase.Document>\r\n";
}
} // namespace

// A '<' in a field's text is the customer's: the new file, read by XmlLite from its bytes, holds every field's text
// exactly as it stood between its tags; where that text cannot be told from markup nothing is written.
TEST(LoaderListRepair, FieldTextsNeverChange)
{
    const struct {
        const char* name;
        std::wstring path; // what follows <Path> up to the entry's end
        std::wstring kept; // the Path's text in the new file; empty: refused
    } cases[] = {
        {"a backslash before a file name", L"C:\\Program Files\\Fenix\\deps<\\FenixBootstrapper.exe</Path>",
         L"C:\\Program Files\\Fenix\\deps<\\FenixBootstrapper.exe"},
        {"a backslash written as an end tag", L"Modules<\\fenix.dll</Path>", L"Modules<\\fenix.dll"},
        {"a slash written as an end tag", L"Modules</fenix.dll</Path>", L"Modules</fenix.dll"},
        {"a '<' before a name", L"a<b.dll</Path>", L"a<b.dll"},
        {"a placeholder", L"C:\\Users\\<username>\\fenix.dll</Path>", L"C:\\Users\\<username>\\fenix.dll"},
        {"a misspelt end tag", L"Modules\\fenix.dll</Pth>", {}},
        {"an end tag with a stray &", L"Modules\\fenix.dll</&Path>", {}},
        {"an end tag with two slashes", L"Modules\\fenix.dll<//Path>", {}},
        {"a start tag cut short", L"x</Path>\r\n    <Pa<th>Modules\\fenix.dll</Path>", {}},
        {"a start tag written twice", L"<Path>x</Path>", {}},
    };
    for (const auto& c : cases) {
        const std::string original = Utf8(ListWithPath(c.path));
        std::wstring folder, path;
        const RepairResult result = RepairNewList(L"repair-fields", original, folder, path);
        if (c.kept.empty()) {
            EXPECT_FALSE(result.done) << c.name;
            EXPECT_NE(result.failure.find(L"It cannot be rewritten without losing part of it ("), std::wstring::npos)
                << c.name << ": " << testfix::Narrow(result.failure);
            EXPECT_EQ(testfix::ReadBytes(path), original) << c.name;
            EXPECT_EQ(FolderNames(folder), std::set<std::wstring>{L"dll.xml"}) << c.name;
            continue;
        }
        ASSERT_TRUE(result.done) << c.name << ": " << testfix::Narrow(result.failure);
        std::wstring error;
        EXPECT_EQ(FieldsByXmlLite(testfix::ReadBytes(path), error),
                  (std::vector<std::wstring>{L"1:Name=Fenix", L"1:Path=" + c.kept, L"2:Name=Other",
                                             L"2:Path=Modules\\other.dll"}))
            << c.name << ": " << testfix::Narrow(error);
    }
}

// The new file's declaration names the encoding its bytes are in, and XmlLite, finding the encoding itself, reads
// it whole from them.
TEST(LoaderListRepair, DeclarationNamesTheBytesEncoding)
{
    const std::wstring cafe = L"Caf\u00e9";
    const auto list = [&](const std::wstring& declaration) {
        return declaration + L"<SimBase.Document Type=\"Launch\" version=\"1,0\">\r\n  <Launch.Addon>\r\n    <Name>" +
               cafe + L"</Name>\r\n    <Path>a.dll</Path>\r\n";
    };
    const struct {
        const char* name;
        std::string bytes;
        std::string declaration; // the new file's first line, in its own bytes
        std::wstring note;
    } cases[] = {
        {"Windows-1252 without a declaration", Windows1252(list(L"")),
         "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>",
         L"an XML declaration naming its encoding, Windows-1252, was added"},
        {"UTF-16 named in an 8-bit file", Windows1252(list(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n")),
         "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>",
         L"its declaration named the encoding UTF-16 and now names Windows-1252"},
        {"Windows-1252 named in a UTF-16 file",
         Utf16Bytes(list(L"<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\r\n"), false),
         Utf16Bytes(std::wstring(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>"), false).substr(2),
         L"its declaration named the encoding Windows-1252 and now names UTF-16"},
        {"UTF-8 without a declaration", Utf8(list(L"")), "<SimBase.Document", {}},
    };
    for (const auto& c : cases) {
        std::wstring folder, path;
        const RepairResult result = RepairNewList(L"repair-declaration", c.bytes, folder, path);
        ASSERT_TRUE(result.done) << c.name << ": " << testfix::Narrow(result.failure);
        EXPECT_EQ(result.note, c.note) << c.name;
        const std::string bytes = testfix::ReadBytes(path);
        const std::string mark = c.bytes.starts_with("\xFF\xFE") ? "\xFF\xFE" : "";
        EXPECT_TRUE(bytes.substr(mark.size()).starts_with(c.declaration)) << c.name;
        std::wstring error;
        EXPECT_EQ(FieldsByXmlLite(bytes, error), (std::vector<std::wstring>{L"1:Name=" + cafe, L"1:Path=a.dll"}))
            << c.name << ": " << testfix::Narrow(error);
    }
}

// Killed at any moment of its copy, a repair leaves no part of a copy under a copy's name, and the list whole; the
// next repair of the folder removes what the killed one left. The repair runs in a child, this test program.
TEST(LoaderListRepair, KilledWhileTheCopyIsWritten)
{
    const std::wstring folder = testfix::MakeScratchFolder(L"repair-killed");
    const std::wstring path = folder + L"\\dll.xml";
    std::wstring text = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<SimBase.Document Type=\"Launch\">\r\n";
    while (text.size() < (3u << 20))
        text += L"  <Launch.Addon>\r\n    <Name>Module " + std::to_wstring(text.size()) +
                L"</Name>\r\n    <Path>Modules\\a.dll</Path>\r\n  </Launch.Addon>\r\n";
    const std::string original = Utf8(text); // the document's end tag is missing
    testfix::WriteBytes(path, original);

    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    SetEnvironmentVariableW(L"TARVIK_REPAIR_CHILD_LIST", path.c_str());
    PROCESS_INFORMATION process = {};
    ASSERT_NO_FATAL_FAILURE(
        Start(program, L"\"" + std::wstring(program) + L"\" --gtest_filter=LoaderListRepairChild.*", process));
    SetEnvironmentVariableW(L"TARVIK_REPAIR_CHILD_LIST", nullptr);
    // Killed as soon as its first temporary file, the copy's, is there: while it is written or just after.
    bool killed = false;
    for (int wait = 0; wait < 240000 / 5 && !killed; ++wait) {
        if (!testfix::NamesIn(folder, L"*.tarvik.tmp").empty())
            killed = TerminateProcess(process.hProcess, 9) != FALSE;
        else if (WaitForSingleObject(process.hProcess, 5) == WAIT_OBJECT_0)
            break;
    }
    WaitForSingleObject(process.hProcess, 60000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    ASSERT_TRUE(killed) << "the child's copy was never seen";

    EXPECT_EQ(testfix::ReadBytes(path), original);
    for (const std::wstring& copy : testfix::NamesIn(folder, L"*.bak"))
        EXPECT_EQ(testfix::ReadBytes(folder + L"\\" + copy), original) << testfix::Narrow(copy);
    // What a repair killed at another moment leaves, and a file of that ending that is not a repair's.
    testfix::WriteBytes(path + L".20261213-194012-3.tarvik.tmp", original.substr(0, 1000));
    testfix::WriteBytes(folder + L"\\notes.tarvik.tmp", "kept");

    const RepairResult again = RepairLoaderList(ListOffer(path), L"20261213-194500");
    ASSERT_TRUE(again.done) << testfix::Narrow(again.failure);
    EXPECT_EQ(testfix::ReadBytes(again.backupPath), original);
    EXPECT_EQ(testfix::NamesIn(folder, L"*.tarvik.tmp"), std::vector<std::wstring>{L"notes.tarvik.tmp"});
}

// The repair KilledWhileTheCopyIsWritten kills: it runs only in the child that test starts.
TEST(LoaderListRepairChild, RepairsTheListItIsGiven)
{
    wchar_t path[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"TARVIK_REPAIR_CHILD_LIST", path, MAX_PATH) == 0)
        GTEST_SKIP() << "run by LoaderListRepair.KilledWhileTheCopyIsWritten";
    RepairLoaderList(ListOffer(path), kStamp);
}

// A file with a second name (a hard link) would be parted from it: refused before anything is written. Through a
// symbolic link, the file it leads to is repaired and its copy kept beside it.
TEST(LoaderListRepair, LinkedLists)
{
    const std::string original = Utf8(WithEncoding(DamagedListText(L"\r\n"), L"UTF-8"));
    const std::wstring folder = testfix::MakeScratchFolder(L"repair-hardlink");
    const std::wstring path = folder + L"\\dll.xml";
    testfix::WriteBytes(path, original);
    ASSERT_TRUE(CreateHardLinkW((folder + L"\\other.xml").c_str(), path.c_str(), nullptr));
    const RepairResult linked = RepairLoaderList(ListOffer(path), kStamp);
    EXPECT_FALSE(linked.done);
    EXPECT_EQ(linked.failure, L"The file has 2 names (hard links), and a new file would take the place of only one of "
                              L"them; mend it by hand.");
    EXPECT_EQ(testfix::ReadBytes(path), original);
    EXPECT_EQ(FolderNames(folder), (std::set<std::wstring>{L"dll.xml", L"other.xml"}));

    // Laid from Linux (lay-link-trees.sh): Windows programs cannot make such links under Wine.
    const std::wstring target = L"C:\\tarvik-links\\list-target\\dll.xml";
    const std::wstring linkFolder = L"C:\\tarvik-links\\list-link";
    const std::wstring link = linkFolder + L"\\dll.xml";
    testfix::WriteBytes(target, original);
    ASSERT_EQ(testfix::ReadBytes(link), original);
    const RepairResult followed = RepairLoaderList(ListOffer(link), kStamp);
    ASSERT_TRUE(followed.done) << testfix::Narrow(followed.failure);
    EXPECT_EQ(followed.backupPath, target + L"." + kStamp + L".bak");
    EXPECT_EQ(testfix::ReadBytes(followed.backupPath), original);
    EXPECT_NE(testfix::ReadBytes(target), original);
    EXPECT_EQ(testfix::ReadBytes(link), testfix::ReadBytes(target));
    EXPECT_EQ(FolderNames(linkFolder), std::set<std::wstring>{L"dll.xml"});
}

// Before the Repair dialog opens, each file is read again whole: the counts are the repair's own, and what the
// repair would refuse is withdrawn with its reason.
TEST(Repairs, OffersReviewedAgainstTheWholeFile)
{
    const std::wstring folder = testfix::MakeScratchFolder(L"repair-review");
    // A configuration far past the 16 MB the report reads, its "never" lines before and after that point.
    const std::wstring config = folder + L"\\fsx.cfg";
    std::string cfg = "[Trusted]\r\nC:\\a.dll.abc=-1\r\n";
    while (cfg.size() < (17u << 20))
        cfg += "C:\\FSX\\Modules\\module-that-is-trusted-with-a-long-name.dll.abcdefgh=1\r\n";
    cfg += "C:\\b.dll.abc=-2\r\nC:\\c.dll.abc=-1\r\n";
    testfix::WriteBytes(config, cfg);
    const std::wstring damaged = folder + L"\\dll.xml";
    testfix::WriteBytes(damaged, Utf8(WithEncoding(DamagedListText(L"\r\n"), L"UTF-8")));
    const std::wstring mended = folder + L"\\exe.xml";
    testfix::WriteBytes(mended, "<SimBase.Document Type=\"Launch\"><Launch.Addon><Name>A</Name></Launch.Addon>"
                                "</SimBase.Document>");
    const std::wstring empty = folder + L"\\other\\dll.xml";
    testfix::WriteBytes(empty, "<SimBase.Document Type=\"Launch\">" + std::string(2000, ' ') +
                                   "</Launch.Addon></Launch.Addon>");

    const RepairPlan plan{{{RepairKind::MistrustedLines, config, L"Delete 1 line", 0, 1},
                           ListOffer(damaged), ListOffer(mended), ListOffer(empty)},
                          L"C:\\FSX\\fsx.exe"};
    const std::string before = testfix::ReadBytes(config);
    std::vector<RepairResult> refused;
    const RepairPlan reviewed = ReviewRepairOffers(plan, refused);
    ASSERT_EQ(reviewed.offers.size(), 2u);
    EXPECT_EQ(reviewed.offers[0].entries, 3u);
    EXPECT_EQ(reviewed.offers[0].change, L"Delete the 3 lines of [Trusted] in " + config +
                                             L" that mark a module never to be loaded, so that the simulator asks again");
    EXPECT_EQ(reviewed.offers[1].path, damaged);
    EXPECT_EQ(reviewed.offers[1].entries, 2u);
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[0].offer.path, mended);
    EXPECT_EQ(refused[0].failure, L"It cannot be rewritten without losing part of it (the lenient reading finds no "
                                  L"damage to mend); mend it by hand.");
    EXPECT_EQ(refused[1].failure,
              L"It cannot be rewritten without losing part of it (no entry could be recovered); mend it by hand.");
    EXPECT_EQ(testfix::ReadBytes(config), before);
    EXPECT_EQ(FolderNames(folder), (std::set<std::wstring>{L"dll.xml", L"exe.xml", L"fsx.cfg", L"other"}));
}

// The list comes back well-formed with both entries, in the encoding, mark and line ends it had; the copy
// is the original byte for byte.
TEST(LoaderListRepair, RewrittenInItsOwnEncodingAndLineEnds)
{
    const struct {
        const char* name;
        std::string bytes;
        std::string byteOrderMark;
        std::string lineEnd; // as the encoding writes a line feed
    } cases[] = {
        {"UTF-8 with its mark, CR LF", "\xEF\xBB\xBF" + Utf8(WithEncoding(DamagedListText(L"\r\n"), L"UTF-8")),
         "\xEF\xBB\xBF", "\r\n"},
        {"UTF-8 without a mark, LF", Utf8(WithEncoding(DamagedListText(L"\n"), L"utf-8")), "", "\n"},
        {"UTF-16LE, CR LF", Utf16Bytes(WithEncoding(DamagedListText(L"\r\n"), L"UTF-16"), false), "\xFF\xFE",
         std::string("\r\0\n\0", 4)},
        {"UTF-16BE, CR alone", Utf16Bytes(WithEncoding(DamagedListText(L"\r"), L"UTF-16"), true), "\xFE\xFF",
         std::string("\0\r", 2)},
        {"Windows-1252 with references, CR LF", Windows1252(WithEncoding(DamagedListText(L"\r\n"), L"Windows-1252")),
         "", "\r\n"},
    };
    for (const auto& c : cases) {
        std::wstring folder, path;
        const RepairResult result = RepairNewList(L"repair-list", c.bytes, folder, path);
        ASSERT_TRUE(result.done) << c.name << ": " << testfix::Narrow(result.failure);
        EXPECT_EQ(result.backupPath, path + L"." + kStamp + L".bak") << c.name;
        EXPECT_EQ(testfix::ReadBytes(result.backupPath), c.bytes) << c.name;
        const std::string rewritten = testfix::ReadBytes(path);
        EXPECT_TRUE(rewritten.starts_with(c.byteOrderMark)) << c.name;
        EXPECT_NE(rewritten.find(c.lineEnd), std::string::npos) << c.name;
        std::wstring readError;
        const LoaderListDocument document = ReadLoaderListXml(path, readError);
        EXPECT_TRUE(readError.empty() && document.wellFormed) << c.name;
        ASSERT_EQ(document.addons.size(), 2u) << c.name;
        EXPECT_EQ(document.addons[0].name, L"\u0421\u0438\u043c\u0443\u043b\u044f\u0442\u043e\u0440 & Pawe\u0142")
            << c.name;
        EXPECT_EQ(document.addons[0].path, L"D:\\\u0421\u0438\u043c\\a.dll") << c.name;
        EXPECT_EQ(document.addons[1].disabled, L"False") << c.name;
        EXPECT_EQ(FolderNames(folder), (std::set<std::wstring>{L"dll.xml", L"dll.xml." + kStamp + L".bak"})) << c.name;
    }
}

// A copy already there under the name is never overwritten: the next copy takes a number.
TEST(LoaderListRepair, KeepsEveryEarlierCopy)
{
    const std::wstring folder = testfix::MakeScratchFolder(L"repair-copies");
    const std::wstring path = folder + L"\\dll.xml";
    const std::string original = Utf8(WithEncoding(DamagedListText(L"\r\n"), L"UTF-8"));
    testfix::WriteBytes(path, original);
    testfix::WriteBytes(path + L"." + kStamp + L".bak", "an earlier copy");
    const RepairResult result = RepairLoaderList(ListOffer(path), kStamp);
    ASSERT_TRUE(result.done) << testfix::Narrow(result.failure);
    EXPECT_EQ(result.backupPath, path + L"." + kStamp + L"-2.bak");
    EXPECT_EQ(testfix::ReadBytes(result.backupPath), original);
    EXPECT_EQ(testfix::ReadBytes(path + L"." + kStamp + L".bak"), "an earlier copy");
}

// Each fault leaves the list as it was, takes away whatever the repair made, and says why.
TEST(LoaderListRepair, FaultsLeaveEverythingAsItWas)
{
    const std::string original = Utf8(WithEncoding(DamagedListText(L"\r\n"), L"UTF-8"));
    const struct {
        const char* name;
        void (*before)(const std::wstring& path);
        const wchar_t* says;
    } cases[] = {
        {"read-only list", [](const std::wstring& path) { SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY); },
         L"read-only"},
        {"vanished list", [](const std::wstring& path) { DeleteFileW(path.c_str()); }, L"no longer there"},
    };
    for (const auto& c : cases) {
        const std::wstring folder = testfix::MakeScratchFolder(L"repair-fault");
        const std::wstring path = folder + L"\\dll.xml";
        testfix::WriteBytes(path, original);
        c.before(path);
        const std::set<std::wstring> names = FolderNames(folder);
        const RepairResult result = RepairLoaderList(ListOffer(path), kStamp);
        EXPECT_FALSE(result.done) << c.name;
        EXPECT_NE(result.failure.find(c.says), std::wstring::npos) << c.name << ": " << testfix::Narrow(result.failure);
        EXPECT_EQ(FolderNames(folder), names) << c.name;
        if (testfix::PathExists(path)) {
            EXPECT_EQ(testfix::ReadBytes(path), original) << c.name;
        }
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    }

    // Held open by another program that shares nothing.
    const std::wstring folder = testfix::MakeScratchFolder(L"repair-locked");
    const std::wstring path = folder + L"\\dll.xml";
    testfix::WriteBytes(path, original);
    HANDLE holder = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const RepairResult locked = RepairLoaderList(ListOffer(path), kStamp);
    CloseHandle(holder);
    EXPECT_FALSE(locked.done);
    EXPECT_NE(locked.failure.find(L"another program has the file open"), std::wstring::npos)
        << testfix::Narrow(locked.failure);
    EXPECT_EQ(testfix::ReadBytes(path), original);
    EXPECT_EQ(FolderNames(folder), std::set<std::wstring>{L"dll.xml"});
}

// The disk has room for the copy of the original but not for the new list.
TEST(LoaderListRepair, FullDiskForTheNewFile)
{
    testfix::FullDiskFolder disk;
    if (!disk.Ready())
        GTEST_SKIP() << "a small file system cannot be mounted here";
    const std::wstring path = disk.Path() + L"\\dll.xml";
    // A list on one line, so that its rewrite, one element a line, is far longer: it fits in one block
    // of the file system and its rewrite does not.
    std::wstring text = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?><SimBase.Document Type=\"Launch\" version=\"1,0\">";
    for (int i = 0; i < 60; ++i)
        text += L"<Launch.Addon><Name>A" + std::to_wstring(i) + L"</Name><Path>a.dll</Path>";
    text += L"</SimBase.Document>";
    const std::string original = Utf8(text);
    ASSERT_LT(original.size(), 4096u);
    ASSERT_TRUE(disk.Fill({{L"dll.xml", original}}, 4096));
    const std::set<std::wstring> names = FolderNames(disk.Path());
    const RepairResult result = RepairLoaderList(ListOffer(path), kStamp);
    EXPECT_FALSE(result.done);
    EXPECT_NE(result.failure.find(L"The new file could not be written beside it: the disk is full"), std::wstring::npos)
        << testfix::Narrow(result.failure);
    EXPECT_EQ(testfix::ReadBytes(path), original);
    EXPECT_EQ(FolderNames(disk.Path()), names);
}

namespace {
// Writes bytes over a file in place, keeping its name: a change made under the repair's hands.
void Overwrite(const std::wstring& path, const std::string& bytes)
{
    testfix::WriteBytes(path, bytes);
}

// Makes the file size bytes long, the rest of it zeros, without writing them (a sparse file).
void Extend(const std::wstring& path, long long size)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end;
    end.QuadPart = size;
    EXPECT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file));
    CloseHandle(file);
}
} // namespace

// Each refusal that stands between a fault and a customer's lost file, reached: the repair says why, the file
// keeps its bytes and the folder holds nothing new. Where the fault cannot be made from outside (a new file
// that reads back otherwise than written, a file changed between two steps), the test puts it there.
TEST(Repairs, EveryRefusalLeavesEverythingAsItWas)
{
    const std::string damaged = Utf8(WithEncoding(DamagedListText(L"\r\n"), L"UTF-8"));
    const std::string changed = damaged + "\r\n";
    std::string notUtf8 = damaged;
    notUtf8.replace(notUtf8.find("Second"), 6, "Sec\xFFond");
    const std::string config = "[Main]\r\nUser Objects=Airplane\r\n[Trusted]\r\nC:\\FSX\\b.dll.abc=1\r\n";
    const auto repairList = [](const std::wstring& path) { return RepairLoaderList(ListOffer(path), kStamp); };
    const struct {
        const char* name;
        const wchar_t* file;
        const std::string& bytes;
        std::function<void(const std::wstring& path)> lay;
        std::function<RepairResult(const std::wstring& path)> repair;
        const std::string& after; // the file's bytes afterwards
        const wchar_t* says;
    } cases[] = {
        {"a list larger than a rewrite may hold", L"dll.xml", damaged,
         [](const std::wstring& path) { Extend(path, 3 * static_cast<long long>(kLongestRewrittenList) + 4); },
         repairList, damaged, L"larger than the 16 Mi characters a rewrite may hold in memory"},
        {"a list whose bytes are not the encoding it declares", L"dll.xml", notUtf8, nullptr, repairList, notUtf8,
         L"Its text does not read back to the same bytes in its encoding"},
        {"a new list that reads back otherwise than written", L"dll.xml", damaged, nullptr,
         [](const std::wstring& path) {
             FileSwapFaults faults;
             faults.afterNewFileWritten = [](const std::wstring& temporary) {
                 std::string bytes = testfix::ReadBytes(temporary);
                 bytes.replace(bytes.find("Second"), 6, "Secand");
                 Overwrite(temporary, bytes);
             };
             return RepairLoaderList(ListOffer(path), kStamp, faults);
         },
         damaged, L"The rewritten list did not read back as written (<Name> of entry 2 would not hold the text"},
        {"a list changed between its reading and the swap", L"dll.xml", damaged, nullptr,
         [&](const std::wstring& path) {
             FileSwapFaults faults;
             faults.afterNewFileWritten = [&](const std::wstring&) { Overwrite(path, changed); };
             return RepairLoaderList(ListOffer(path), kStamp, faults);
         },
         changed, L"The file changed while it was being repaired; run the report again."},
        {"a new list that reads back otherwise once in place", L"dll.xml", damaged, nullptr,
         [](const std::wstring& path) {
             FileSwapFaults faults;
             faults.afterSwap = [](const std::wstring& swapped) {
                 Overwrite(swapped, testfix::ReadBytes(swapped) + "x");
             };
             return RepairLoaderList(ListOffer(path), kStamp, faults);
         },
         damaged, L"The new file did not read back as it was written, so the original was put back."},
        {"a configuration with no line left to take out", L"fsx.cfg", config, nullptr,
         [](const std::wstring& path) {
             size_t lines = 0;
             std::wstring counted;
             EXPECT_FALSE(CountMistrustedLines(path, lines, counted));
             EXPECT_EQ(counted, L"It no longer holds a line that marks a module never to be loaded; run the report "
                                L"again.");
             return RepairMistrustedLines({RepairKind::MistrustedLines, path, L"", 0, 1}, kStamp);
         },
         config, L"It no longer holds a line that marks a module never to be loaded; run the report again."},
        {"closed before the repair began", L"dll.xml", damaged, nullptr,
         [](const std::wstring& path) {
             RepairPlan plan;
             plan.simulatorProgram = path + L".not-running.exe";
             const std::atomic<bool> stop{true};
             const std::vector<RepairResult> results = RunRepairs(
                 plan, {ListOffer(path), {RepairKind::MistrustedLines, path, L"", 0, 1}}, kStamp, stop);
             EXPECT_EQ(results.size(), 2u);
             EXPECT_FALSE(results.back().done);
             EXPECT_EQ(results.back().failure, results.front().failure) << "no repair begins after a close";
             return results.front();
         },
         damaged, L"Tarvik was closed before this repair began."},
    };
    for (const auto& c : cases) {
        const std::wstring folder = testfix::MakeScratchFolder(L"repair-refused");
        const std::wstring path = folder + L"\\" + c.file;
        testfix::WriteBytes(path, c.bytes);
        if (c.lay)
            c.lay(path);
        const std::string before = testfix::ReadBytes(path);
        const RepairResult result = c.repair(path);
        EXPECT_FALSE(result.done) << c.name;
        EXPECT_TRUE(result.unchanged) << c.name;
        EXPECT_TRUE(result.backupPath.empty()) << c.name;
        EXPECT_NE(result.failure.find(c.says), std::wstring::npos) << c.name << ": " << testfix::Narrow(result.failure);
        EXPECT_EQ(testfix::ReadBytes(path), c.lay ? before : c.after) << c.name;
        EXPECT_EQ(FolderNames(folder), std::set<std::wstring>{c.file}) << c.name;
    }
}

// The two steps of the swap that the disk or another program can refuse: the copy of the original (a disk with
// no room left) and the move of the new file into place (another program opened the original meanwhile). Each
// leaves the original as it was and nothing beside it.
TEST(FileSwap, RefusedStepsLeaveEverythingAsItWas)
{
    const std::string original = "[Trusted]\r\nC:\\a.dll.abc=-1\r\n";
    {
        testfix::FullDiskFolder disk;
        if (disk.Ready()) {
            const std::wstring path = disk.Path() + L"\\fsx.cfg";
            ASSERT_TRUE(disk.Fill({{L"fsx.cfg", original}}, 0));
            const std::set<std::wstring> names = FolderNames(disk.Path());
            const FileSwapResult result = SwapFileKeepingOriginal(path, original, "[Trusted]\r\n", kStamp);
            EXPECT_FALSE(result.done);
            EXPECT_TRUE(result.unchanged);
            EXPECT_NE(result.failure.find(L"Its copy could not be made beside it: the disk is full"),
                      std::wstring::npos)
                << testfix::Narrow(result.failure);
            EXPECT_EQ(testfix::ReadBytes(path), original);
            EXPECT_EQ(FolderNames(disk.Path()), names);
        }
    }
    const std::wstring folder = testfix::MakeScratchFolder(L"swap-opened");
    const std::wstring path = folder + L"\\fsx.cfg";
    testfix::WriteBytes(path, original);
    HANDLE reader = INVALID_HANDLE_VALUE;
    FileSwapFaults faults;
    // Opened to be read, as a viewer would: the swap may still read it, but not replace it.
    faults.afterNewFileWritten = [&](const std::wstring&) {
        reader = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    };
    const FileSwapResult result = SwapFileKeepingOriginal(path, original, "[Trusted]\r\n", kStamp, {}, faults);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    CloseHandle(reader);
    EXPECT_FALSE(result.done);
    EXPECT_TRUE(result.unchanged);
    EXPECT_NE(result.failure.find(L"The new file could not take its place: "), std::wstring::npos)
        << testfix::Narrow(result.failure);
    EXPECT_EQ(testfix::ReadBytes(path), original);
    EXPECT_EQ(FolderNames(folder), std::set<std::wstring>{L"fsx.cfg"});
}

// A new file that reads back wrong once in place, where the original cannot be put back either (another program
// took the file meanwhile): the sentence names the copy to put back by hand, and the copy is whole.
TEST(FileSwap, ACopyToPutBackByHandWhenTheOriginalCannotBe)
{
    const std::wstring folder = testfix::MakeScratchFolder(L"swap-held");
    const std::wstring path = folder + L"\\fsx.cfg";
    const std::string original = "[Trusted]\r\nC:\\a.dll.abc=-1\r\n";
    testfix::WriteBytes(path, original);
    HANDLE holder = INVALID_HANDLE_VALUE;
    FileSwapFaults faults;
    faults.afterSwap = [&](const std::wstring& swapped) {
        holder = CreateFileW(swapped.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    };
    const FileSwapResult result = SwapFileKeepingOriginal(path, original, "[Trusted]\r\n", kStamp, {}, faults);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    CloseHandle(holder);
    EXPECT_FALSE(result.done);
    EXPECT_FALSE(result.unchanged);
    ASSERT_EQ(result.backupPath, path + L"." + kStamp + L".bak");
    EXPECT_EQ(testfix::ReadBytes(result.backupPath), original);
    EXPECT_EQ(result.failure, L"The new file did not read back as it was written; the original is kept as " +
                                  result.backupPath + L": copy it back over fsx.cfg.");
    EXPECT_EQ(FolderNames(folder), (std::set<std::wstring>{L"fsx.cfg", L"fsx.cfg." + kStamp + L".bak"}));
}

// The simulator writes its configuration back when it exits: while its program runs, nothing is repaired.
TEST(Repairs, RefusedWhileTheSimulatorRuns)
{
    const std::wstring folder = testfix::MakeScratchFolder(L"repair-running");
    const std::wstring program = folder + L"\\fsx.exe";
    ASSERT_TRUE(CopyFileW(testfix::PeTestModule(L"StandIn32.exe").c_str(), program.c_str(), FALSE));
    const std::wstring list = folder + L"\\dll.xml";
    const std::string original = Utf8(WithEncoding(DamagedListText(L"\r\n"), L"UTF-8"));
    testfix::WriteBytes(list, original);

    PROCESS_INFORMATION process = {};
    ASSERT_NO_FATAL_FAILURE(Start(program, L"\"" + program + L"\"", process));
    EXPECT_TRUE(IsProgramRunning(program));
    // Another program of that name elsewhere is not the simulator.
    EXPECT_FALSE(IsProgramRunning(folder + L"\\elsewhere\\fsx.exe"));

    const RepairPlan plan{{ListOffer(list)}, program};
    const std::atomic<bool> stop{false};
    const std::vector<RepairResult> results = RunRepairs(plan, plan.offers, kStamp, stop);
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].done);
    EXPECT_EQ(results[0].failure, L"The simulator is running (" + program + L"): close it first, then repair again.");
    EXPECT_EQ(testfix::ReadBytes(list), original);
    EXPECT_EQ(FolderNames(folder), (std::set<std::wstring>{L"dll.xml", L"fsx.exe"}));
    EXPECT_FALSE(IsProgramRunning(program));
}

namespace {
class WinTrustRepair : public testing::Test {
protected:
    void SetState(DWORD state)
    {
        HKEY key = nullptr;
        ASSERT_EQ(
            RegCreateKeyExW(HKEY_CURRENT_USER, kWinTrustKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        RegSetValueExW(key, L"State", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&state), sizeof state);
        RegCloseKey(key);
    }
    DWORD State()
    {
        DWORD state = 0, size = sizeof state;
        RegGetValueW(HKEY_CURRENT_USER, kWinTrustKey, L"State", RRF_RT_REG_DWORD, nullptr, &state, &size);
        return state;
    }
    void TearDown() override { testfix::DeleteKeyTree(HKEY_CURRENT_USER, kWinTrustKey, 0); }

    const RepairOffer m_offer{RepairKind::WinTrustState, L"", L"", 0x63c00, 0};
};
} // namespace

TEST_F(WinTrustRepair, ClearsTheFlagOnly)
{
    SetState(0x63c00);
    const RepairResult result = RepairWinTrustState(m_offer);
    EXPECT_TRUE(result.done) << testfix::Narrow(result.failure);
    EXPECT_EQ(result.newState, 0x23c00u);
    EXPECT_EQ(State(), 0x23c00u);
}

TEST_F(WinTrustRepair, ChangedSinceTheReport)
{
    SetState(0x23c00);
    const RepairResult result = RepairWinTrustState(m_offer);
    EXPECT_FALSE(result.done);
    EXPECT_EQ(result.failure, L"It has changed since the report was written; run the report again.");
    EXPECT_EQ(State(), 0x23c00u);
}

// A value that does not read back as written (another program wrote it meanwhile) has the old one written again.
TEST_F(WinTrustRepair, ReadBackOtherwiseWritesTheOldValueAgain)
{
    SetState(0x63c00);
    const RepairResult result = RepairWinTrustState(m_offer, [&] { SetState(0x12345); });
    EXPECT_FALSE(result.done);
    EXPECT_EQ(result.failure, L"The new value did not read back as it was written, so the old one was written again.");
    EXPECT_EQ(State(), 0x63c00u);
}

// A key whose permissions let the user read it but not change it.
TEST_F(WinTrustRepair, DeniedKey)
{
    SetState(0x63c00);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kWinTrustKey, 0, READ_CONTROL | WRITE_DAC, &key), ERROR_SUCCESS);
    // The key's own permissions, put back afterwards: the prefix serves the tests after this one.
    DWORD size = 0;
    RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &size);
    std::vector<BYTE> original(size);
    ASSERT_EQ(RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, original.data(), &size), ERROR_SUCCESS);
    EXPLICIT_ACCESS_W allowed = {};
    wchar_t everyone[] = L"EVERYONE";
    BuildExplicitAccessWithNameW(&allowed, everyone, KEY_READ | WRITE_DAC | DELETE, GRANT_ACCESS, NO_INHERITANCE);
    PACL acl = nullptr;
    ASSERT_EQ(SetEntriesInAclW(1, &allowed, nullptr, &acl), ERROR_SUCCESS);
    SECURITY_DESCRIPTOR descriptor;
    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE);
    ASSERT_EQ(RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor), ERROR_SUCCESS);
    LocalFree(acl);
    HKEY probe = nullptr;
    const bool enforced =
        RegOpenKeyExW(HKEY_CURRENT_USER, kWinTrustKey, 0, KEY_SET_VALUE, &probe) == ERROR_ACCESS_DENIED;
    if (probe)
        RegCloseKey(probe);

    const RepairResult result = RepairWinTrustState(m_offer);
    const DWORD state = State();
    RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, original.data());
    RegCloseKey(key);
    if (!enforced)
        GTEST_SKIP() << "this registry does not hold keys to their permissions";
    EXPECT_FALSE(result.done);
    EXPECT_EQ(result.failure, L"Access to its registry key was denied.");
    EXPECT_EQ(state, 0x63c00u);
}

// The configuration in UTF-16, as Prepar3D writes its own: the "never" lines go, every other byte stays.
TEST(MistrustedLinesRepair, TakesOutTheNeverLinesAndKeepsTheOriginal)
{
    const std::wstring folder = testfix::MakeScratchFolder(L"repair-trusted");
    const std::wstring path = folder + L"\\fsx.cfg";
    const std::string original =
        Utf16Bytes(L"[Main]\r\nUser Objects=Airplane\r\n[Trusted]\r\nD:\\\u0421\u0438\u043c\\a.dll.abc=-1\r\n"
                   L"C:\\FSX\\b.dll.abc=1\r\n",
                   false);
    testfix::WriteBytes(path, original);
    const RepairResult result = RepairMistrustedLines({RepairKind::MistrustedLines, path, L"", 0, 1}, kStamp);
    ASSERT_TRUE(result.done) << testfix::Narrow(result.failure);
    EXPECT_EQ(result.removedLines, 1u);
    EXPECT_EQ(testfix::ReadBytes(result.backupPath), original);
    EXPECT_EQ(testfix::ReadBytes(path),
              Utf16Bytes(L"[Main]\r\nUser Objects=Airplane\r\n[Trusted]\r\nC:\\FSX\\b.dll.abc=1\r\n", false));
}
