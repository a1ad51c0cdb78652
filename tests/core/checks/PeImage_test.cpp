#include "checks/formats/PeImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {
constexpr size_t kHeadersSize = 0x200;
constexpr uint32_t kSectionRva = 0x1000;
constexpr uint64_t kImageBase = 0x10000000;
constexpr uint32_t kSubdirectory = 0x80000000;

void Put16(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    Put16(bytes, at, value & 0xFFFF);
    Put16(bytes, at + 2, value >> 16);
}
void Put64(std::vector<uint8_t>& bytes, size_t at, uint64_t value)
{
    Put32(bytes, at, static_cast<uint32_t>(value));
    Put32(bytes, at + 4, static_cast<uint32_t>(value >> 32));
}

// A change that spoils one field of a built image, for tables of damaged files.
using Spoil = std::function<void(std::vector<uint8_t>&)>;
Spoil Set32(size_t at, uint32_t value)
{
    return [=](std::vector<uint8_t>& b) { Put32(b, at, value); };
}

struct ImageSpec {
    uint16_t machine = 0x014C;
    bool is64 = false;
    bool isDll = true;
    std::vector<std::string> imports;
    std::vector<std::string> delayImports;
    bool delayByAddress = false; // the old linkers' delay-load table of addresses instead of RVAs
    std::string manifest;        // none when empty
    bool managed = false;        // a .NET module: a CLR header and a metadata root naming runtimeVersion
    std::string runtimeVersion;
    uint32_t directoryRoom = 16; // data directories the optional header has room for
    uint32_t directoryCount = 16;
    size_t codeBytes = 0; // a second section of code after the first, as large as a real module's body
};

// A module as a linker lays it out: headers, then one section at RVA 0x1000 (file offset 0x200) with
// the import table, the delay-load table and the resource tree. The file offsets of the parts are kept
// for the tests that spoil them.
struct TestImage {
    std::vector<uint8_t> bytes;
    size_t optionalHeader = 0;
    size_t optionalHeaderEnd = 0;
    size_t importDescriptors = 0;
    size_t resourceRoot = 0;
    size_t manifestNameEntry = 0;
    size_t manifestLanguageEntry = 0;
    size_t manifestDataEntry = 0;
    size_t clrHeader = 0;
    size_t metadataRoot = 0;
    size_t directories = 0; // the data directories in the optional header

    size_t Directory(int index) const { return directories + index * 8u; }
};

size_t OffsetOfRva(uint32_t rva)
{
    return rva - kSectionRva + kHeadersSize;
}

