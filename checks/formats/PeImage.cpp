#include "checks/formats/PeImage.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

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
constexpr size_t kClrDirectory = 14; // IMAGE_DIRECTORY_ENTRY_COM_DESCRIPTOR

constexpr size_t kSectionHeaderSize = 40;
constexpr size_t kImportDescriptorSize = 20;     // IMAGE_IMPORT_DESCRIPTOR
constexpr size_t kDelayDescriptorSize = 32;      // IMAGE_DELAYLOAD_DESCRIPTOR
constexpr uint32_t kDelayAttributesRvaBased = 1; // otherwise the fields are addresses (old linkers)

constexpr uint32_t kResourceTypeManifest = 24; // RT_MANIFEST
constexpr size_t kResourceDirectoryHeaderSize = 16;
constexpr size_t kResourceEntrySize = 8;
constexpr size_t kResourceDataEntrySize = 16;
constexpr uint32_t kResourceHighBit = 0x80000000; // name is a string / entry is a subdirectory

// The CLR header (IMAGE_COR20_HEADER, ECMA-335 II.25.3.3) as far as the metadata directory: its size, the
// runtime's major and minor version, then the metadata's RVA and size.
constexpr size_t kClrHeaderPrefixSize = 16;
constexpr size_t kClrMetadataOffset = 8;
// The metadata root (ECMA-335 II.24.2.1): signature, major and minor version, reserved, then the length of
// the version text that follows.
constexpr uint32_t kMetadataSignature = 0x424A5342; // "BSJB"
constexpr size_t kMetadataRootHeaderSize = 16;
constexpr size_t kMetadataVersionLengthOffset = 12;

// A DLL name longer than this is not a name any loader would take.
constexpr size_t kMaxDllNameChars = 512;

// The source is read a window at a time and the last few windows are kept: the headers and section
// table usually share the first one, and a table and the names it points at, which sit apart in the
// file, take one each, so a module costs a handful of reads.
constexpr size_t kWindowBytes = 4096;
constexpr size_t kWindowCount = 4;
constexpr uint64_t kSectorBytes = 512;
// Passes over a source that keeps delivering less than it said; the last one takes what arrives.
constexpr int kMaxPasses = 3;

uint16_t Le16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}
uint32_t Le32(const uint8_t* at)
{
    return Le16(at) | (static_cast<uint32_t>(Le16(at + 2)) << 16);
}
uint64_t Le64(const uint8_t* at)
{
    return Le32(at) | (static_cast<uint64_t>(Le32(at + 4)) << 32);
}

class MemorySource : public PeByteSource {
public:
    MemorySource(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_size(size) {}

    uint64_t Size() const override { return m_size; }
    size_t Read(uint64_t offset, void* into, size_t count) override
    {
        if (offset >= m_size)
            return 0;
        const size_t arrived = static_cast<size_t>(std::min<uint64_t>(count, m_size - offset));
        std::memcpy(into, m_bytes + offset, arrived);
        return arrived;
    }

private:
    const uint8_t* m_bytes;
    size_t m_size;
};

// The source's bytes as the reader asks for them: small pieces from the kept windows, a larger piece (a
// long section table, a manifest) read as it is. It keeps the length of the source, which shrinks to
// where the bytes ended when a read comes back short.
class SourceReader {
public:
    explicit SourceReader(PeByteSource& source) : m_source(source), m_size(source.Size()) {}

    uint64_t Size() const { return m_size; }
    bool Has(uint64_t offset, uint64_t count) const { return offset <= m_size && count <= m_size - offset; }

    // The count bytes at offset, valid until the next call; null when they are not all inside the
    // source. After a short read a pass that is to start over reads nothing more.
    const uint8_t* Bytes(uint64_t offset, size_t count);

    // A pass reads the source from the start again, with the length that the last pass found.
    void StartPass(bool last);
    bool Shrank() const { return m_shrank; }

private:
    struct Window {
        uint64_t start = 0;
        std::vector<uint8_t> bytes;
        uint64_t lastUse = 0;
    };
    // Reads count bytes at offset into `into`; answers how many arrived, noting a short read.
    size_t Fetch(uint64_t offset, size_t count, uint8_t* into);

