#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The processor a module is built for. The simulators are 32-bit programs: only I386 modules load.
enum class PeMachine { I386, AMD64, Other };

// What the headers of a module file say about it, for the support checks of the add-ons that dll.xml
// names. The file comes from the customer's disk and may be anything: what could not be read stays
// empty and reason says why.
struct PeImageFacts {
    // The file could be read at all (always true for bytes already in memory).
    bool fileRead = true;
    // The system error when the file could not be read; 0 otherwise.
    uint32_t systemError = 0;
    // MZ header, "PE\0\0" signature and an optional header of a known kind, all inside the file.
    bool isPe = false;
    PeMachine machine = PeMachine::Other;
    uint16_t machineValue = 0;
    bool isDll = false;
    // A PE32+ optional header: a 64-bit module.
    bool is64 = false;
    // The DLL names of the import table and of the delay-load table, as written, in table order.
    std::vector<std::string> importedDlls;
    std::vector<std::string> delayImportedDlls;
    // The bytes of the first RT_MANIFEST resource; empty when there is none or it could not be read.
    std::string manifest;
    // A .NET module: the optional header names a CLR header (data directory 14, the COM descriptor).
    bool hasClrHeader = false;
    // The runtime version that its metadata root names ("v2.0.50727", "v4.0.30319"); empty when not read.
    std::string runtimeVersion;
    // Why the file is not a PE file, or which parts of it could not be read ("; " between several);
    // empty when everything was read.
    std::string reason;
};

// Walked at most per table or resource directory, so that a hostile file cannot make the walk endless.
constexpr size_t kMaxPeTableEntries = 4096;
// A manifest is a few kilobytes; a larger "manifest" is not read.
constexpr size_t kMaxManifestBytes = 1024 * 1024;
// The metadata root keeps its version text in at most 256 bytes: 255 characters and a NUL (ECMA-335 II.24.2.1).
constexpr size_t kMaxRuntimeVersionBytes = 256;

// Where the reader takes a module's bytes from: a file read piece by piece, or bytes already in memory.
class PeByteSource {
public:
    virtual ~PeByteSource() = default;
    // The length of the module as the source knows it when the read starts.
    virtual uint64_t Size() const = 0;
    // Copies up to count bytes at offset into `into` and answers how many arrived: fewer than asked where
    // the source ends earlier than Size() said, or could not be read.
    virtual size_t Read(uint64_t offset, void* into, size_t count) = 0;
};

// Reads the facts through source, asking only for what they are drawn from: the headers and section
// table, the import and delay-load descriptors and their DLL names, the resource directories on the way
// to the first manifest and the manifest itself, the CLR header and the start of the metadata root; a few
// kilobytes a module, whatever the module's size.
// Every offset and size is checked against Size(). A source that delivers fewer bytes than it said (a
// file that shrinks while it is read) is taken to end where its bytes ended, and the read starts over
// with that length, a few times at most, so that the facts are those of the bytes that arrived.
PeImageFacts ReadPeImage(PeByteSource& source);

// The same for a whole module file in memory. Nothing outside [bytes, bytes + size) is read; bytes may
// be null when size is 0.
PeImageFacts ReadPeImage(const uint8_t* bytes, size_t size);
