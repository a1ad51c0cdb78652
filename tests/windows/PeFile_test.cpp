#include "tests/windows/WineFixture.h"
#include "checks/formats/ManifestDependencies.h"
#include "core/Paths.h"
#include "platform/UniqueHandles.h"
#include "probes/FileHelpers.h"
#include "probes/PeFile_win.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {
std::string Joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const auto& name : names)
        text += (text.empty() ? "" : ",") + name;
    return text;
}

uint32_t Get32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 4; i-- > 0;)
        value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}
void Put32(std::string& bytes, size_t at, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// Where a module's section table starts: after the PE signature, the file header and the optional header.
size_t SectionTableOffset(const std::string& module)
{
    const size_t fileHeader = Get32(module, 0x3C) + 4;
    return fileHeader + 20 + (Get32(module, fileHeader + 16) & 0xFFFF);
}

// The module with empty sections (addresses past its image, no bytes in the file) in front of its own
// in the section table, up to count in all; its headers grow and its sections' bytes move down with them.
std::string WithEmptySections(const std::string& module, size_t count)
{
    const size_t fileHeader = Get32(module, 0x3C) + 4;
    const size_t optionalHeader = fileHeader + 20;
    const size_t table = SectionTableOffset(module);
    const size_t ownCount = Get32(module, fileHeader + 2) & 0xFFFF;
    const uint32_t imageSize = Get32(module, optionalHeader + 56);
    const uint32_t fileAlignment = Get32(module, optionalHeader + 36);
    const uint32_t headersSize = Get32(module, optionalHeader + 60);
    const uint32_t grownSize =
        static_cast<uint32_t>((table + 40 * count + fileAlignment - 1) / fileAlignment * fileAlignment);

    std::string empty(40 * (count - ownCount), '\0');
    for (size_t i = 0; i < count - ownCount; ++i) {
        Put32(empty, 40 * i + 8, 0x1000);
        Put32(empty, 40 * i + 12, imageSize + static_cast<uint32_t>(count - ownCount - 1 - i) * 0x1000);
    }
    std::string own = module.substr(table, 40 * ownCount);
    for (size_t i = 0; i < ownCount; ++i) {
        if (Get32(own, 40 * i + 20) != 0)
            Put32(own, 40 * i + 20, Get32(own, 40 * i + 20) + grownSize - headersSize);
    }
    std::string grown = module.substr(0, table) + empty + own;
    grown.resize(grownSize, '\0');
    grown += module.substr(headersSize);
    grown[fileHeader + 2] = static_cast<char>(count);
    grown[fileHeader + 3] = static_cast<char>(count >> 8);
    Put32(grown, optionalHeader + 60, grownSize);
    return grown;
}

// The module as a mixed-mode .NET module: a CLR header and a metadata root naming runtimeVersion, laid in
// the free room of its headers after the section table, and the CLR directory (14) pointing at them.
std::string AsDotNetModule(const std::string& module, const std::string& runtimeVersion)
{
    std::string managed = module;
    const size_t fileHeader = Get32(module, 0x3C) + 4;
    const size_t optionalHeader = fileHeader + 20;
    const size_t sections = Get32(module, fileHeader + 2) & 0xFFFF;
    const size_t header = (SectionTableOffset(module) + 40 * sections + 15) & ~size_t{15};
    const size_t root = header + 72;
    const size_t versionBytes = (runtimeVersion.size() + 4) & ~size_t{3};
    if (root + 16 + versionBytes + 4 > Get32(module, optionalHeader + 60))
        throw std::runtime_error("no room in the headers");
    Put32(managed, optionalHeader + 96 + 14 * 8, static_cast<uint32_t>(header));
    Put32(managed, optionalHeader + 96 + 14 * 8 + 4, 72);
    Put32(managed, header, 72);
    Put32(managed, header + 8, static_cast<uint32_t>(root));
    Put32(managed, header + 12, static_cast<uint32_t>(16 + versionBytes + 4));
    Put32(managed, root, 0x424A5342); // "BSJB"
    Put32(managed, root + 4, 0x00010001);
    Put32(managed, root + 12, static_cast<uint32_t>(versionBytes));
    managed.replace(root + 16, runtimeVersion.size(), runtimeVersion);
    return managed;
}

// Makes the file length bytes long; past what was written it holds no data on the disk.
void LayTo(const std::wstring& path, unsigned long long length)
{
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file) << GetLastError();
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(length);
    ASSERT_TRUE(SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN)) << GetLastError();
    ASSERT_TRUE(SetEndOfFile(file.Get())) << GetLastError();
}
} // namespace

