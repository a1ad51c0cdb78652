#pragma once
#include <cstddef>
#include <filesystem>

// A file's bytes, read in pieces straight into the caller's buffer, with no stream between. The readers open
// many small files at once, and C streams keep a list of every open stream that each open and close must lock.
// Only a regular file opens: anything else (a pipe, a device) counts as a file that cannot be read.
class FileBytes {
public:
    explicit FileBytes(const std::filesystem::path& path);
    ~FileBytes();
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    bool IsOpen() const { return m_file >= 0; }
    // Up to `size` of the next bytes into `buffer`; 0 at the end, or after an error, which Failed then tells.
    size_t Read(char* buffer, size_t size);
    bool Failed() const { return m_failed; }

private:
    int m_file = -1;
    bool m_failed = false;
};
