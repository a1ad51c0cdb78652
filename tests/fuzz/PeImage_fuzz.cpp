// The modules dll.xml names are read from the customer's disk and may be anything: a cut-off download,
// a text file named .dll, a packed or damaged image. The reader stays inside the file and reports only
// what the bytes hold; so does the manifest scan, on the manifest found and on the raw bytes. A file that
// shrinks while it is read gives the facts of what is left of it.
//
// Input: the module file.
#include "checks/formats/ManifestDependencies.h"
#include "checks/formats/PeImage.h"

#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {
bool LooksLikeUtf16(std::string_view text)
{
    if (text.size() < 2)
        return false;
    const unsigned char first = static_cast<unsigned char>(text[0]), second = static_cast<unsigned char>(text[1]);
    return (first == 0xFF && second == 0xFE) || (first == 0xFE && second == 0xFF) || (first == '<' && second == 0) ||
           (first == 0 && second == '<');
}

// The file as a source that shrinks to two thirds of its length after as many reads as its length
// modulo 4 (so 0 to 3 reads see it whole).
class ShrinkingSource : public PeByteSource {
public:
    ShrinkingSource(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    uint64_t Size() const override { return m_size; }
    size_t Read(uint64_t offset, void* into, size_t count) override
    {
        const size_t end = ++m_reads > m_size % 4 ? m_size / 3 * 2 : m_size;
        const size_t arrived = offset >= end ? 0 : static_cast<size_t>(std::min<uint64_t>(count, end - offset));
        cameShort = cameShort || (arrived < count && end < m_size);
        std::memcpy(into, m_data + offset, arrived);
        return arrived;
    }

    bool cameShort = false;

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_reads = 0;
};

bool SameFacts(const PeImageFacts& a, const PeImageFacts& b)
{
    return a.isPe == b.isPe && a.machineValue == b.machineValue && a.isDll == b.isDll && a.is64 == b.is64 &&
           a.importedDlls == b.importedDlls && a.delayImportedDlls == b.delayImportedDlls && a.manifest == b.manifest &&
           a.hasClrHeader == b.hasClrHeader && a.runtimeVersion == b.runtimeVersion && a.reason == b.reason;
}

// Every value the scan returns is text of the manifest (UTF-16 text is narrowed first, so only its
// count is bounded).
void CheckDependencies(std::string_view manifest)
{
    const std::vector<AssemblyDependency> dependencies = ManifestDependencies(manifest);
    FUZZ_CHECK(dependencies.size() <= manifest.size() / 20 + 1);
    if (LooksLikeUtf16(manifest))
        return;
    for (const AssemblyDependency& dependency : dependencies) {
        FUZZ_CHECK(manifest.find(dependency.name) != std::string_view::npos);
        FUZZ_CHECK(manifest.find(dependency.version) != std::string_view::npos);
        FUZZ_CHECK(manifest.find(dependency.processorArchitecture) != std::string_view::npos);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const PeImageFacts facts = ReadPeImage(data, size);

    FUZZ_CHECK(facts.fileRead && facts.systemError == 0);
    // Not a PE file: nothing but the reason.
    FUZZ_CHECK(facts.isPe || !facts.reason.empty());
    FUZZ_CHECK(facts.isPe || (facts.importedDlls.empty() && facts.delayImportedDlls.empty() && facts.manifest.empty()));
    FUZZ_CHECK(facts.isPe || (!facts.hasClrHeader && facts.runtimeVersion.empty()));
    FUZZ_CHECK((facts.machine == PeMachine::I386) == (facts.machineValue == 0x014C));
    FUZZ_CHECK((facts.machine == PeMachine::AMD64) == (facts.machineValue == 0x8664));

    // Every name and the manifest are bytes of the file, each name ended by its NUL there.
    FUZZ_CHECK(facts.importedDlls.size() <= kMaxPeTableEntries);
    FUZZ_CHECK(facts.delayImportedDlls.size() <= kMaxPeTableEntries);
    for (const auto* names : {&facts.importedDlls, &facts.delayImportedDlls}) {
        for (const std::string& name : *names) {
            FUZZ_CHECK(name.find('\0') == std::string::npos);
            FUZZ_CHECK(file.find(std::string_view(name.c_str(), name.size() + 1)) != std::string_view::npos);
        }
    }
    FUZZ_CHECK(facts.manifest.size() <= kMaxManifestBytes);
    FUZZ_CHECK(file.find(facts.manifest) != std::string_view::npos);
    // The runtime version is text of a CLR module's metadata, without its NUL.
    FUZZ_CHECK(facts.hasClrHeader || facts.runtimeVersion.empty());
    FUZZ_CHECK(facts.runtimeVersion.size() <= kMaxRuntimeVersionBytes);
    FUZZ_CHECK(facts.runtimeVersion.find('\0') == std::string::npos);
    FUZZ_CHECK(file.find(facts.runtimeVersion) != std::string_view::npos);

    CheckDependencies(facts.manifest);
    CheckDependencies(file);

    ShrinkingSource shrinking(data, size);
    const PeImageFacts read = ReadPeImage(shrinking);
    FUZZ_CHECK(SameFacts(read, shrinking.cameShort ? ReadPeImage(data, size / 3 * 2) : facts));
    return 0;
}
