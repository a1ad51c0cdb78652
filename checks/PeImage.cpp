#include "checks/PeImage.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {
// The parts of the PE format the reader needs; the winnt.h names are given where they help.
constexpr uint16_t kDosSignature = 0x5A4D; // IMAGE_DOS_SIGNATURE, "MZ"
constexpr size_t kDosHeaderSize = 64;
constexpr size_t kNewHeaderOffsetField = 0x3C; // e_lfanew
constexpr uint32_t kPeSignature = 0x00004550;  // IMAGE_NT_SIGNATURE, "PE\0\0"
constexpr size_t kFileHeaderSize = 20;         // IMAGE_FILE_HEADER
constexpr uint16_t kMachineI386 = 0x014C;
constexpr uint16_t kMachineAmd64 = 0x8664;
constexpr uint16_t kFileIsDll = 0x2000; // IMAGE_FILE_DLL
constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint16_t kPe32PlusMagic = 0x20B;

// Offsets inside the optional header; PE32+ has no BaseOfData and a 64-bit ImageBase, so the two
// layouts part after the first 24 bytes.
constexpr size_t kImageBaseOffset32 = 28;
constexpr size_t kImageBaseOffset64 = 24;
constexpr size_t kSizeOfHeadersOffset = 60;
constexpr size_t kDirectoryCountOffset32 = 92;
constexpr size_t kDirectoryCountOffset64 = 108;
constexpr size_t kDirectoriesOffset32 = 96;
constexpr size_t kDirectoriesOffset64 = 112;
constexpr size_t kDirectorySize = 8;
constexpr size_t kImportDirectory = 1;
constexpr size_t kResourceDirectory = 2;
constexpr size_t kDelayImportDirectory = 13;

constexpr size_t kSectionHeaderSize = 40;
constexpr size_t kImportDescriptorSize = 20;     // IMAGE_IMPORT_DESCRIPTOR
constexpr size_t kDelayDescriptorSize = 32;      // IMAGE_DELAYLOAD_DESCRIPTOR
constexpr uint32_t kDelayAttributesRvaBased = 1; // otherwise the fields are addresses (old linkers)

constexpr uint32_t kResourceTypeManifest = 24; // RT_MANIFEST
constexpr size_t kResourceDirectoryHeaderSize = 16;
constexpr size_t kResourceEntrySize = 8;
constexpr size_t kResourceDataEntrySize = 16;
constexpr uint32_t kResourceHighBit = 0x80000000; // name is a string / entry is a subdirectory

// A DLL name longer than this is not a name any loader would take.
constexpr size_t kMaxDllNameChars = 512;

struct Section {
    uint32_t virtualAddress;
    uint32_t virtualSize;
    uint32_t rawOffset;
    uint32_t rawSize;
};

// A place in the file and how many bytes of the same section follow it there.
struct FileSpan {
    size_t offset;
    size_t available;
};