TestImage BuildImage(const ImageSpec& spec)
{
    TestImage image;
    std::vector<uint8_t> section;
    auto add = [&](size_t count) {
        section.resize((section.size() + 3) & ~size_t{3});
        uint32_t rva = kSectionRva + static_cast<uint32_t>(section.size());
        section.resize(section.size() + count);
        return rva;
    };
    auto addText = [&](const std::string& text) {
        uint32_t rva = add(text.size() + 1);
        std::copy(text.begin(), text.end(), section.begin() + (rva - kSectionRva));
        return rva;
    };
    auto at = [](uint32_t rva) { return rva - kSectionRva; };

    uint32_t importTable = 0, delayTable = 0, resourceRoot = 0;
    std::vector<uint32_t> nameRvas;
    if (!spec.imports.empty()) {
        importTable = add(20 * (spec.imports.size() + 1));
        uint32_t thunks = add(8); // an empty address table, enough for the loader's walk
        for (const auto& name : spec.imports)
            nameRvas.push_back(addText(name));
        for (size_t i = 0; i < spec.imports.size(); ++i) {
            Put32(section, at(importTable) + 20 * i, thunks);
            Put32(section, at(importTable) + 20 * i + 12, nameRvas[i]);
            Put32(section, at(importTable) + 20 * i + 16, thunks);
        }
    }
    if (!spec.delayImports.empty()) {
        delayTable = add(32 * (spec.delayImports.size() + 1));
        for (size_t i = 0; i < spec.delayImports.size(); ++i) {
            uint32_t name = addText(spec.delayImports[i]);
            Put32(section, at(delayTable) + 32 * i, spec.delayByAddress ? 0 : 1);
            Put32(section, at(delayTable) + 32 * i + 4,
                  spec.delayByAddress ? static_cast<uint32_t>(kImageBase + name) : name);
        }
    }
    // Type 24 -> name 2 -> language 0x409 -> data entry -> the manifest's bytes.
    uint32_t resourceSize = 0;
    if (!spec.manifest.empty()) {
        resourceRoot = add(24);
        uint32_t names = add(24), languages = add(24), dataEntry = add(16);
        uint32_t data = addText(spec.manifest);
        const struct {
            uint32_t directory, id, target;
        } levels[] = {{resourceRoot, 24, kSubdirectory | (names - resourceRoot)},
                      {names, 2, kSubdirectory | (languages - resourceRoot)},
                      {languages, 0x409, dataEntry - resourceRoot}};
        for (const auto& level : levels) {
            Put16(section, at(level.directory) + 14, 1);
            Put32(section, at(level.directory) + 16, level.id);
            Put32(section, at(level.directory) + 20, level.target);
        }
        Put32(section, at(dataEntry), data);
        Put32(section, at(dataEntry) + 4, static_cast<uint32_t>(spec.manifest.size()));
        resourceSize = static_cast<uint32_t>(section.size()) - (resourceRoot - kSectionRva);
        image.resourceRoot = OffsetOfRva(resourceRoot);
        image.manifestNameEntry = OffsetOfRva(names) + 16;
        image.manifestLanguageEntry = OffsetOfRva(languages) + 16;
        image.manifestDataEntry = OffsetOfRva(dataEntry);
    }
    // The CLR header (72 bytes) and the metadata root: signature, versions 1.1, the version text's length
    // (its NUL included, rounded up to 4), the text, flags and a stream count of 0.
    uint32_t clrHeader = 0;
    if (spec.managed) {
        clrHeader = add(72);
        const size_t versionBytes = (spec.runtimeVersion.size() + 4) & ~size_t{3};
        const uint32_t metadata = add(16 + versionBytes + 4);
        Put32(section, at(clrHeader), 72);
        Put16(section, at(clrHeader) + 4, 2);
        Put16(section, at(clrHeader) + 6, 5);
        Put32(section, at(clrHeader) + 8, metadata);
        Put32(section, at(clrHeader) + 12, static_cast<uint32_t>(16 + versionBytes + 4));
        Put32(section, at(metadata), 0x424A5342);
        Put16(section, at(metadata) + 4, 1);
        Put16(section, at(metadata) + 6, 1);
        Put32(section, at(metadata) + 12, static_cast<uint32_t>(versionBytes));
        std::copy(spec.runtimeVersion.begin(), spec.runtimeVersion.end(), section.begin() + at(metadata) + 16);
        image.clrHeader = OffsetOfRva(clrHeader);
        image.metadataRoot = OffsetOfRva(metadata);
    }
    const uint32_t virtualSize = static_cast<uint32_t>(section.size());
    section.resize((section.size() + 0x1FF) & ~size_t{0x1FF});

    std::vector<uint8_t>& bytes = image.bytes;
    bytes.assign(kHeadersSize, 0);
    bytes[0] = 'M';
    bytes[1] = 'Z';
    Put32(bytes, 0x3C, 0x40);
    bytes[0x40] = 'P';
    bytes[0x41] = 'E';
    const size_t fileHeader = 0x44;
    const size_t directoriesStart = spec.is64 ? 112 : 96;
    const uint16_t optionalHeaderSize = static_cast<uint16_t>(directoriesStart + 8 * spec.directoryRoom);
    Put16(bytes, fileHeader, spec.machine);
    Put16(bytes, fileHeader + 2, spec.codeBytes == 0 ? 1 : 2);
    Put16(bytes, fileHeader + 16, optionalHeaderSize);
    Put16(bytes, fileHeader + 18, 0x0002 | (spec.is64 ? 0x0020 : 0x0100) | (spec.isDll ? 0x2000 : 0));
    const size_t optional = fileHeader + 20;
    image.optionalHeader = optional;
    image.optionalHeaderEnd = optional + optionalHeaderSize;
    image.directories = optional + directoriesStart;
    Put16(bytes, optional, spec.is64 ? 0x20B : 0x10B);
    if (spec.is64)
        Put64(bytes, optional + 24, kImageBase);
    else
        Put32(bytes, optional + 28, static_cast<uint32_t>(kImageBase));
    Put32(bytes, optional + 32, 0x1000); // section alignment
    Put32(bytes, optional + 36, 0x200);  // file alignment
    Put32(bytes, optional + 56, kSectionRva + ((virtualSize + 0xFFF) & ~0xFFFu));
    Put32(bytes, optional + 60, kHeadersSize);
    Put32(bytes, optional + directoriesStart - 4, spec.directoryCount);
    const struct {
        uint32_t index, rva, size;
    } directories[] = {{1, importTable, static_cast<uint32_t>(20 * (spec.imports.size() + 1))},
                       {2, resourceRoot, resourceSize},
                       {13, delayTable, static_cast<uint32_t>(32 * (spec.delayImports.size() + 1))},
                       {14, clrHeader, 72}};
    for (const auto& directory : directories) {
        if (directory.rva != 0 && directory.index < spec.directoryRoom) {
            Put32(bytes, optional + directoriesStart + 8 * directory.index, directory.rva);
            Put32(bytes, optional + directoriesStart + 8 * directory.index + 4, directory.size);
        }
    }
    const size_t sectionHeader = optional + optionalHeaderSize;
    std::copy_n(".rdata", 6, bytes.begin() + sectionHeader);
    Put32(bytes, sectionHeader + 8, virtualSize);
    Put32(bytes, sectionHeader + 12, kSectionRva);
    Put32(bytes, sectionHeader + 16, static_cast<uint32_t>(section.size()));
    Put32(bytes, sectionHeader + 20, kHeadersSize);
    Put32(bytes, sectionHeader + 36, 0x40000040); // initialized data, readable
    bytes.insert(bytes.end(), section.begin(), section.end());
    if (spec.codeBytes != 0) {
        const size_t codeHeader = sectionHeader + 40;
        const uint32_t codeRva = kSectionRva + ((virtualSize + 0xFFF) & ~0xFFFu);
        std::copy_n(".text", 5, bytes.begin() + codeHeader);
        Put32(bytes, codeHeader + 8, static_cast<uint32_t>(spec.codeBytes));
        Put32(bytes, codeHeader + 12, codeRva);
        Put32(bytes, codeHeader + 16, static_cast<uint32_t>(spec.codeBytes));
        Put32(bytes, codeHeader + 20, static_cast<uint32_t>(bytes.size()));
        Put32(bytes, codeHeader + 36, 0x60000020); // code, readable, executable
        bytes.resize(bytes.size() + spec.codeBytes, 0xCC);
    }
    if (importTable != 0)
        image.importDescriptors = OffsetOfRva(importTable);
    return image;
}

