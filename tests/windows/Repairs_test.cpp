#include "tests/windows/WineFixture.h"
#include "tests/Utf16Bytes.h"

#include "checks/formats/LoaderListDocument.h"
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
#include <set>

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
} // namespace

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
        const std::wstring folder = testfix::MakeScratchFolder(L"repair-list");
        const std::wstring path = folder + L"\\dll.xml";
        testfix::WriteBytes(path, c.bytes);
        const RepairResult result = RepairLoaderList(ListOffer(path), kStamp);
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

// The simulator writes its configuration back when it exits: while its program runs, nothing is repaired.
TEST(Repairs, RefusedWhileTheSimulatorRuns)
{
    const std::wstring folder = testfix::MakeScratchFolder(L"repair-running");
    const std::wstring program = folder + L"\\fsx.exe";
    ASSERT_TRUE(CopyFileW(testfix::PeTestModule(L"StandIn32.exe").c_str(), program.c_str(), FALSE));
    const std::wstring list = folder + L"\\dll.xml";
    const std::string original = Utf8(WithEncoding(DamagedListText(L"\r\n"), L"UTF-8"));
    testfix::WriteBytes(list, original);

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::wstring commandLine = L"\"" + program + L"\"";
    ASSERT_TRUE(CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process));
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