class PeReader {
public:
    PeReader(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_size(size) {}

    PeImageFacts Read();

private:
    bool Has(uint64_t offset, uint64_t count) const { return offset <= m_size && count <= m_size - offset; }
    uint16_t U16(size_t offset) const { return static_cast<uint16_t>(m_bytes[offset] | (m_bytes[offset + 1] << 8)); }
    uint32_t U32(size_t offset) const { return U16(offset) | (static_cast<uint32_t>(U16(offset + 2)) << 16); }
    uint64_t U64(size_t offset) const { return U32(offset) | (static_cast<uint64_t>(U32(offset + 4)) << 32); }

    void Note(const std::string& problem);
    std::optional<FileSpan> SpanOfRva(uint64_t rva) const;
    std::optional<size_t> OffsetOfRva(uint64_t rva, uint64_t count) const;
    bool ReadName(uint64_t rva, std::string& name) const;
    struct Directory {
        uint32_t rva;
        uint32_t size;
    };
    std::optional<Directory> DataDirectory(size_t index) const;

    void ReadSections(size_t tableOffset, uint16_t count);
    void ReadImports();
    void ReadDelayImports();
    void ReadManifest();
    std::optional<uint32_t> ResourceEntryTarget(uint32_t resourceRva, uint32_t directory, bool wantManifestType);

    const uint8_t* m_bytes;
    size_t m_size;
    PeImageFacts m_facts;
    std::vector<Section> m_sections;
    uint64_t m_imageBase = 0;
    uint32_t m_sizeOfHeaders = 0;
    size_t m_directoriesOffset = 0;
    uint32_t m_directoryCount = 0;
};

void PeReader::Note(const std::string& problem)
{
    if (m_facts.reason.find(problem) != std::string::npos)
        return;
    if (!m_facts.reason.empty())
        m_facts.reason += "; ";
    m_facts.reason += problem;
}

// Where the loader would take the bytes at rva from: the section that holds it, or the headers.
// Bytes a section has only in memory (past its raw data) are not in the file.
std::optional<FileSpan> PeReader::SpanOfRva(uint64_t rva) const
{
    for (const Section& section : m_sections) {
        const uint64_t extent = section.virtualSize != 0 ? section.virtualSize : section.rawSize;
        if (rva < section.virtualAddress || rva - section.virtualAddress >= extent)
            continue;
        const uint64_t delta = rva - section.virtualAddress;
        const uint64_t offset = static_cast<uint64_t>(section.rawOffset) + delta;
        if (delta >= section.rawSize || offset >= m_size)
            return std::nullopt;
        const uint64_t rawEnd = std::min<uint64_t>(static_cast<uint64_t>(section.rawOffset) + section.rawSize, m_size);
        return FileSpan{static_cast<size_t>(offset), static_cast<size_t>(rawEnd - offset)};
    }
    const uint64_t headersEnd = std::min<uint64_t>(m_sizeOfHeaders, m_size);
    if (rva < headersEnd)
        return FileSpan{static_cast<size_t>(rva), static_cast<size_t>(headersEnd - rva)};
    return std::nullopt;
}

std::optional<size_t> PeReader::OffsetOfRva(uint64_t rva, uint64_t count) const
{
    std::optional<FileSpan> span = SpanOfRva(rva);
    if (!span || span->available < count)
        return std::nullopt;
    return span->offset;
}

// A NUL-terminated name that ends inside its section and the file.
bool PeReader::ReadName(uint64_t rva, std::string& name) const
{
    std::optional<FileSpan> span = SpanOfRva(rva);
    if (!span)
        return false;
    const uint8_t* start = m_bytes + span->offset;
    const uint8_t* limit = start + std::min(span->available, kMaxDllNameChars + 1);
    const uint8_t* end = std::find(start, limit, 0);
    if (end == limit)
        return false;
    name.assign(reinterpret_cast<const char*>(start), static_cast<size_t>(end - start));
    return true;
}

std::optional<PeReader::Directory> PeReader::DataDirectory(size_t index) const
{
    if (index >= m_directoryCount)
        return std::nullopt;
    const size_t at = m_directoriesOffset + index * kDirectorySize;
    Directory directory{U32(at), U32(at + 4)};
    if (directory.rva == 0)
        return std::nullopt;
    return directory;
}

void PeReader::ReadSections(size_t tableOffset, uint16_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const uint64_t at = tableOffset + i * kSectionHeaderSize;
        if (!Has(at, kSectionHeaderSize)) {
            Note("section table cut off");
            return;
        }
        const size_t header = static_cast<size_t>(at);
        const Section section{U32(header + 12), U32(header + 8), U32(header + 20), U32(header + 16)};
        // Windows will not load a module whose sections need more bytes than the file has.
        if (uint64_t{section.rawOffset} + section.rawSize > m_size)
            Note("file ends inside its sections");
        m_sections.push_back(section);
    }
}

