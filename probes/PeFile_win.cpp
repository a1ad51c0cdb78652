#include "probes/PeFile_win.h"

#include <windows.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "platform/UniqueHandles.h"
#include "probes/FileHelpers.h"

namespace {
PeImageFacts Unreadable(DWORD systemError, const char* what)
{
    PeImageFacts facts;
    facts.fileRead = false;
    facts.systemError = systemError;
    facts.reason = std::string(what) + " (error " + std::to_string(systemError) + ")";
    return facts;
}
} // namespace

// Read into memory rather than mapped: a read error then comes back from ReadFile as an error code,
// where through a mapping (a module on a network share that goes away) it would be a fault.
PeImageFacts ReadPeFile(const std::wstring& path)
{
    // Other programs may hold the module open, the simulator itself included: share everything.
    UniqueFile file(CreateFileW(LongPathForm(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file)
        return Unreadable(GetLastError(), "cannot open the file");

    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size))
        return Unreadable(GetLastError(), "cannot read the file");
    if (static_cast<unsigned long long>(size.QuadPart) > kMaxPeFileBytes) {
        PeImageFacts facts;
        facts.fileRead = false;
        facts.reason = "larger than 256 MB";
        return facts;
    }

    std::vector<uint8_t> bytes;
    try {
        bytes.resize(static_cast<size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
        return Unreadable(ERROR_NOT_ENOUGH_MEMORY, "not enough memory to read the file");
    }
    // The file may shrink while it is read: the facts are those of the bytes that arrived.
    size_t filled = 0;
    while (filled < bytes.size()) {
        DWORD read = 0;
        const DWORD wanted = static_cast<DWORD>(std::min<size_t>(bytes.size() - filled, 16u * 1024 * 1024));
        if (!ReadFile(file.Get(), bytes.data() + filled, wanted, &read, nullptr))
            return Unreadable(GetLastError(), "cannot read the file");
        if (read == 0)
            break;
        filled += read;
    }
    return ReadPeImage(bytes.data(), filled);
}