// A module file read through the source interface from memory, counting what the reader asks for. It
// can also stand for a file that shrinks while it is read: after fullReads reads it delivers nothing
// past shrinkTo.
class TestSource : public PeByteSource {
public:
    TestSource(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_size(size) {}

    uint64_t Size() const override { return m_size; }
    size_t Read(uint64_t offset, void* into, size_t count) override
    {
        ++reads;
        const uint64_t end = reads > fullReads ? std::min<uint64_t>(shrinkTo, m_size) : m_size;
        const size_t arrived = offset >= end ? 0 : static_cast<size_t>(std::min<uint64_t>(count, end - offset));
        if (arrived < count && end < m_size)
            cameShort = true;
        std::copy_n(m_bytes + offset, arrived, static_cast<uint8_t*>(into));
        bytesRead += arrived;
        return arrived;
    }

    size_t reads = 0;
    uint64_t bytesRead = 0;
    size_t fullReads = SIZE_MAX;
    uint64_t shrinkTo = UINT64_MAX;
    // A read delivered less than it would have before the source shrank.
    bool cameShort = false;

private:
    const uint8_t* m_bytes;
    size_t m_size;
};

// Every fact on one line each, so that two readings compare at once and a difference shows where.
std::string Described(const PeImageFacts& facts)
{
    std::string text = "fileRead " + std::to_string(facts.fileRead) + "\nsystemError " +
                       std::to_string(facts.systemError) + "\nisPe " + std::to_string(facts.isPe) + "\nmachine " +
                       std::to_string(static_cast<int>(facts.machine)) + " " + std::to_string(facts.machineValue) +
                       "\nisDll " + std::to_string(facts.isDll) + "\nis64 " + std::to_string(facts.is64);
    for (const std::string& name : facts.importedDlls)
        text += "\nimport " + name;
    for (const std::string& name : facts.delayImportedDlls)
        text += "\ndelay-load " + name;
    return text + "\nmanifest " + facts.manifest + "\nclr " + std::to_string(facts.hasClrHeader) + "\nruntime " +
           facts.runtimeVersion + "\nreason " + facts.reason;
}

// An exact-size copy, so that a read past the end is a heap overflow the sanitizer reports. The module
// is read both from memory and through a source, and the two readings must agree.
PeImageFacts Read(const std::vector<uint8_t>& bytes, size_t size)
{
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size]);
    std::copy_n(bytes.begin(), size, copy.get());
    const PeImageFacts facts = ReadPeImage(copy.get(), size);
    TestSource source(copy.get(), size);
    EXPECT_EQ(Described(ReadPeImage(source)), Described(facts));
    return facts;
}
PeImageFacts Read(const std::vector<uint8_t>& bytes)
{
    return Read(bytes, bytes.size());
}

std::string Joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const auto& name : names)
        text += (text.empty() ? "" : ",") + name;
    return text;
}

