// Paths come from the registry and the folder picker, so they can hold anything, or nothing.
//
// Input: little-endian UTF-16 code units, the path.
#include "core/Paths.h"

#include "tests/fuzz/FuzzSupport.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::wstring path = Utf16UnitsOf(data, size);

    // An empty root has no folder to join to, and says so by throwing; any other path gets its folder form.
    try {
        const std::wstring folder = WithTrailingBackslash(path);
        FUZZ_CHECK(!path.empty());
        FUZZ_CHECK(folder.back() == L'\\');
        FUZZ_CHECK(folder.compare(0, path.size(), path) == 0);
        FUZZ_CHECK(folder.size() == path.size() + (path.back() == L'\\' ? 0 : 1));
    } catch (const std::invalid_argument&) {
        FUZZ_CHECK(path.empty());
    }

    // The folder is the path up to, not including, its last backslash.
    const std::wstring folder = FolderOfPath(path);
    FUZZ_CHECK(path.compare(0, folder.size(), folder) == 0);
    if (path.find(L'\\') == std::wstring::npos) {
        FUZZ_CHECK(folder.empty());
    } else {
        FUZZ_CHECK(folder.size() < path.size() && path[folder.size()] == L'\\');
        FUZZ_CHECK(path.find(L'\\', folder.size() + 1) == std::wstring::npos);
    }

    // The long form only ever puts a prefix in front of a drive or UNC path, and never twice.
    const std::wstring longForm = ExtendedLengthPath(path);
    const bool unchanged = longForm == path;
    const bool drivePrefixed = longForm == L"\\\\?\\" + path;
    const bool uncPrefixed = path.size() >= 2 && longForm == L"\\\\?\\UNC\\" + path.substr(2);
    FUZZ_CHECK(unchanged || drivePrefixed || uncPrefixed);
    FUZZ_CHECK(ExtendedLengthPath(longForm) == longForm);
    return 0;
}