    PeByteSource& m_source;
    uint64_t m_size;
    bool m_shrank = false;
    bool m_lastPass = false;
    std::array<Window, kWindowCount> m_windows;
    uint64_t m_clock = 0;
    std::vector<uint8_t> m_large;
};

void SourceReader::StartPass(bool last)
{
    m_shrank = false;
    m_lastPass = last;
    for (Window& window : m_windows)
        window = Window{};
}

size_t SourceReader::Fetch(uint64_t offset, size_t count, uint8_t* into)
{
    const size_t arrived = std::min(m_source.Read(offset, into, count), count);
    if (arrived < count) {
        m_size = offset + arrived;
        m_shrank = true;
    }
    return arrived;
}

const uint8_t* SourceReader::Bytes(uint64_t offset, size_t count)
{
    if (!Has(offset, count) || (m_shrank && !m_lastPass))
        return nullptr;
    // An empty piece (a manifest of no bytes) needs no read, only a place inside the source.
    static const uint8_t nothing = 0;
    if (count == 0)
        return &nothing;
    if (count > kWindowBytes) {
        m_large.resize(count);
        if (Fetch(offset, count, m_large.data()) < count)
            return nullptr;
        return m_large.data();
    }
    ++m_clock;
    for (Window& window : m_windows) {
        if (offset >= window.start && offset - window.start + count <= window.bytes.size()) {
            window.lastUse = m_clock;
            return window.bytes.data() + (offset - window.start);
        }
    }
    Window& window = *std::min_element(m_windows.begin(), m_windows.end(),
                                       [](const Window& a, const Window& b) { return a.lastUse < b.lastUse; });
    // From the sector the piece starts in, when the piece still fits the window from there.
    window.start = offset - offset % kSectorBytes;
    if (offset - window.start + count > kWindowBytes)
        window.start = offset;
    window.lastUse = m_clock;
    window.bytes.resize(static_cast<size_t>(std::min<uint64_t>(kWindowBytes, m_size - window.start)));
    window.bytes.resize(Fetch(window.start, window.bytes.size(), window.bytes.data()));
    if ((m_shrank && !m_lastPass) || offset - window.start + count > window.bytes.size())
        return nullptr;
    return window.bytes.data() + (offset - window.start);
}

struct Section {
    uint32_t virtualAddress;
    uint32_t virtualSize;
    uint32_t rawOffset;
    uint32_t rawSize;

    // The addresses the section takes in memory.
    uint64_t End() const { return uint64_t{virtualAddress} + (virtualSize != 0 ? virtualSize : rawSize); }
};

// A stretch of addresses that one section answers for; the stretches are sorted and do not overlap.
struct SectionStretch {
    uint64_t start;
    uint64_t end;
    size_t section;
};

// A place in the file and how many bytes of the same section follow it there.
struct FileSpan {
    uint64_t offset;
    uint64_t available;
};

class PeReader {
public:
    explicit PeReader(SourceReader& in) : m_in(in) {}

    PeImageFacts Read();

private:
    void Note(const std::string& problem);
    std::optional<FileSpan> SpanOfRva(uint64_t rva) const;
    // The count bytes at rva, all of one section (or of the headers) and inside the file; null otherwise.
    const uint8_t* BytesAtRva(uint64_t rva, uint64_t count);
    bool ReadName(uint64_t rva, std::string& name);
    struct Directory {
        uint32_t rva;
        uint32_t size;
    };
    std::optional<Directory> DataDirectory(size_t index) const;

    void ReadHeaders();
    void ReadSections(uint64_t tableOffset, uint16_t count);
    void IndexSections();
    void ReadImports();
    void ReadDelayImports();
    void ReadManifest();
    void ReadRuntimeVersion();
    std::optional<uint32_t> ResourceEntryTarget(uint32_t resourceRva, uint32_t directory, bool wantManifestType);