const char kManifest[] =
    "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\"><dependency><dependentAssembly>"
    "<assemblyIdentity type=\"win32\" name=\"Microsoft.FlightSimulator.SimConnect\" version=\"10.0.61259.0\" "
    "processorArchitecture=\"x86\" publicKeyToken=\"67c7c14424d61b5b\"/></dependentAssembly></dependency></assembly>";

ImageSpec AddonDll32()
{
    ImageSpec spec;
    spec.imports = {"KERNEL32.dll", "msvcr90.dll", "SimConnect.dll"};
    spec.delayImports = {"d3d9.dll"};
    spec.manifest = kManifest;
    return spec;
}

// A mixed-mode add-on (C++/CLI): native imports and manifest, and a CLR header.
ImageSpec ManagedDll32(const std::string& runtimeVersion = "v2.0.50727")
{
    ImageSpec spec = AddonDll32();
    spec.managed = true;
    spec.runtimeVersion = runtimeVersion;
    return spec;
}

struct SectionHeader {
    uint32_t virtualAddress;
    uint32_t virtualSize;
    uint32_t rawOffset;
    uint32_t rawSize;
};

// The image (of one section) with more headers in its section table, before and after its own; the
// headers grow and the section's raw data moves down with them.
std::vector<uint8_t> WithSections(const TestImage& image, const std::vector<SectionHeader>& before,
                                  const std::vector<SectionHeader>& after)
{
    const size_t table = image.optionalHeaderEnd;
    const size_t count = before.size() + 1 + after.size();
    const size_t headersSize = (table + 40 * count + 0x1FF) & ~size_t{0x1FF};
    std::vector<uint8_t> bytes(headersSize, 0);
    std::copy_n(image.bytes.begin(), table, bytes.begin());
    size_t at = table;
    auto put = [&](const SectionHeader& section) {
        Put32(bytes, at + 8, section.virtualSize);
        Put32(bytes, at + 12, section.virtualAddress);
        Put32(bytes, at + 16, section.rawSize);
        Put32(bytes, at + 20, section.rawOffset);
        at += 40;
    };
    for (const SectionHeader& section : before)
        put(section);
    std::copy_n(image.bytes.begin() + table, 40, bytes.begin() + at);
    Put32(bytes, at + 20, static_cast<uint32_t>(headersSize));
    at += 40;
    for (const SectionHeader& section : after)
        put(section);
    Put16(bytes, 0x44 + 2, static_cast<uint32_t>(count));
    Put32(bytes, image.optionalHeader + 60, static_cast<uint32_t>(headersSize));
    bytes.insert(bytes.end(), image.bytes.begin() + kHeadersSize, image.bytes.end());
    return bytes;
}
} // namespace