TEST(PeFile, ReadsModulesBuiltByTheCrossCompilers)
{
    const std::wstring folder = testfix::PeTestModuleFolder();
    const struct {
        const wchar_t* file;
        PeMachine machine;
        bool is64;
        const char* imports;
        bool hasManifest;
    } cases[] = {
        {L"Plain32.dll", PeMachine::I386, false, "KERNEL32.dll", false},
        {L"Plain64.dll", PeMachine::AMD64, true, "KERNEL32.dll", false},
        {L"SimConnectClient32.dll", PeMachine::I386, false, "msvcr90.dll", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testfix::Narrow(c.file));
        const PeImageFacts facts = ReadPeFile(folder + L"\\" + c.file);
        EXPECT_TRUE(facts.fileRead);
        EXPECT_TRUE(facts.isPe);
        EXPECT_TRUE(facts.isDll);
        EXPECT_EQ(facts.machine, c.machine);
        EXPECT_EQ(facts.is64, c.is64);
        EXPECT_EQ(Joined(facts.importedDlls), c.imports);
        EXPECT_TRUE(facts.delayImportedDlls.empty());
        EXPECT_EQ(facts.manifest.empty(), !c.hasManifest);
        EXPECT_EQ(facts.reason, "");
    }
}

TEST(PeFile, ReadsTheRuntimeVersionOfADotNetModule)
{
    const std::string plain = testfix::ReadBytes(testfix::PeTestModuleFolder() + L"\\Plain32.dll");
    const std::wstring folder = testfix::MakeScratchFolder(L"pe-dotnet");
    for (const char* runtime : {"v2.0.50727", "v4.0.30319"}) {
        SCOPED_TRACE(runtime);
        const std::wstring path = folder + L"\\Managed.dll";
        testfix::WriteBytes(path, AsDotNetModule(plain, runtime));
        const PeImageFacts facts = ReadPeFile(path);
        EXPECT_TRUE(facts.hasClrHeader);
        EXPECT_EQ(facts.runtimeVersion, runtime);
        EXPECT_EQ(Joined(facts.importedDlls), "KERNEL32.dll");
        EXPECT_EQ(facts.reason, "");
    }
    const PeImageFacts native = ReadPeFile(testfix::PeTestModuleFolder() + L"\\Plain32.dll");
    EXPECT_FALSE(native.hasClrHeader);
    EXPECT_EQ(native.runtimeVersion, "");
}

TEST(PeFile, TheEmbeddedManifestNamesTheSimConnectVersion)
{
    const PeImageFacts facts = ReadPeFile(testfix::PeTestModuleFolder() + L"\\SimConnectClient32.dll");
    const std::vector<AssemblyDependency> dependencies = ManifestDependencies(facts.manifest);
    ASSERT_EQ(dependencies.size(), 1u) << facts.manifest;
    EXPECT_EQ(dependencies[0].name, "Microsoft.FlightSimulator.SimConnect");
    EXPECT_EQ(dependencies[0].version, "10.0.61259.0");
    EXPECT_EQ(dependencies[0].processorArchitecture, "x86");
}

TEST(PeFile, ThisTestProgramIsAnExeOfItsOwnBuild)
{
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    const PeImageFacts facts = ReadPeFile(program);
    EXPECT_TRUE(facts.isPe);
    EXPECT_FALSE(facts.isDll);
    EXPECT_EQ(facts.machine, sizeof(void*) == 8 ? PeMachine::AMD64 : PeMachine::I386);
    EXPECT_NE(Joined(facts.importedDlls).find("KERNEL32.dll"), std::string::npos) << Joined(facts.importedDlls);
}

// A module the simulator has loaded is held open by the loader; it must still be readable.
TEST(PeFile, AModuleInUseIsRead)
{
    const std::wstring path =
        testfix::PeTestModuleFolder() + (sizeof(void*) == 8 ? L"\\Plain64.dll" : L"\\Plain32.dll");
    HMODULE loaded = LoadLibraryW(path.c_str());
    ASSERT_NE(loaded, nullptr) << GetLastError();
    const PeImageFacts facts = ReadPeFile(path);
    FreeLibrary(loaded);
    EXPECT_TRUE(facts.isPe);
    EXPECT_EQ(facts.reason, "");
}