    SourceReader& m_in;
    PeImageFacts m_facts;
    std::vector<Section> m_sections;
    std::vector<SectionStretch> m_stretches;
    uint64_t m_imageBase = 0;
    uint32_t m_sizeOfHeaders = 0;
    // The directories the reader uses (up to the CLR header's), those the header has.
    std::array<Directory, kClrDirectory + 1> m_directories{};
    size_t m_directoryCount = 0;
};

void PeReader::Note(const std::string& problem)
{
    if (m_facts.reason.find(problem) != std::string::npos)
        return;
    if (!m_facts.reason.empty())
        m_facts.reason += "; ";
    m_facts.reason += problem;
}

// The sections laid out by address once, so that each RVA is found by a binary search however many
// sections a module has. An address belongs to the first section in the table that holds it, as the
// walk of the table used to find: well-formed sections do not overlap, and where a hostile module's do,
// each section answers only for the addresses that no section before it in the table holds.
void PeReader::IndexSections()
{
    // The addresses taken so far, as runs merged wherever they overlap, so that each run is stepped
    // over once before it is merged into the run of a later section.
    std::map<uint64_t, uint64_t> taken;
    for (size_t index = 0; index < m_sections.size(); ++index) {
        const uint64_t start = m_sections[index].virtualAddress;
        const uint64_t end = m_sections[index].End();
        if (end <= start)
            continue;
        auto run = taken.upper_bound(start);
        if (run != taken.begin() && std::prev(run)->second > start)
            --run;
        uint64_t free = start, mergedStart = start, mergedEnd = end;
        while (run != taken.end() && run->first < end) {
            if (run->first > free)
                m_stretches.push_back({free, run->first, index});
            free = std::max(free, run->second);
            mergedStart = std::min(mergedStart, run->first);
            mergedEnd = std::max(mergedEnd, run->second);
            run = taken.erase(run);
        }
        if (free < end)
            m_stretches.push_back({free, end, index});
        taken.emplace(mergedStart, mergedEnd);
    }
    std::sort(m_stretches.begin(), m_stretches.end(),
              [](const SectionStretch& a, const SectionStretch& b) { return a.start < b.start; });
}

// Where the loader would take the bytes at rva from: the section that holds it, or the headers.
// Bytes a section has only in memory (past its raw data) are not in the file.
std::optional<FileSpan> PeReader::SpanOfRva(uint64_t rva) const
{
    const auto after =
        std::upper_bound(m_stretches.begin(), m_stretches.end(), rva,
                         [](uint64_t value, const SectionStretch& stretch) { return value < stretch.start; });
    if (after != m_stretches.begin() && rva < std::prev(after)->end) {
        const Section& section = m_sections[std::prev(after)->section];
        const uint64_t delta = rva - section.virtualAddress;
        const uint64_t offset = uint64_t{section.rawOffset} + delta;
        if (delta >= section.rawSize || offset >= m_in.Size())
            return std::nullopt;
        const uint64_t rawEnd = std::min<uint64_t>(uint64_t{section.rawOffset} + section.rawSize, m_in.Size());
        return FileSpan{offset, rawEnd - offset};
    }
    const uint64_t headersEnd = std::min<uint64_t>(m_sizeOfHeaders, m_in.Size());
    if (rva < headersEnd)
        return FileSpan{rva, headersEnd - rva};
    return std::nullopt;
}

const uint8_t* PeReader::BytesAtRva(uint64_t rva, uint64_t count)
{
    std::optional<FileSpan> span = SpanOfRva(rva);
    if (!span || span->available < count)
        return nullptr;
    return m_in.Bytes(span->offset, static_cast<size_t>(count));
}

// A NUL-terminated name that ends inside its section and the file.
bool PeReader::ReadName(uint64_t rva, std::string& name)
{
    std::optional<FileSpan> span = SpanOfRva(rva);
    if (!span)
        return false;
    const size_t length = static_cast<size_t>(std::min<uint64_t>(span->available, kMaxDllNameChars + 1));
    const uint8_t* start = m_in.Bytes(span->offset, length);
    if (!start)
        return false;
    const uint8_t* end = std::find(start, start + length, 0);
    if (end == start + length)
        return false;
    name.assign(reinterpret_cast<const char*>(start), static_cast<size_t>(end - start));
    return true;
}

std::optional<PeReader::Directory> PeReader::DataDirectory(size_t index) const
{
    if (index >= m_directoryCount || m_directories[index].rva == 0)
        return std::nullopt;
    return m_directories[index];
}

void PeReader::ReadSections(uint64_t tableOffset, uint16_t count)
{
    // All the headers the file holds, in one piece.
    const uint64_t room = tableOffset <= m_in.Size() ? (m_in.Size() - tableOffset) / kSectionHeaderSize : 0;
    const size_t whole = static_cast<size_t>(std::min<uint64_t>(count, room));
    const uint8_t* table = whole == 0 ? nullptr : m_in.Bytes(tableOffset, whole * kSectionHeaderSize);
    if (table) {
        m_sections.reserve(whole);
        for (size_t i = 0; i < whole; ++i) {
            const uint8_t* header = table + i * kSectionHeaderSize;
            const Section section{Le32(header + 12), Le32(header + 8), Le32(header + 20), Le32(header + 16)};
            // Windows will not load a module whose sections need more bytes than the file has.
            if (uint64_t{section.rawOffset} + section.rawSize > m_in.Size())
                Note("file ends inside its sections");
            m_sections.push_back(section);
        }
    }
    if (m_sections.size() < count)
        Note("section table cut off");
    IndexSections();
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
        const uint8_t* descriptor = BytesAtRva(table->rva + uint64_t{i} * kImportDescriptorSize, kImportDescriptorSize);
        if (!descriptor) {
            Note("import table outside the file");
            return;
        }
        // The loader stops at the first descriptor without a name or without an address table.
        const uint32_t nameRva = Le32(descriptor + 12);
        const uint32_t firstThunk = Le32(descriptor + 16);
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
        const uint8_t* descriptor = BytesAtRva(table->rva + uint64_t{i} * kDelayDescriptorSize, kDelayDescriptorSize);
        if (!descriptor) {
            Note("delay-load table outside the file");
            return;
        }
        const uint32_t attributes = Le32(descriptor);
        const uint32_t nameField = Le32(descriptor + 4);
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
    const uint8_t* header = BytesAtRva(directoryRva, kResourceDirectoryHeaderSize);
    if (!header) {
        Note("resource directory outside the file");
        return std::nullopt;
    }
    const size_t entryCount = size_t{Le16(header + 12)} + Le16(header + 14);
    for (size_t i = 0; i < entryCount; ++i) {
        if (i == kMaxPeTableEntries) {
            Note("resource directory longer than 4096 entries");
            return std::nullopt;
        }
        const uint64_t entryRva = directoryRva + kResourceDirectoryHeaderSize + i * kResourceEntrySize;
        const uint8_t* entry = BytesAtRva(entryRva, kResourceEntrySize);
        if (!entry) {
            Note("resource directory outside the file");
            return std::nullopt;
        }
        const uint32_t name = Le32(entry);
        if (!wantManifestType || name == kResourceTypeManifest)
            return Le32(entry + 4);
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
    const uint8_t* dataEntry = BytesAtRva(uint64_t{resources->rva} + *languageTarget, kResourceDataEntrySize);
    if (!dataEntry) {
        Note("resource directory outside the file");
        return;
    }
    const uint32_t dataRva = Le32(dataEntry);
    const uint32_t dataSize = Le32(dataEntry + 4);
    if (dataSize > kMaxManifestBytes) {
        Note("manifest larger than 1 MB");
        return;
    }
    const uint8_t* data = BytesAtRva(dataRva, dataSize);
    if (!data) {
        Note("manifest outside the file");
        return;
    }
    m_facts.manifest.assign(reinterpret_cast<const char*>(data), dataSize);
}

// The CLR header's metadata directory, then the metadata root's version text, up to its NUL.
void PeReader::ReadRuntimeVersion()
{
    std::optional<Directory> clr = DataDirectory(kClrDirectory);
    if (!clr)
        return;
    m_facts.hasClrHeader = true;
    const uint8_t* header = BytesAtRva(clr->rva, kClrHeaderPrefixSize);
    if (!header) {
        Note("CLR header outside the file");
        return;
    }
    const uint32_t metadataRva = Le32(header + kClrMetadataOffset);
    if (metadataRva == 0) {
        Note("CLR header without metadata");
        return;
    }
    const uint8_t* root = BytesAtRva(metadataRva, kMetadataRootHeaderSize);
    if (!root) {
        Note("metadata outside the file");
        return;
    }
    if (Le32(root) != kMetadataSignature) {
        Note("metadata without its signature");
        return;
    }
    const uint32_t length = Le32(root + kMetadataVersionLengthOffset);
    if (length > kMaxRuntimeVersionBytes) {
        Note("metadata version longer than 256 bytes");
        return;
    }
    const uint8_t* version = BytesAtRva(uint64_t{metadataRva} + kMetadataRootHeaderSize, length);
    if (!version) {
        Note("metadata outside the file");
        return;
    }
    const uint8_t* end = std::find(version, version + length, 0);
    m_facts.runtimeVersion.assign(reinterpret_cast<const char*>(version), static_cast<size_t>(end - version));
    if (m_facts.runtimeVersion.empty())
        Note("metadata without a runtime version");
}

// The DOS header, the PE signature, the file header and the optional header up to the directories the
// reader uses; then the section table.
void PeReader::ReadHeaders()
{
    if (m_in.Size() == 0) {
        Note("empty file");
        return;
    }
    const uint8_t* dos = m_in.Bytes(0, 2);
    if (!dos || Le16(dos) != kDosSignature) {
        Note("no MZ signature");
        return;
    }
    dos = m_in.Bytes(0, kDosHeaderSize);
    if (!dos) {
        Note("cut off in the MZ header");
        return;
    }
    const uint32_t peOffset = Le32(dos + kNewHeaderOffsetField);
    const uint8_t* signature = m_in.Bytes(peOffset, 4);
    if (!signature) {
        Note("no PE header inside the file");
        return;
    }
    if (Le32(signature) != kPeSignature) {
        Note("no PE signature");
        return;
    }
    const uint64_t fileHeaderOffset = uint64_t{peOffset} + 4;
    const uint8_t* fileHeader = m_in.Bytes(fileHeaderOffset, kFileHeaderSize + 2);
    if (!fileHeader) {
        Note("cut off in the PE header");
        return;
    }
    const uint16_t machine = Le16(fileHeader);
    const uint16_t sectionCount = Le16(fileHeader + 2);
    const uint16_t optionalHeaderSize = Le16(fileHeader + 16);
    const uint16_t characteristics = Le16(fileHeader + 18);
    const uint16_t magic = Le16(fileHeader + kFileHeaderSize);
    if (magic != kPe32Magic && magic != kPe32PlusMagic) {
        char text[48];
        std::snprintf(text, sizeof text, "unknown optional header (magic 0x%04X)", magic);
        Note(text);
        return;
    }
    const bool is64 = magic == kPe32PlusMagic;
    const size_t directoriesStart = is64 ? kDirectoriesOffset64 : kDirectoriesOffset32;
    if (optionalHeaderSize < directoriesStart) {
        Note("optional header too small");
        return;
    }
    const uint64_t optionalHeaderOffset = fileHeaderOffset + kFileHeaderSize;
    const size_t wanted =
        std::min<size_t>(optionalHeaderSize, directoriesStart + m_directories.size() * kDirectorySize);
    const uint8_t* optionalHeader =
        m_in.Has(optionalHeaderOffset, optionalHeaderSize) ? m_in.Bytes(optionalHeaderOffset, wanted) : nullptr;
    if (!optionalHeader) {
        Note("cut off in the optional header");
        return;
    }

    m_facts.isPe = true;
    m_facts.machineValue = machine;
    m_facts.machine = machine == kMachineI386    ? PeMachine::I386
                      : machine == kMachineAmd64 ? PeMachine::AMD64
                                                 : PeMachine::Other;
    m_facts.isDll = (characteristics & kFileIsDll) != 0;
    m_facts.is64 = is64;

    m_imageBase = is64 ? Le64(optionalHeader + kImageBaseOffset64) : Le32(optionalHeader + kImageBaseOffset32);
    m_sizeOfHeaders = Le32(optionalHeader + kSizeOfHeadersOffset);
    // Only the directories that both the count and the header's size take in.
    const size_t roomForDirectories = (optionalHeaderSize - directoriesStart) / kDirectorySize;
    m_directoryCount = std::min<size_t>(
        Le32(optionalHeader + (is64 ? kDirectoryCountOffset64 : kDirectoryCountOffset32)), roomForDirectories);
    for (size_t i = 0; i < std::min(m_directoryCount, m_directories.size()); ++i) {
        const uint8_t* directory = optionalHeader + directoriesStart + i * kDirectorySize;
        m_directories[i] = Directory{Le32(directory), Le32(directory + 4)};
    }

    ReadSections(optionalHeaderOffset + optionalHeaderSize, sectionCount);
}

PeImageFacts PeReader::Read()
{
    ReadHeaders();
    if (m_facts.isPe) {
        ReadImports();
        ReadDelayImports();
        ReadManifest();
        ReadRuntimeVersion();
    }
    return m_facts;
}
} // namespace

PeImageFacts ReadPeImage(PeByteSource& source)
{
    SourceReader in(source);
    for (int pass = 1;; ++pass) {
        const bool last = pass == kMaxPasses;
        in.StartPass(last);
        PeImageFacts facts = PeReader(in).Read();
        if (!in.Shrank() || last)
            return facts;
    }
}

PeImageFacts ReadPeImage(const uint8_t* bytes, size_t size)
{
    MemorySource source(bytes, size);
    return ReadPeImage(source);
}