TEST(PeImage, ReadsTheHeadersImportsAndManifestOfModules)
{
    ImageSpec dll64 = AddonDll32();
    dll64.machine = 0x8664;
    dll64.is64 = true;
    dll64.imports = {"KERNEL32.dll", "VCRUNTIME140.dll", "api-ms-win-crt-runtime-l1-1-0.dll"};
    ImageSpec exe32 = AddonDll32();
    exe32.isDll = false;
    exe32.manifest.clear();
    ImageSpec arm64;
    arm64.machine = 0xAA64;
    arm64.is64 = true;
    ImageSpec delayByAddress = AddonDll32();
    delayByAddress.delayImports = {"old.dll", "older.dll"};
    delayByAddress.delayByAddress = true;
    ImageSpec bareDll;
    // Room for the import directory only: the resource directory's place holds the section table.
    ImageSpec twoDirectories = AddonDll32();
    twoDirectories.directoryRoom = 2;

    const struct {
        const char* what;
        ImageSpec spec;
        PeMachine machine;
        uint16_t machineValue;
        const char* imports;
        const char* delayImports;
        bool hasManifest;
    } cases[] = {
        {"32-bit DLL", AddonDll32(), PeMachine::I386, 0x014C, "KERNEL32.dll,msvcr90.dll,SimConnect.dll", "d3d9.dll",
         true},
        {"64-bit DLL", dll64, PeMachine::AMD64, 0x8664,
         "KERNEL32.dll,VCRUNTIME140.dll,api-ms-win-crt-runtime-l1-1-0.dll", "d3d9.dll", true},
        {"32-bit EXE", exe32, PeMachine::I386, 0x014C, "KERNEL32.dll,msvcr90.dll,SimConnect.dll", "d3d9.dll", false},
        {"ARM64 DLL", arm64, PeMachine::Other, 0xAA64, "", "", false},
        {"delay-load table of addresses", delayByAddress, PeMachine::I386, 0x014C,
         "KERNEL32.dll,msvcr90.dll,SimConnect.dll", "old.dll,older.dll", true},
        {"no imports, no resources", bareDll, PeMachine::I386, 0x014C, "", "", false},
        {"directories beyond the header's room", twoDirectories, PeMachine::I386, 0x014C,
         "KERNEL32.dll,msvcr90.dll,SimConnect.dll", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PeImageFacts facts = Read(BuildImage(c.spec).bytes);
        EXPECT_TRUE(facts.isPe);
        EXPECT_TRUE(facts.fileRead);
        EXPECT_EQ(facts.machine, c.machine);
        EXPECT_EQ(facts.machineValue, c.machineValue);
        EXPECT_EQ(facts.isDll, c.spec.isDll);
        EXPECT_EQ(facts.is64, c.spec.is64);
        EXPECT_EQ(Joined(facts.importedDlls), c.imports);
        EXPECT_EQ(Joined(facts.delayImportedDlls), c.delayImports);
        EXPECT_EQ(facts.manifest, c.hasManifest ? kManifest : "");
        EXPECT_EQ(facts.reason, "");
    }
}

TEST(PeImage, FilesThatAreNoPeImage)
{
    std::vector<uint8_t> dosOnly = BuildImage(ImageSpec{}).bytes;
    dosOnly.resize(0x40);
    std::vector<uint8_t> newExecutable = BuildImage(ImageSpec{}).bytes;
    newExecutable[0x40] = 'N';
    newExecutable[0x41] = 'E';
    std::vector<uint8_t> headerPastTheEnd = BuildImage(ImageSpec{}).bytes;
    Put32(headerPastTheEnd, 0x3C, 0xFFFFFFFC);
    TestImage romImage = BuildImage(ImageSpec{});
    Put16(romImage.bytes, romImage.optionalHeader, 0x107);
    TestImage shortOptionalHeader = BuildImage(ImageSpec{});
    Put16(shortOptionalHeader.bytes, 0x44 + 16, 95);
    TestImage optionalHeaderPastTheEnd = BuildImage(ImageSpec{});
    Put16(optionalHeaderPastTheEnd.bytes, 0x44 + 16, 0xFFFF);
    const std::string text = "<?xml version=\"1.0\"?>\r\n<SimBase.Document/>\r\n";

    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "empty file"},
        {"one byte", {'M'}, "no MZ signature"},
        {"text named .dll", std::vector<uint8_t>(text.begin(), text.end()), "no MZ signature"},
        {"MZ and nothing more", {'M', 'Z'}, "cut off in the MZ header"},
        {"DOS program without a PE header", dosOnly, "no PE header inside the file"},
        {"16-bit Windows program", newExecutable, "no PE signature"},
        {"PE header offset past the end", headerPastTheEnd, "no PE header inside the file"},
        {"ROM image", romImage.bytes, "unknown optional header (magic 0x0107)"},
        {"optional header too small for its directories", shortOptionalHeader.bytes, "optional header too small"},
        {"optional header past the end", optionalHeaderPastTheEnd.bytes, "cut off in the optional header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PeImageFacts facts = c.bytes.empty() ? ReadPeImage(nullptr, 0) : Read(c.bytes);
        EXPECT_FALSE(facts.isPe);
        EXPECT_EQ(facts.reason, c.reason);
        EXPECT_TRUE(facts.importedDlls.empty());
        EXPECT_TRUE(facts.manifest.empty());
    }
}

// A module cut off anywhere (a broken download, a copy that ran out of space) yields no invented facts:
// what it says is what the whole file says, and whatever is missing comes with a reason.
TEST(PeImage, CutOffAtEveryLength)
{
    for (const ImageSpec& spec : {AddonDll32(), ManagedDll32()}) {
        const TestImage image = BuildImage(spec);
        const PeImageFacts whole = Read(image.bytes);
        ASSERT_EQ(whole.importedDlls.size(), 3u);
        ASSERT_FALSE(whole.manifest.empty());
        ASSERT_EQ(whole.runtimeVersion, spec.runtimeVersion);
        for (size_t length = 0; length < image.bytes.size(); ++length) {
            SCOPED_TRACE(std::to_string(length) + (spec.managed ? " bytes of the .NET module" : " bytes"));
            const PeImageFacts facts = Read(image.bytes, length);
            ASSERT_EQ(facts.isPe, length >= image.optionalHeaderEnd);
            ASSERT_FALSE(facts.reason.empty());
            if (!facts.isPe) {
                ASSERT_TRUE(facts.importedDlls.empty() && facts.delayImportedDlls.empty() && facts.manifest.empty());
                ASSERT_TRUE(!facts.hasClrHeader && facts.runtimeVersion.empty());
                continue;
            }
            ASSERT_EQ(facts.machine, whole.machine);
            ASSERT_EQ(facts.isDll, whole.isDll);
            ASSERT_EQ(facts.is64, whole.is64);
            ASSERT_LE(facts.importedDlls.size(), whole.importedDlls.size());
            ASSERT_TRUE(std::equal(facts.importedDlls.begin(), facts.importedDlls.end(), whole.importedDlls.begin()));
            ASSERT_LE(facts.delayImportedDlls.size(), whole.delayImportedDlls.size());
            ASSERT_TRUE(std::equal(facts.delayImportedDlls.begin(), facts.delayImportedDlls.end(),
                                   whole.delayImportedDlls.begin()));
            ASSERT_TRUE(facts.manifest.empty() || facts.manifest == whole.manifest);
            ASSERT_EQ(facts.hasClrHeader, whole.hasClrHeader);
            ASSERT_TRUE(facts.runtimeVersion.empty() || facts.runtimeVersion == whole.runtimeVersion);
        }
    }
}