TEST(PeFile, FilesThatAreNotModules)
{
    const std::wstring folder = testfix::MakeScratchFolder(L"pe");
    testfix::WriteBytes(folder + L"\\notes.dll", "This add-on needs SimConnect.\r\n");
    testfix::WriteBytes(folder + L"\\empty.dll", "");
    const struct {
        const wchar_t* file;
        const char* reason;
    } cases[] = {
        {L"notes.dll", "no MZ signature"},
        {L"empty.dll", "empty file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testfix::Narrow(c.file));
        const PeImageFacts facts = ReadPeFile(folder + L"\\" + c.file);
        EXPECT_TRUE(facts.fileRead);
        EXPECT_FALSE(facts.isPe);
        EXPECT_EQ(facts.reason, c.reason);
    }
}

TEST(PeFile, ModuleBeyond260Characters)
{
    const std::wstring folder = testfix::MakeFolderOfLength(testfix::MakeScratchFolder(L"pe-long"), 280);
    const std::wstring path = folder + L"\\Plain32.dll";
    ASSERT_TRUE(CopyFileW(LongPathForm(testfix::PeTestModuleFolder() + L"\\Plain32.dll").c_str(),
                          LongPathForm(path).c_str(), FALSE))
        << GetLastError();
    const PeImageFacts facts = ReadPeFile(path);
    EXPECT_TRUE(facts.isPe);
    EXPECT_EQ(facts.machine, PeMachine::I386);
    EXPECT_EQ(Joined(facts.importedDlls), "KERNEL32.dll");
}

TEST(PeFile, FilesThatCannotBeRead)
{
    const std::wstring folder = testfix::MakeScratchFolder(L"pe-unreadable");
    const std::wstring locked = folder + L"\\locked.dll";
    testfix::WriteBytes(locked, "MZ");
    // Held open without sharing, as an installer writing the file would.
    UniqueFile holder(CreateFileW(locked.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder);

    const struct {
        std::wstring path;
        uint32_t systemError;
        const char* reason;
    } cases[] = {
        {folder + L"\\missing.dll", 2, "cannot open the file (error 2)"},
        {folder + L"\\no folder\\missing.dll", 3, "cannot open the file (error 3)"},
        {locked, 32, "cannot open the file (error 32)"},
        {folder, 5, "cannot open the file (error 5)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testfix::Narrow(c.path));
        const PeImageFacts facts = ReadPeFile(c.path);
        EXPECT_FALSE(facts.fileRead);
        EXPECT_FALSE(facts.isPe);
        EXPECT_EQ(facts.systemError, c.systemError);
        EXPECT_EQ(facts.reason, c.reason);
    }
}

// A module is read by the pieces its facts are drawn from: its size no longer matters, nor the length of
// its section table, and a file that ends early gives what the reader of the same bytes in memory gives.
TEST(PeFile, ReadsThePiecesTheFactsAreDrawnFrom)
{
    const std::string plain = testfix::ReadBytes(testfix::PeTestModuleFolder() + L"\\Plain32.dll");
    ASSERT_GT(plain.size(), 0u);
    const std::string withSections = WithEmptySections(plain, 65535);
    const size_t importName = plain.rfind(std::string("KERNEL32.dll", 13));
    ASSERT_NE(importName, std::string::npos);
    const struct {
        const wchar_t* file;
        std::string bytes;
        unsigned long long layTo; // 0: as written
        const char* reasonHas;    // empty for a whole module, which gives no reason
    } cases[] = {
        {L"larger-than-256-MB.dll", plain, 300ull * 1024 * 1024, ""},
        {L"65535-sections.dll", withSections, 0, ""},
        {L"65535-sections-larger-than-256-MB.dll", withSections, 257ull * 1024 * 1024, ""},
        {L"ends-inside-the-section-table.dll", plain.substr(0, SectionTableOffset(plain) + 40 + 8), 0,
         "section table cut off"},
        {L"ends-inside-the-import-name.dll", plain.substr(0, importName + 4), 0, "import name outside the file"},
    };
    const std::wstring folder = testfix::MakeScratchFolder(L"pe-pieces");
    for (const auto& c : cases) {
        SCOPED_TRACE(testfix::Narrow(c.file));
        const std::wstring path = folder + L"\\" + c.file;
        testfix::WriteBytes(path, c.bytes);
        if (c.layTo != 0)
            LayTo(path, c.layTo);
        const PeImageFacts facts = ReadPeFile(path);
        const PeImageFacts expected = ReadPeImage(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
        EXPECT_TRUE(facts.fileRead);
        EXPECT_TRUE(facts.isPe);
        EXPECT_EQ(facts.machine, expected.machine);
        EXPECT_EQ(facts.isDll, expected.isDll);
        EXPECT_EQ(facts.is64, expected.is64);
        EXPECT_EQ(Joined(facts.importedDlls), Joined(expected.importedDlls));
        EXPECT_EQ(Joined(facts.delayImportedDlls), Joined(expected.delayImportedDlls));
        EXPECT_EQ(facts.manifest, expected.manifest);
        EXPECT_EQ(facts.reason, expected.reason);
        if (*c.reasonHas == 0) {
            EXPECT_EQ(Joined(facts.importedDlls), "KERNEL32.dll");
            EXPECT_EQ(facts.reason, "");
        } else {
            EXPECT_NE(facts.reason.find(c.reasonHas), std::string::npos) << facts.reason;
        }
    }
}
