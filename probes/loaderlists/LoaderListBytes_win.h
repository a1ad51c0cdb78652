#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/UniqueHandles.h"

// The loader list is read in blocks of this many bytes, so a read holds a few blocks of it at a time, plus
// what XmlLite keeps, whatever the file's size.
constexpr size_t kLoaderListBlockSize = 64 * 1024;

// Loader lists are a few kilobytes; a file larger than this is not one, and is refused unread.
constexpr uint64_t kLargestLoaderListBytes = 64ull << 20;

// The loader list's bytes, block by block from the start, as often as a pass over them needs. Never more
// bytes than the file had when it was opened, so a file that grows meanwhile cannot make a read run on.
class LoaderListBytes {
public:
    // On failure, readError says why.
    bool Open(const std::wstring& path, std::wstring& readError);

    UINT64 Size() const { return m_size; }
    // The first read error, ERROR_SUCCESS while there was none.
    DWORD Error() const { return m_error; }
    bool AtEnd() const { return m_left == 0; }

    // Back to the first byte.
    bool Rewind();

    // Appends the next block, short only at the end.
    bool ReadBlock(std::string& bytes);

private:
    void Failed(DWORD error) { m_error = error == ERROR_SUCCESS ? ERROR_READ_FAULT : error; }

    UniqueFile m_file;
    UINT64 m_size = 0;
    UINT64 m_left = 0;
    DWORD m_error = ERROR_SUCCESS;
};
