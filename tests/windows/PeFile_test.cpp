#include "tests/windows/WineFixture.h"
#include "checks/ManifestDependencies.h"
#include "core/Paths.h"
#include "platform/UniqueHandles.h"
#include "probes/FileHelpers.h"
#include "probes/PeFile_win.h"

#include <gtest/gtest.h>

namespace {
// The modules CMake builds for this test (tests/windows/modules/), in pe-modules beside this program.
std::wstring ModuleFolder()
{
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    return FolderOfPath(program) + L"\\pe-modules";
}

std::string Joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const auto& name : names)
        text += (text.empty() ? "" : ",") + name;
    return text;
}
} // namespace

TEST(PeFile, ReadsModulesBuiltByTheCrossCompilers)
{
    const std::wstring folder = ModuleFolder();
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

TEST(PeFile, TheEmbeddedManifestNamesTheSimConnectVersion)
{
    const PeImageFacts facts = ReadPeFile(ModuleFolder() + L"\\SimConnectClient32.dll");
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
    const std::wstring path = ModuleFolder() + (sizeof(void*) == 8 ? L"\\Plain64.dll" : L"\\Plain32.dll");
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
    ASSERT_TRUE(CopyFileW(LongPathForm(ModuleFolder() + L"\\Plain32.dll").c_str(), LongPathForm(path).c_str(), FALSE))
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

    const std::wstring huge = folder + L"\\huge.dll";
    {
        UniqueFile file(CreateFileW(huge.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        ASSERT_TRUE(file);
        LARGE_INTEGER size;
        size.QuadPart = kMaxPeFileBytes + 1;
        ASSERT_TRUE(SetFilePointerEx(file.Get(), size, nullptr, FILE_BEGIN));
        ASSERT_TRUE(SetEndOfFile(file.Get()));
    }

    const struct {
        std::wstring path;
        uint32_t systemError;
        const char* reason;
    } cases[] = {
        {folder + L"\\missing.dll", 2, "cannot open the file (error 2)"},
        {folder + L"\\no folder\\missing.dll", 3, "cannot open the file (error 3)"},
        {locked, 32, "cannot open the file (error 32)"},
        {folder, 5, "cannot open the file (error 5)"},
        {huge, 0, "larger than 256 MB"},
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
