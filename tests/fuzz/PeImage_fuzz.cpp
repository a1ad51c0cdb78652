// The modules dll.xml names are read from the customer's disk and may be anything: a cut-off download,
// a text file named .dll, a packed or damaged image. The reader stays inside the file and reports only
// what the bytes hold; so does the manifest scan, on the manifest found and on the raw bytes.
//
// Input: the module file.
#include "checks/ManifestDependencies.h"
#include "checks/PeImage.h"

#include "tests/fuzz/FuzzSupport.h"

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

    CheckDependencies(facts.manifest);
    CheckDependencies(file);
    return 0;
}