TEST(PeImage, HostileOffsetsGivePartialFacts)
{
    const TestImage base = BuildImage(AddonDll32());
    const std::string allImports = "KERNEL32.dll,msvcr90.dll,SimConnect.dll";
    const size_t secondNameField = base.importDescriptors + 20 + 12;
    const size_t sectionHeader = base.optionalHeaderEnd;
    const struct {
        const char* what;
        Spoil spoil;
        std::string imports;
        bool hasManifest;
        const char* reason;
    } cases[] = {
        {"import table past the end of the image", Set32(base.Directory(1), 0x7FFFFFF0), "", true,
         "import table outside the file"},
        {"import table at the highest RVA", Set32(base.Directory(1), 0xFFFFFFFF), "", true,
         "import table outside the file"},
        {"import name past the end", Set32(secondNameField, 0x00FFFFF0), "KERNEL32.dll,SimConnect.dll", true,
         "import name outside the file"},
        {"import name running into the end of the file without its NUL",
         [&](std::vector<uint8_t>& b) {
             b.back() = 'x';
             Put32(b, secondNameField, kSectionRva + static_cast<uint32_t>(b.size() - 1 - kHeadersSize));
         },
         "KERNEL32.dll,SimConnect.dll", true, "import name outside the file"},
        {"resource tree past the end", Set32(base.Directory(2), 0x7FFFFFF0), allImports, false,
         "resource directory outside the file"},
        {"resource tree near the top of the address space", Set32(base.Directory(2), 0xFFFFFFF8), allImports, false,
         "resource directory outside the file"},
        {"name level pointing back at the root", Set32(base.manifestNameEntry + 4, kSubdirectory | 0), allImports,
         false, "resource directory malformed"},
        {"language level pointing back at itself",
         Set32(base.manifestLanguageEntry + 4,
               kSubdirectory | static_cast<uint32_t>(base.manifestLanguageEntry - 16 - base.resourceRoot)),
         allImports, false, "resource directory malformed"},
        {"type entry holding data instead of a directory", Set32(base.resourceRoot + 20, 0x40), allImports, false,
         "resource directory malformed"},
        {"root claiming 65535 entries, none of them a manifest",
         [&](std::vector<uint8_t>& b) {
             Put32(b, base.resourceRoot + 12, 0xFFFF);
             Put32(b, base.resourceRoot + 16, 25);
         },
         allImports, false, "resource directory outside the file"},
        {"data entry past the end", Set32(base.manifestLanguageEntry + 4, 0x7FFFFFF0), allImports, false,
         "resource directory outside the file"},
        {"manifest past the end", Set32(base.manifestDataEntry, 0x7FFFFFF0), allImports, false,
         "manifest outside the file"},
        {"manifest longer than its section", Set32(base.manifestDataEntry + 4, 0x10000), allImports, false,
         "manifest outside the file"},
        {"manifest of 4 GB", Set32(base.manifestDataEntry + 4, 0xFFFFFFFF), allImports, false,
         "manifest larger than 1 MB"},
        {"section claiming 4 GB of raw data", Set32(sectionHeader + 16, 0xFFFFFFFF), allImports, true,
         "file ends inside its sections"},
        // The loader fills a section past its raw data with zeros, whatever the file holds there: the
        // raw data ends here inside the delay-load name just before the resource tree.
        {"section's raw data ending before its last name and its resources",
         Set32(sectionHeader + 16, static_cast<uint32_t>(base.resourceRoot - kHeadersSize - 8)), allImports, false,
         "delay-load name outside the file; resource directory outside the file"},
        {"section placed past the end of the file", Set32(sectionHeader + 20, 0xFFFFFE00), "", false,
         "file ends inside its sections; import table outside the file; delay-load table outside the file; "
         "resource directory outside the file"},
        {"section count of 65535", [](std::vector<uint8_t>& b) { Put16(b, 0x44 + 2, 0xFFFF); }, allImports, true,
         "file ends inside its sections; section table cut off"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = base.bytes;
        c.spoil(bytes);
        const PeImageFacts facts = Read(bytes);
        EXPECT_TRUE(facts.isPe);
        EXPECT_EQ(Joined(facts.importedDlls), c.imports);
        EXPECT_EQ(facts.manifest, c.hasManifest ? kManifest : "");
        EXPECT_EQ(facts.reason, c.reason);
    }
}

TEST(PeImage, TablesAreWalkedUpToTheirLimit)
{
    ImageSpec spec;
    for (size_t i = 0; i < kMaxPeTableEntries + 10; ++i)
        spec.imports.push_back("module" + std::to_string(i) + ".dll");
    const PeImageFacts facts = Read(BuildImage(spec).bytes);
    EXPECT_TRUE(facts.isPe);
    ASSERT_EQ(facts.importedDlls.size(), kMaxPeTableEntries);
    EXPECT_EQ(facts.importedDlls.back(), "module4095.dll");
    EXPECT_EQ(facts.reason, "import table longer than 4096 entries");
}

TEST(PeImage, ReadsTheRuntimeVersionOfDotNetModules)
{
    ImageSpec dll64 = ManagedDll32("v4.0.30319");
    dll64.machine = 0x8664;
    dll64.is64 = true;
    // Room for the directories up to the delay-load one: the CLR header's place holds the section table.
    ImageSpec fourteenDirectories = ManagedDll32();
    fourteenDirectories.directoryRoom = 14;
    const std::string longest(255, '9');

    const struct {
        const char* what;
        ImageSpec spec;
        bool hasClrHeader;
        std::string runtimeVersion;
    } cases[] = {
        {"native module", AddonDll32(), false, ""},
        {"for the 2.0 runtime", ManagedDll32(), true, "v2.0.50727"},
        {"for the 4 runtime", ManagedDll32("v4.0.30319"), true, "v4.0.30319"},
        {"64-bit", dll64, true, "v4.0.30319"},
        {"the longest version text", ManagedDll32(longest), true, longest},
        {"CLR header beyond the header's room", fourteenDirectories, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PeImageFacts facts = Read(BuildImage(c.spec).bytes);
        EXPECT_TRUE(facts.isPe);
        EXPECT_EQ(facts.hasClrHeader, c.hasClrHeader);
        EXPECT_EQ(facts.runtimeVersion, c.runtimeVersion);
        EXPECT_EQ(Joined(facts.importedDlls), "KERNEL32.dll,msvcr90.dll,SimConnect.dll");
        EXPECT_EQ(facts.reason, "");
    }
}

TEST(PeImage, HostileClrHeadersGivePartialFacts)
{
    const TestImage base = BuildImage(ManagedDll32("v4.0.30319"));
    const size_t sectionHeader = base.optionalHeaderEnd;
    const size_t versionLength = base.metadataRoot + 12;
    const struct {
        const char* what;
        Spoil spoil;
        std::string runtimeVersion;
        const char* reason;
    } cases[] = {
        {"CLR header past the end of the image", Set32(base.Directory(14), 0x7FFFFFF0), "",
         "CLR header outside the file"},
        {"CLR header at the highest RVA", Set32(base.Directory(14), 0xFFFFFFFF), "", "CLR header outside the file"},
        {"no metadata", Set32(base.clrHeader + 8, 0), "", "CLR header without metadata"},
        {"metadata past the end", Set32(base.clrHeader + 8, 0x7FFFFFF0), "", "metadata outside the file"},
        {"metadata without its signature", Set32(base.metadataRoot, 0x4A534253), "", "metadata without its signature"},
        {"version text of 4 GB", Set32(versionLength, 0xFFFFFFFF), "", "metadata version longer than 256 bytes"},
        {"version text of 257 bytes", Set32(versionLength, 257), "", "metadata version longer than 256 bytes"},
        {"version text running past the section's raw data",
         [&](std::vector<uint8_t>& b) {
             Put32(b, sectionHeader + 16, static_cast<uint32_t>(base.metadataRoot + 20 - kHeadersSize));
             Put32(b, versionLength, 256);
         },
         "", "metadata outside the file"},
        {"version text without its NUL",
         [&](std::vector<uint8_t>& b) {
             b[base.metadataRoot + 16 + 10] = 'x';
             b[base.metadataRoot + 16 + 11] = 'y';
         },
         "v4.0.30319xy", ""},
        {"empty version text", Set32(versionLength, 0), "", "metadata without a runtime version"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = base.bytes;
        c.spoil(bytes);
        const PeImageFacts facts = Read(bytes);
        EXPECT_TRUE(facts.isPe);
        EXPECT_TRUE(facts.hasClrHeader);
        EXPECT_EQ(facts.runtimeVersion, c.runtimeVersion);
        EXPECT_EQ(Joined(facts.importedDlls), "KERNEL32.dll,msvcr90.dll,SimConnect.dll");
        EXPECT_EQ(facts.reason, c.reason);
    }
}

// However large a module's body, only its headers, tables, names and manifest are read.
TEST(PeImage, ReadsNoMoreThanTheFactsAreDrawnFrom)
{
    ImageSpec withCode = AddonDll32();
    withCode.codeBytes = 10 * 1024 * 1024;
    const std::vector<uint8_t> bytes = BuildImage(withCode).bytes;
    TestSource source(bytes.data(), bytes.size());
    const PeImageFacts facts = ReadPeImage(source);
    EXPECT_EQ(Described(facts), Described(Read(BuildImage(AddonDll32()).bytes)));
    EXPECT_LT(source.bytesRead, 64u * 1024);
}

// An RVA belongs to the first section in the table that holds it, however many sections there are and
// wherever their addresses lie.
TEST(PeImage, SectionsAreFoundInTableOrder)
{
    const TestImage base = BuildImage(AddonDll32());
    // Addresses above the module's own section, in falling order, before it in the table.
    std::vector<SectionHeader> manyEmpty;
    for (uint32_t i = 0; i < 65534; ++i)
        manyEmpty.push_back({0x100000 + (65533 - i) * 0x1000, 0x1000, 0, 0});
    // Starting lower than the module's own section and holding its addresses, with no bytes in the file.
    const std::vector<SectionHeader> overlapping = {{kSectionRva - 0x800, 0x10000, 0, 0}};
    const std::string allImports = "KERNEL32.dll,msvcr90.dll,SimConnect.dll";
    const struct {
        const char* what;
        std::vector<SectionHeader> before, after;
        std::string imports;
        bool hasManifest;
        const char* reason;
    } cases[] = {
        {"65535 sections", manyEmpty, {}, allImports, true, ""},
        {"an empty section over the addresses, after the module's own in the table",
         {},
         overlapping,
         allImports,
         true,
         ""},
        {"an empty section over the addresses, first in the table",
         overlapping,
         {},
         "",
         false,
         "import table outside the file; delay-load table outside the file; resource directory outside the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PeImageFacts facts = Read(WithSections(base, c.before, c.after));
        EXPECT_TRUE(facts.isPe);
        EXPECT_EQ(Joined(facts.importedDlls), c.imports);
        EXPECT_EQ(Joined(facts.delayImportedDlls), c.hasManifest ? "d3d9.dll" : "");
        EXPECT_EQ(facts.manifest, c.hasManifest ? kManifest : "");
        EXPECT_EQ(facts.reason, c.reason);
    }
}

// A file may shrink while it is read, before the first read or between any two: the facts are then
// those of the bytes up to its new end, as if it had been that short all along.
TEST(PeImage, AFileThatShrinksWhileItIsReadGivesTheFactsOfWhatIsLeft)
{
    // Two hundred sections put the module's own section past the first few kilobytes of the file.
    const TestImage base = BuildImage(AddonDll32());
    std::vector<SectionHeader> more;
    for (uint32_t i = 0; i < 200; ++i)
        more.push_back({0x100000 + i * 0x1000, 0x1000, 0, 0});
    const std::vector<uint8_t> bytes = WithSections(base, {}, more);
    const size_t sectionStart = bytes.size() - (base.bytes.size() - kHeadersSize);
    auto inSection = [&](size_t headerOffset) { return sectionStart + headerOffset - kHeadersSize; };
    const std::string text(bytes.begin(), bytes.end());

    TestSource whole(bytes.data(), bytes.size());
    ReadPeImage(whole);
    const struct {
        const char* what;
        size_t end;
    } cases[] = {
        {"inside the section table", base.optionalHeaderEnd + 40 * 100 + 7},
        {"inside the import descriptors", inSection(base.importDescriptors) + 30},
        {"inside an import name", text.find("msvcr90.dll") + 4},
        {"inside the resource directory", inSection(base.resourceRoot) + 20},
        {"inside the manifest", text.find("<assembly") + 100},
    };
    for (const auto& c : cases) {
        const PeImageFacts shorter = Read(bytes, c.end);
        const PeImageFacts unchanged = Read(bytes);
        for (size_t fullReads = 0; fullReads <= whole.reads; ++fullReads) {
            SCOPED_TRACE(std::string(c.what) + ", after " + std::to_string(fullReads) + " reads");
            TestSource source(bytes.data(), bytes.size());
            source.fullReads = fullReads;
            source.shrinkTo = c.end;
            const PeImageFacts facts = ReadPeImage(source);
            EXPECT_EQ(Described(facts), Described(source.cameShort ? shorter : unchanged));
        }
    }
}
