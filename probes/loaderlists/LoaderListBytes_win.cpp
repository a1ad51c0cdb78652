#include "probes/loaderlists/LoaderListBytes_win.h"

#include <algorithm>

#include "probes/FileHelpers.h"
#include "probes/SystemProbes.h"

bool LoaderListBytes::Open(const std::wstring& path, std::wstring& readError)
{
    m_file.Reset(CreateFileW(LongPathForm(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!m_file) {
        readError = FormatErrorText(GetLastError());
        return false;
    }
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(m_file.Get(), &size)) {
        readError = FormatErrorText(GetLastError());
        return false;
    }
    if (static_cast<uint64_t>(size.QuadPart) > kLargestLoaderListBytes) {
        readError = L"The file is larger than 64 MB, too large for a loader list.";
        return false;
    }
    m_size = static_cast<UINT64>(size.QuadPart);
    m_left = m_size;
    return true;
}

bool LoaderListBytes::Rewind()
{
    LARGE_INTEGER start = {};
    if (!SetFilePointerEx(m_file.Get(), start, nullptr, FILE_BEGIN)) {
        Failed(GetLastError());
        return false;
    }
    m_left = m_size;
    return true;
}

bool LoaderListBytes::ReadBlock(std::string& bytes)
{
    if (m_error != ERROR_SUCCESS)
        return false;
    const size_t wanted = static_cast<size_t>(std::min<UINT64>(kLoaderListBlockSize, m_left));
    const size_t start = bytes.size();
    bytes.resize(start + wanted);
    size_t filled = 0;
    while (filled < wanted) {
        DWORD read = 0;
        if (!ReadFile(m_file.Get(), bytes.data() + start + filled, static_cast<DWORD>(wanted - filled), &read,
                      nullptr)) {
            bytes.resize(start + filled);
            Failed(GetLastError());
            return false;
        }
        if (read == 0) {
            m_left = filled; // shorter than it was a moment ago
            break;
        }
        filled += read;
    }
    bytes.resize(start + filled);
    m_left -= filled;
    return true;
}