void PeReader::ReadImports()
{
    std::optional<Directory> table = DataDirectory(kImportDirectory);
    if (!table)
        return;
    for (size_t i = 0;; ++i) {
        if (i == kMaxPeTableEntries) {
            Note("import table longer than 4096 entries");
            return;
        }
        std::optional<size_t> at = OffsetOfRva(table->rva + uint64_t{i} * kImportDescriptorSize, kImportDescriptorSize);
        if (!at) {
            Note("import table outside the file");
            return;
        }
        // The loader stops at the first descriptor without a name or without an address table.
        const uint32_t nameRva = U32(*at + 12);
        const uint32_t firstThunk = U32(*at + 16);
        if (nameRva == 0 || firstThunk == 0)
            return;
        std::string name;
        if (ReadName(nameRva, name))
            m_facts.importedDlls.push_back(name);
        else
            Note("import name outside the file");
    }
}

void PeReader::ReadDelayImports()
{
    std::optional<Directory> table = DataDirectory(kDelayImportDirectory);
    if (!table)
        return;
    for (size_t i = 0;; ++i) {
        if (i == kMaxPeTableEntries) {
            Note("delay-load table longer than 4096 entries");
            return;
        }
        std::optional<size_t> at = OffsetOfRva(table->rva + uint64_t{i} * kDelayDescriptorSize, kDelayDescriptorSize);
        if (!at) {
            Note("delay-load table outside the file");
            return;
        }
        const uint32_t attributes = U32(*at);
        const uint32_t nameField = U32(*at + 4);
        if (nameField == 0)
            return;
        uint64_t nameRva = nameField;
        if ((attributes & kDelayAttributesRvaBased) == 0)
            nameRva = nameField >= m_imageBase ? nameField - m_imageBase : UINT64_MAX;
        std::string name;
        if (ReadName(nameRva, name))
            m_facts.delayImportedDlls.push_back(name);
        else
            Note("delay-load name outside the file");
    }
}

// The target of an entry of the resource directory at directory (an offset from the resource
// section's start): of the RT_MANIFEST type entry, or of the first entry. Limited to a fixed depth
// by its callers, so a directory that points back at itself cannot make the walk endless.
std::optional<uint32_t> PeReader::ResourceEntryTarget(uint32_t resourceRva, uint32_t directory, bool wantManifestType)
{
    const uint64_t directoryRva = uint64_t{resourceRva} + directory;
    std::optional<size_t> header = OffsetOfRva(directoryRva, kResourceDirectoryHeaderSize);
    if (!header) {
        Note("resource directory outside the file");
        return std::nullopt;
    }
    const size_t entryCount = size_t{U16(*header + 12)} + U16(*header + 14);
    for (size_t i = 0; i < entryCount; ++i) {
        if (i == kMaxPeTableEntries) {
            Note("resource directory longer than 4096 entries");
            return std::nullopt;
        }
        const uint64_t entryRva = directoryRva + kResourceDirectoryHeaderSize + i * kResourceEntrySize;
        std::optional<size_t> entry = OffsetOfRva(entryRva, kResourceEntrySize);
        if (!entry) {
            Note("resource directory outside the file");
            return std::nullopt;
        }
        const uint32_t name = U32(*entry);
        if (!wantManifestType || name == kResourceTypeManifest)
            return U32(*entry + 4);
    }
    if (!wantManifestType)
        Note("resource directory malformed");
    return std::nullopt;
}

// Type RT_MANIFEST, its first name, that name's first language, the data entry, the bytes.
void PeReader::ReadManifest()
{
    std::optional<Directory> resources = DataDirectory(kResourceDirectory);
    if (!resources)
        return;
    std::optional<uint32_t> typeTarget = ResourceEntryTarget(resources->rva, 0, true);
    if (!typeTarget)
        return;
    if ((*typeTarget & kResourceHighBit) == 0) {
        Note("resource directory malformed");
        return;
    }
    std::optional<uint32_t> nameTarget = ResourceEntryTarget(resources->rva, *typeTarget & ~kResourceHighBit, false);
    if (!nameTarget)
        return;
    if ((*nameTarget & kResourceHighBit) == 0) {
        Note("resource directory malformed");
        return;
    }
    std::optional<uint32_t> languageTarget =
        ResourceEntryTarget(resources->rva, *nameTarget & ~kResourceHighBit, false);
    if (!languageTarget)
        return;
    if ((*languageTarget & kResourceHighBit) != 0) {
        Note("resource directory malformed");
        return;
    }
    std::optional<size_t> dataEntry = OffsetOfRva(uint64_t{resources->rva} + *languageTarget, kResourceDataEntrySize);
    if (!dataEntry) {
        Note("resource directory outside the file");
        return;
    }
    const uint32_t dataRva = U32(*dataEntry);
    const uint32_t dataSize = U32(*dataEntry + 4);
    if (dataSize > kMaxManifestBytes) {
        Note("manifest larger than 1 MB");
        return;
    }
    std::optional<size_t> data = OffsetOfRva(dataRva, dataSize);
    if (!data) {
        Note("manifest outside the file");
        return;
    }
    m_facts.manifest.assign(reinterpret_cast<const char*>(m_bytes + *data), dataSize);
}

