#include "probes/PeFile_win.h"

#include <windows.h>

#include <algorithm>
#include <string>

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

// The file read at the offsets the reader asks for. The first error is kept and ends the reading: the
// facts are then thrown away for the error.
class FileSource : public PeByteSource {
public:
    FileSource(HANDLE file, uint64_t size) : m_file(file), m_size(size) {}

    uint64_t Size() const override { return m_size; }
    size_t Read(uint64_t offset, void* into, size_t count) override
    {
        size_t filled = 0;
        while (filled < count && m_error == 0) {
            // The offset goes with each read, so no file pointer is kept between them.
            OVERLAPPED at{};
            at.Offset = static_cast<DWORD>(offset + filled);
            at.OffsetHigh = static_cast<DWORD>((offset + filled) >> 32);
            const DWORD wanted = static_cast<DWORD>(std::min<size_t>(count - filled, MAXDWORD));
            DWORD read = 0;
            if (!ReadFile(m_file, static_cast<uint8_t*>(into) + filled, wanted, &read, &at)) {
                // Reading at or past the end of a file that has shrunk since its size was taken.
                if (GetLastError() == ERROR_HANDLE_EOF)
                    break;
                m_error = GetLastError();
                break;
            }
            if (read == 0)
                break;
            filled += read;
        }
        return filled;
    }

    DWORD Error() const { return m_error; }

private:
    HANDLE m_file;
    uint64_t m_size;
    DWORD m_error = 0;
};
} // namespace

// Read through ReadFile rather than mapped: a read error then comes back as an error code, where through
// a mapping (a module on a network share that goes away) it would be a fault.
PeImageFacts ReadPeFile(const std::wstring& path)
{
    // Other programs may hold the module open, the simulator itself included: share everything. The
    // reads jump from table to table, so the system is told not to read ahead.
    UniqueFile file(CreateFileW(LongPathForm(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS, nullptr));
    if (!file)
        return Unreadable(GetLastError(), "cannot open the file");
    // Only a file on disk is read: a console, a pipe or a port can block a read for ever.
    if (GetFileType(file.Get()) != FILE_TYPE_DISK)
        return Unreadable(ERROR_BAD_FILE_TYPE, "not a file on disk");

    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size))
        return Unreadable(GetLastError(), "cannot read the file");
    // The file may shrink while it is read: the facts are those of the bytes that arrived.
    FileSource source(file.Get(), static_cast<uint64_t>(size.QuadPart));
    PeImageFacts facts = ReadPeImage(source);
    if (source.Error() != 0)
        return Unreadable(source.Error(), "cannot read the file");
    return facts;
}

ModuleKind ModuleKindOf(const PeImageFacts& image)
{
    if (!image.fileRead)
        return ModuleKind::NotRead;
    if (!image.isPe)
        return ModuleKind::NotPe;
    if (image.is64 || image.machine == PeMachine::AMD64)
        return ModuleKind::Image64;
    if (image.machine == PeMachine::I386)
        return image.isDll ? ModuleKind::Dll32 : ModuleKind::Exe32;
    return ModuleKind::OtherMachine;
}