PeImageFacts PeReader::Read()
{
    if (m_size == 0) {
        Note("empty file");
        return m_facts;
    }
    if (!Has(0, 2) || U16(0) != kDosSignature) {
        Note("no MZ signature");
        return m_facts;
    }
    if (!Has(0, kDosHeaderSize)) {
        Note("cut off in the MZ header");
        return m_facts;
    }
    const uint32_t peOffset = U32(kNewHeaderOffsetField);
    if (!Has(peOffset, 4)) {
        Note("no PE header inside the file");
        return m_facts;
    }
    if (U32(peOffset) != kPeSignature) {
        Note("no PE signature");
        return m_facts;
    }
    const size_t fileHeader = size_t{peOffset} + 4;
    if (!Has(fileHeader, kFileHeaderSize + 2)) {
        Note("cut off in the PE header");
        return m_facts;
    }
    const uint16_t machine = U16(fileHeader);
    const uint16_t sectionCount = U16(fileHeader + 2);
    const uint16_t optionalHeaderSize = U16(fileHeader + 16);
    const uint16_t characteristics = U16(fileHeader + 18);
    const size_t optionalHeader = fileHeader + kFileHeaderSize;
    const uint16_t magic = U16(optionalHeader);
    if (magic != kPe32Magic && magic != kPe32PlusMagic) {
        char text[48];
        std::snprintf(text, sizeof text, "unknown optional header (magic 0x%04X)", magic);
        Note(text);
        return m_facts;
    }
    const bool is64 = magic == kPe32PlusMagic;
    m_directoriesOffset = optionalHeader + (is64 ? kDirectoriesOffset64 : kDirectoriesOffset32);
    if (optionalHeaderSize < (is64 ? kDirectoriesOffset64 : kDirectoriesOffset32)) {
        Note("optional header too small");
        return m_facts;
    }
    if (!Has(optionalHeader, optionalHeaderSize)) {
        Note("cut off in the optional header");
        return m_facts;
    }

    m_facts.isPe = true;
    m_facts.machineValue = machine;
    m_facts.machine = machine == kMachineI386    ? PeMachine::I386
                      : machine == kMachineAmd64 ? PeMachine::AMD64
                                                 : PeMachine::Other;
    m_facts.isDll = (characteristics & kFileIsDll) != 0;
    m_facts.is64 = is64;

    m_imageBase = is64 ? U64(optionalHeader + kImageBaseOffset64) : U32(optionalHeader + kImageBaseOffset32);
    m_sizeOfHeaders = U32(optionalHeader + kSizeOfHeadersOffset);
    // Only the directories that both the count and the header's size take in.
    const uint32_t roomForDirectories =
        static_cast<uint32_t>((optionalHeader + optionalHeaderSize - m_directoriesOffset) / kDirectorySize);
    m_directoryCount =
        std::min(U32(optionalHeader + (is64 ? kDirectoryCountOffset64 : kDirectoryCountOffset32)), roomForDirectories);

    ReadSections(optionalHeader + optionalHeaderSize, sectionCount);
    ReadImports();
    ReadDelayImports();
    ReadManifest();
    return m_facts;
}
} // namespace

PeImageFacts ReadPeImage(const uint8_t* bytes, size_t size)
{
    return PeReader(bytes, size).Read();
}
